// Ribbon key tips: Alt shows a letter on each ribbon tab, the letter opens that tab and numbers its
// command buttons, the number (or letter) clicks one. The state lives here; the ribbon reads it.
import { useSyncExternalStore } from "react";
import { isKeySink } from "../../editor/engine";
import { edgesOf, sightOf } from "../ribbon/rowSight";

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
/** The tab row, whose tabs show their letters in state 1; a tab bears its letter in `data-tab-tip`. */
export const KEYTIP_TABS_ROW = "[data-keytip-tabs]";
/** The scrolling part of a row that carries key tips. */
export const KEYTIP_SCROLLER = "data-keytip-scroller";
/** An edge button of a row, which turns it; its key (← or →) is the attribute's value. */
export const KEYTIP_TURN = "data-keytip-turn";
/**
 * Marks a tab or command whose badge would not lie wholly in sight (past its row's edge, under an
 * edge button, outside the window): its badge is not drawn until the row is turned to it.
 */
export const KEYTIP_OUT = "data-keytip-out";
/** Half a badge's width: one character and its padding. */
const BADGE_HALF = 12;

const COMMAND_KEYS = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ".split("");

let state: KeyTipState = 0;
const listeners = new Set<() => void>();

export function getKeyTipState(): KeyTipState {
  return state;
}

function clearBadges(doc: Document): void {
  for (const el of doc.querySelectorAll(`[${KEYTIP_ATTR}], [${KEYTIP_OUT}]`)) {
    el.removeAttribute(KEYTIP_ATTR);
    el.removeAttribute(KEYTIP_OUT);
  }
}

/** The row whose badges show in the current state. */
function tipRow(doc: Document): Element | null {
  return state === 1
    ? doc.querySelector(KEYTIP_TABS_ROW)
    : state === 2
      ? doc.querySelector(KEYTIP_PANEL)
      : null;
}

/** The shown row's scroller and frame, and the horizontal span of each badge in it, in order. */
function badgeSpans(doc: Document) {
  const frame = tipRow(doc) as HTMLElement | null;
  const scroller = frame?.querySelector<HTMLElement>(`[${KEYTIP_SCROLLER}]`);
  if (!frame || !scroller) return null;
  const items = [...frame.querySelectorAll(state === 1 ? "[data-tab-tip]" : `[${KEYTIP_ATTR}]`)].map((el) => {
    const r = el.getBoundingClientRect();
    const middle = r.left + r.width / 2;
    return { el, left: middle - BADGE_HALF, right: middle + BADGE_HALF };
  });
  return { frame, scroller, items };
}

/** Marks the badges of the shown row that would not lie wholly in sight (see `KEYTIP_OUT`). */
function markOutOfSight(doc: Document): void {
  const row = badgeSpans(doc);
  if (!row) return;
  const sight = sightOf(row.scroller, row.frame);
  for (const { el, left, right } of row.items)
    el.toggleAttribute(KEYTIP_OUT, left < sight.left || right > sight.right);
}

/** While key tips show, the badges follow the rows' scrolling and the window's size. */
let following: (() => void) | null = null;
function followSight(doc: Document): void {
  if (following) return;
  const win = doc.defaultView ?? window;
  let frame = 0;
  const again = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => markOutOfSight(doc));
  };
  doc.addEventListener("scroll", again, true);
  win.addEventListener("resize", again);
  following = () => {
    cancelAnimationFrame(frame);
    doc.removeEventListener("scroll", again, true);
    win.removeEventListener("resize", again);
  };
  again();
}

/**
 * Turns the shown row for an arrow key (← or →): the first badge past that edge of the sight comes in
 * whole at the other, none skipped. Answers whether the key was one of these.
 */
export function turnKeyTipRow(key: string, doc: Document = document): boolean {
  if (key !== "←" && key !== "→") return false;
  const row = badgeSpans(doc);
  if (!row) return true;
  const { scroller, frame, items } = row;
  const sight = sightOf(scroller, frame);
  // Past the turn, the row has more on the side it came from: that edge's button shows.
  const after = sightOf(scroller, frame, {
    start: key === "→" || edgesOf(scroller).start,
    end: key === "←" || edgesOf(scroller).end,
  });
  const GAP = 2;
  if (key === "→") {
    const next = items.find((b) => b.right > sight.right);
    // With every badge in sight, the rest of the row comes in.
    scroller.scrollLeft = next ? scroller.scrollLeft + next.left - after.left - GAP : scroller.scrollWidth;
  } else {
    const next = items.findLast((b) => b.left < sight.left);
    scroller.scrollLeft = next ? scroller.scrollLeft + next.right - after.right + GAP : 0;
  }
  return true;
}

/** Gives the focus back to the text set aside when the key tips began; null while none is. */
let setAside: (() => void) | null = null;

/**
 * Sets the text that has the keys aside while key tips show: an input method serves an editable
 * element (a read-only field too), and in Hangul mode it would turn a tip's letter into a jamo typed
 * into the text, into a topic in its editor, and take the Escape that ends the tips as its key to
 * leave Hangul mode. The text lets the focus go and takes it back afterwards with its caret, unless
 * something else has taken the focus since. The map's standing-by editor is the map's own to leave.
 */
function setTypingAside(doc: Document): void {
  const el = doc.activeElement;
  let caret: () => void;
  if (
    (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement) &&
    typeof el.selectionStart === "number"
  ) {
    const [start, end, direction] = [el.selectionStart, el.selectionEnd, el.selectionDirection ?? undefined];
    caret = () => el.setSelectionRange(start, end, direction);
  } else if (el instanceof HTMLElement && el.isContentEditable && !isKeySink(el)) {
    const sel = doc.getSelection();
    const range = sel?.rangeCount ? sel.getRangeAt(0).cloneRange() : null;
    caret = () => {
      if (!range || !sel) return;
      sel.removeAllRanges();
      sel.addRange(range);
    };
  } else return;
  el.blur();
  setAside = () => {
    const now = doc.activeElement;
    if (!el.isConnected || (now && now !== doc.body)) return;
    el.focus({ preventScroll: true });
    if (doc.activeElement === el) caret();
  };
}

/** Moves to a state: the root's class follows it, and command badges only live in state 2. */
export function setKeyTipState(next: KeyTipState, root: HTMLElement | null, doc: Document = document): void {
  if (next === state) return;
  if (state === 0) setTypingAside(doc);
  state = next;
  clearBadges(doc);
  if (root) {
    root.classList.remove("keytips-1", "keytips-2");
    if (next) root.classList.add(`keytips-${next}`);
  }
  // The tab just chosen draws its buttons after this press: number them once it has.
  if (next === 2)
    requestAnimationFrame(() => {
      if (state !== 2) return;
      commandButtons(doc).forEach((b, i) => b.setAttribute(KEYTIP_ATTR, COMMAND_KEYS[i]));
      markOutOfSight(doc);
    });
  for (const l of listeners) l();
  // The tab letters are drawn by the ribbon as the listeners hear of the state.
  if (next) followSight(doc);
  else {
    following?.();
    following = null;
    const back = setAside;
    setAside = null;
    back?.();
  }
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
