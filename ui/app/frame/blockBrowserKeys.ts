// Keeps the web view's own browser behaviour out of the program: reload, print, find, view source,
// developer tools, page zoom, its context menu, and files dropped onto the window replacing the page.
import { isKeySink } from "../../editor/engine";

/**
 * An input, a text area, a drop-down or an editable element; not the node editor standing by for
 * the selection, whose keys are the map's.
 */
export function isTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== "string") return false;
  const tag = el.tagName.toLowerCase();
  if (tag === "input" || tag === "textarea" || tag === "select") return true;
  if (isKeySink(el)) return false;
  return el.isContentEditable === true || !!el.closest?.('[contenteditable]:not([contenteditable="false"])');
}

const ALWAYS = new Set(["F3", "F5", "F7", "F12"]);
const CTRL_OUTSIDE_FIELDS = new Set(["r", "p", "u", "g", "f", "h", "o"]);
const ZOOM_KEYS = new Set(["+", "-", "=", "0"]);

/** Whether the guard cancels this key press. */
export function isBlockedKey(
  e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey">,
  inTextField: boolean,
): boolean {
  if (ALWAYS.has(e.key)) return true;
  if (!(e.ctrlKey || e.metaKey)) return false;
  const key = e.key.toLowerCase();
  if (key === "r") return true;
  if (e.shiftKey && (key === "i" || key === "c")) return true;
  if (ZOOM_KEYS.has(e.key)) return true;
  return !inTextField && CTRL_OUTSIDE_FIELDS.has(key);
}

/** Installs the guard for the page's lifetime; returns its removal. */
export function blockBrowserKeys(target: Window = window): () => void {
  const onContextMenu = (e: Event) => {
    if (!isTextField(e.target)) e.preventDefault();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (isBlockedKey(e, isTextField(e.target))) e.preventDefault();
  };
  const onWheel = (e: WheelEvent) => {
    if (e.ctrlKey) e.preventDefault();
  };
  const onDragStart = (e: DragEvent) => {
    const el = e.target as HTMLElement | null;
    // Map rows (marked data-map-row) carry maps into folders.
    if (isTextField(el) || el?.closest?.("[data-map-row]")) return;
    e.preventDefault();
  };
  // Cancelled drops never reach the web view's default, which would open a dropped file in place
  // of the page; drop targets of the page still get their own events first.
  const onDropOrOver = (e: DragEvent) => {
    if (!isTextField(e.target)) e.preventDefault();
  };
  target.addEventListener("contextmenu", onContextMenu);
  target.addEventListener("keydown", onKeyDown);
  target.addEventListener("wheel", onWheel, { passive: false });
  target.addEventListener("dragstart", onDragStart);
  target.addEventListener("dragover", onDropOrOver);
  target.addEventListener("drop", onDropOrOver);
  return () => {
    target.removeEventListener("contextmenu", onContextMenu);
    target.removeEventListener("keydown", onKeyDown);
    target.removeEventListener("wheel", onWheel);
    target.removeEventListener("dragstart", onDragStart);
    target.removeEventListener("dragover", onDropOrOver);
    target.removeEventListener("drop", onDropOrOver);
  };
}
