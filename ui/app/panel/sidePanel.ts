// The side panel's state: whether it is open and what it shows (the selected node's properties or
// the AI chat), kept in local storage per computer. One small store that every surface opening the
// panel goes through.
import { useSyncExternalStore } from "react";
import { readStored, writeStored } from "../frame/layoutPrefs";

export type SideContent = "props" | "chat";

export interface SidePanelState {
  open: boolean;
  side: SideContent;
}

const isSide = (v: unknown): v is SideContent => v === "props" || v === "chat";
const isBool = (v: unknown): v is boolean => typeof v === "boolean";

let state: SidePanelState = {
  open: readStored("bmap.panel", false, isBool),
  side: readStored("bmap.side", "props", isSide),
};
const listeners = new Set<() => void>();

function set(next: SidePanelState): void {
  if (next.open === state.open && next.side === state.side) return;
  if (next.open !== state.open) writeStored("bmap.panel", next.open);
  if (next.side !== state.side) writeStored("bmap.side", next.side);
  state = next;
  for (const l of [...listeners]) l();
}

export const sidePanel = {
  get snapshot(): SidePanelState {
    return state;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  show(side: SideContent): void {
    set({ open: true, side });
  },
  close(): void {
    set({ ...state, open: false });
  },
  /** Closes the panel when it shows the properties, else opens it on them. */
  toggleProperties(): void {
    if (state.open && state.side === "props") set({ ...state, open: false });
    else set({ open: true, side: "props" });
  },
  /** Shows or hides the chat; without `show`, hides it when it shows and shows it otherwise. */
  toggleChat(show?: boolean): void {
    const on = show ?? !(state.open && state.side === "chat");
    set({ open: on, side: "chat" });
  },
};

/**
 * Closing the open map closes the panel with it, so the panel does not come back with the next map.
 * Answers the undoing of it.
 */
export function closePanelWithMap(openMap: {
  id: () => string | null;
  subscribe: (l: () => void) => () => void;
}): () => void {
  let was = openMap.id();
  return openMap.subscribe(() => {
    const id = openMap.id();
    if (was !== null && id === null) sidePanel.close();
    was = id;
  });
}

export function useSidePanel(): SidePanelState {
  return useSyncExternalStore(sidePanel.subscribe, () => state);
}

export type PanelField = "note" | "link" | "tag";

export const OPEN_FIELD_EVENT = "bmap-open-field";

/**
 * Opens the properties on the selected node (the root when none) and focuses one of its fields:
 * 30 ms later the panel is told which section to open, and from 60 ms the field is looked for and
 * focused, every 40 ms, 21 attempts in all, while the panel draws.
 */
export function openPanelField(field: PanelField, ensureTarget: () => void): void {
  ensureTarget();
  sidePanel.show("props");
  setTimeout(() => window.dispatchEvent(new CustomEvent(OPEN_FIELD_EVENT, { detail: field })), 30);
  let attempts = 21;
  const tryFocus = () => {
    const el = document.querySelector<HTMLElement>(`.side-panel [data-field="${field}"]`);
    if (el) {
      el.focus();
      return;
    }
    if (--attempts > 0) setTimeout(tryFocus, 40);
  };
  setTimeout(tryFocus, 60);
}

/** The chat toggle: with no map open there is nothing to chat about, so the AI dialog opens instead. */
export function toggleChatPanel(
  hasMap: boolean,
  openAiDialog: (() => void) | undefined,
  show?: boolean,
): void {
  if (!hasMap) openAiDialog?.();
  else sidePanel.toggleChat(show);
}
