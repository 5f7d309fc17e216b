// The page's one way to report to the user. A minimal stand-in until the status bar's messages land:
// it keeps the last message and its action where the status bar will read them.
export type ToastKind = "info" | "error";
export interface ToastAction {
  label: string;
  run: () => void;
}
export interface Toast {
  text: string;
  kind: ToastKind;
  action?: ToastAction;
}

let last: Toast | null = null;
const listeners = new Set<() => void>();

export function showToast(text: string, kind: ToastKind = "info", action?: ToastAction): void {
  last = { text, kind, action };
  for (const l of [...listeners]) l();
}

export function lastToast(): Toast | null {
  return last;
}

export function subscribeToasts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
