// Ribbon key tips: Alt shows a letter on each ribbon tab, the letter opens that tab and numbers its
// command buttons, the number (or letter) clicks one. The state lives here; the ribbon reads it.
import { useSyncExternalStore } from "react";

/** 0 off, 1 tab letters showing, 2 command keys showing. */
export type KeyTipState = 0 | 1 | 2;

/** Tab letter to ribbon tab id. */
export const KEYTIP_TABS: Readonly<Record<string, string>> = {
  H: "home",
  N: "insert",
  O: "format",
  W: "view",
  A: "ai",
  F: "file",
};

/** The element holding the shown ribbon tab's command buttons, and the buttons in it. */
export const KEYTIP_PANEL = "[data-keytip-panel]";
export const KEYTIP_COMMAND = "button[data-keytip-command]";
/** The attribute carrying a button's key while command keys show; the badge is drawn from it. */
export const KEYTIP_ATTR = "data-keytip";

const COMMAND_KEYS = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ".split("");

let state: KeyTipState = 0;
const listeners = new Set<() => void>();

export function getKeyTipState(): KeyTipState {
  return state;
}

function clearBadges(doc: Document): void {
  for (const el of doc.querySelectorAll(`[${KEYTIP_ATTR}]`)) el.removeAttribute(KEYTIP_ATTR);
}

/** Moves to a state: the root's class follows it, and command badges only live in state 2. */
export function setKeyTipState(next: KeyTipState, root: HTMLElement | null, doc: Document = document): void {
  if (next === state) return;
  state = next;
  clearBadges(doc);
  if (root) {
    root.classList.remove("keytips-1", "keytips-2");
    if (next) root.classList.add(`keytips-${next}`);
  }
  // The tab just chosen draws its buttons after this press: number them once it has.
  if (next === 2)
    requestAnimationFrame(() => {
      if (state === 2) commandButtons(doc).forEach((b, i) => b.setAttribute(KEYTIP_ATTR, COMMAND_KEYS[i]));
    });
  for (const l of listeners) l();
}

/** The shown tab's first command buttons, in document order. */
function commandButtons(doc: Document): HTMLElement[] {
  const panel = doc.querySelector(KEYTIP_PANEL);
  return panel ? [...panel.querySelectorAll<HTMLElement>(KEYTIP_COMMAND)].slice(0, COMMAND_KEYS.length) : [];
}

/** The command button bearing a key in state 2. */
export function keyTipButton(key: string, doc: Document = document): HTMLElement | null {
  const i = COMMAND_KEYS.indexOf(key);
  return i < 0 ? null : (commandButtons(doc)[i] ?? null);
}

export function subscribeKeyTips(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useKeyTipState(): KeyTipState {
  return useSyncExternalStore(subscribeKeyTips, getKeyTipState);
}
