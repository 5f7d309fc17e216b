// A dialog holds the keyboard while it is open: it takes the focus when it opens (unless a field of
// its own already did), Tab and Shift+Tab go round inside it, and the focus goes back where it was
// when it closes.
import { useLayoutEffect, useRef } from "react";

const FOCUSABLE = [
  "button:not(:disabled)",
  "a[href]",
  'input:not(:disabled):not([type="hidden"])',
  "select:not(:disabled)",
  "textarea:not(:disabled)",
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable]:not([contenteditable="false"])',
].join(", ");

/** The elements of `box` that Tab reaches, in order; hidden ones are left out. */
export function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

/** The element Tab (or Shift+Tab) moves to from `active` when it would leave `box`; null otherwise. */
export function wrapTab(box: HTMLElement, active: Element | null, back: boolean): HTMLElement | null {
  const stops = tabStops(box);
  if (!stops.length) return box;
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (!active || !box.contains(active)) return back ? last : first;
  if (back && (active === first || active === box)) return last;
  if (!back && active === last) return first;
  return null;
}

/**
 * The attributes of a dialog's box, named `label`: spread on it, they make it the dialog that keeps
 * the keyboard while the calling component is shown.
 */
export function useDialogBox(label: string) {
  const box = useRef<HTMLDivElement>(null);
  // Layout effects: the focus is taken before the next key, and given back while the dialog is
  // still in the page, before anything that runs after it has closed looks at the focus.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const doc = el.ownerDocument;
    const opener = doc.activeElement as HTMLElement | null;
    if (!el.contains(opener)) el.focus({ preventScroll: true });
    let back = false;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Tab" || e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
      back = e.shiftKey;
      const next = wrapTab(el, doc.activeElement, back);
      if (!next) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      next.focus();
    };
    // A stop the browser passes over or orders otherwise must not let the focus out either.
    const onFocusIn = (e: FocusEvent) => {
      const target = e.target as Node | null;
      if (!target || el.contains(target) || !el.isConnected) return;
      const stops = tabStops(el);
      (back ? stops[stops.length - 1] : stops[0])?.focus();
    };
    // On the window, in the capture phase: before the application's and the map's own Tab.
    const win = doc.defaultView ?? window;
    win.addEventListener("keydown", onKey, true);
    doc.addEventListener("focusin", onFocusIn);
    return () => {
      win.removeEventListener("keydown", onKey, true);
      doc.removeEventListener("focusin", onFocusIn);
      // Back to the opener unless the focus has gone on elsewhere (a dialog that replaced this one).
      const now = doc.activeElement;
      if (now && now !== doc.body && !el.contains(now)) return;
      if (opener && opener !== doc.body && opener.isConnected) opener.focus({ preventScroll: true });
      // An opener that can no longer take it (the map's hidden editor) leaves the focus to the page,
      // whose own listeners hand it on.
      const left = doc.activeElement as HTMLElement | null;
      if (left && el.contains(left)) left.blur();
    };
  }, []);
  return { ref: box, role: "dialog", "aria-modal": true, "aria-label": label, tabIndex: -1 } as const;
}
