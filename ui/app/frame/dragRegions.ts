// Areas marked `data-drag-region` move the frameless window when pressed and dragged, as a system
// title bar does; a double click there maximises or restores it. Controls inside keep their clicks.
import { appWindow, isDesktop } from "../../bridge";

const CONTROLS = "button, input, select, textarea, a, [role='button'], [role='tab']";

function inDragRegion(target: EventTarget | null): boolean {
  const el = target as Element | null;
  if (!el || typeof el.closest !== "function") return false;
  return el.closest("[data-drag-region]") !== null && el.closest(CONTROLS) === null;
}

/** Installs window moving from drag regions (inside the desktop shell only); returns its removal. */
export function enableDragRegions(doc: Document = document): () => void {
  if (!isDesktop) return () => {};
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0 || !inDragRegion(e.target)) return;
    if (e.detail === 2) {
      appWindow()
        .toggleMaximize()
        .catch(() => {});
      return;
    }
    appWindow()
      .startDragging()
      .catch(() => {});
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}
