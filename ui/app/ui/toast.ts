// The page's one way to report to the user: short messages at the left end of the status bar (with
// at most one action), and errors in the bar under the ribbon until the user closes them; while a
// dialog is open, what is raised meanwhile shows above the dialog as well.
import { useSyncExternalStore } from "react";

/**
 * "notice": what another program did (an agent's change taken in). Nobody asked for it, so it never
 * takes the place of a message whose action (an undo) is still offered: it shows once that is gone.
 */
export type ToastKind = "info" | "error" | "notice";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface ToastState {
  message: string | null;
  action: ToastAction | null;
  error: string | null;
  /** When the message and the error were raised, counted in raises since the page started. */
  messageSeq: number;
  errorSeq: number;
}

/** How long a message stays, with and without an action to take. */
export const MESSAGE_MS = 5000;
export const MESSAGE_WITH_ACTION_MS = 8000;

let state: ToastState = { message: null, action: null, error: null, messageSeq: 0, errorSeq: 0 };
let raised = 0;
let clearTimer: ReturnType<typeof setTimeout> | undefined;
/** The latest notice raised while an action was offered; it shows once the message is gone. */
let waitingNotice: string | null = null;
const listeners = new Set<() => void>();

function set(next: Partial<ToastState>): void {
  state = { ...state, ...next };
  for (const l of listeners) l();
}

function stopTimer(): void {
  if (clearTimer !== undefined) clearTimeout(clearTimer);
  clearTimer = undefined;
}

/** A notice that waited for the message to go shows now. */
function showWaitingNotice(): void {
  const notice = waitingNotice;
  waitingNotice = null;
  if (notice !== null) showToast(notice, "notice");
}

function clearMessage(): void {
  set({ message: null, action: null });
  showWaitingNotice();
}

export function showToast(text: string, kind: ToastKind = "info", action?: ToastAction): void {
  if (kind === "error") {
    set({ error: text, errorSeq: ++raised });
    return;
  }
  if (kind === "notice") {
    if (state.message !== null && state.action !== null) {
      waitingNotice = text;
      return;
    }
    waitingNotice = null;
  }
  stopTimer();
  set({ message: text, action: action ?? null, messageSeq: ++raised });
  clearTimer = setTimeout(
    () => {
      clearTimer = undefined;
      clearMessage();
    },
    action ? MESSAGE_WITH_ACTION_MS : MESSAGE_MS,
  );
}

/**
 * A message that stays while a long operation runs, with an optional action (such as cancelling);
 * the next `showToast` replaces it, and null takes it away.
 */
export function showProgress(text: string | null, action?: ToastAction): number {
  stopTimer();
  set({ message: text, action: text === null ? null : (action ?? null), messageSeq: ++raised });
  const seq = raised;
  if (text === null) showWaitingNotice();
  return seq;
}

/** Takes away the message `showProgress` answered `seq` for, unless another has replaced it. */
export function endProgress(seq: number): void {
  withdrawMessage(seq);
}

/** Takes away the message raised as the `seq`th (see `raisedCount`), unless another has replaced it. */
export function withdrawMessage(seq: number): void {
  if (state.messageSeq === seq) showProgress(null);
}

/** Runs the message's action and removes the message at once. */
export function runToastAction(): void {
  const action = state.action;
  stopTimer();
  clearMessage();
  action?.run();
}

export function closeError(): void {
  set({ error: null });
}

export function getToastState(): ToastState {
  return state;
}

export function subscribeToasts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useToasts(): ToastState {
  return useSyncExternalStore(subscribeToasts, getToastState);
}

/** How many messages and errors have been raised so far. */
export function raisedCount(): number {
  return raised;
}

/** Back to no message and no error (tests and page reloads start clean). */
export function resetToasts(): void {
  stopTimer();
  waitingNotice = null;
  set({ message: null, action: null, error: null });
}
