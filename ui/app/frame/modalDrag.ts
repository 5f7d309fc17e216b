// Dialogs move by their header, like windows, but never so far that they cannot be grabbed again.

/** Headers that move their dialog. */
export const DRAG_HEADER = ".modal-head, .settings-head, .settings-nav-head";
/** What a header drag moves. */
const DIALOG = ".modal, .settings-page";
/** Controls inside a header keep their own pointer behaviour. */
const CONTROLS = "button, input, select, textarea, a";

/** Pixels of a dialog that stay inside the window sideways, and the band kept free at the bottom. */
export const KEEP_INSIDE_X = 80;
export const KEEP_ABOVE_BOTTOM = 48;

interface Box {
  left: number;
  top: number;
  width: number;
}

/** The movement allowed from a dialog's start box within a window of the given size. */
export function clampDialogMove(
  box: Box,
  dx: number,
  dy: number,
  viewport: { width: number; height: number },
): { dx: number; dy: number } {
  const minX = KEEP_INSIDE_X - box.left - box.width;
  const maxX = viewport.width - KEEP_INSIDE_X - box.left;
  const minY = -box.top;
  const maxY = viewport.height - KEEP_ABOVE_BOTTOM - box.top;
  return { dx: Math.min(maxX, Math.max(minX, dx)), dy: Math.min(maxY, Math.max(minY, dy)) };
}

function offsetOf(el: HTMLElement): { x: number; y: number } {
  return { x: Number(el.dataset.dx) || 0, y: Number(el.dataset.dy) || 0 };
}

function setOffset(el: HTMLElement, x: number, y: number): void {
  if (x === 0 && y === 0) {
    delete el.dataset.dx;
    delete el.dataset.dy;
    el.style.removeProperty("translate");
    return;
  }
  el.dataset.dx = String(x);
  el.dataset.dy = String(y);
  el.style.translate = `${x}px ${y}px`;
}

function headerDialog(target: EventTarget | null): HTMLElement | null {
  const el = target as Element | null;
  if (!el || typeof el.closest !== "function") return null;
  if (el.closest(CONTROLS)) return null;
  const head = el.closest(DRAG_HEADER);
  return (head?.closest(DIALOG) as HTMLElement | null) ?? null;
}

/** Installs dialog moving for the page's lifetime; returns its removal. */
export function enableModalDrag(doc: Document = document): () => void {
  let stopMove: (() => void) | null = null;

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0) return;
    const dialog = headerDialog(e.target);
    if (!dialog) return;
    e.preventDefault();
    const start = offsetOf(dialog);
    const rect = dialog.getBoundingClientRect();
    const box = { left: rect.left, top: rect.top, width: rect.width };
    const x0 = e.clientX;
    const y0 = e.clientY;
    const onMove = (m: PointerEvent) => {
      const view = doc.defaultView;
      const size = { width: view?.innerWidth ?? 0, height: view?.innerHeight ?? 0 };
      const d = clampDialogMove(box, m.clientX - x0, m.clientY - y0, size);
      setOffset(dialog, start.x + d.dx, start.y + d.dy);
    };
    const onUp = () => stopMove?.();
    doc.addEventListener("pointermove", onMove, true);
    doc.addEventListener("pointerup", onUp, true);
    doc.addEventListener("pointercancel", onUp, true);
    stopMove = () => {
      doc.removeEventListener("pointermove", onMove, true);
      doc.removeEventListener("pointerup", onUp, true);
      doc.removeEventListener("pointercancel", onUp, true);
      stopMove = null;
    };
  };

  const onDoubleClick = (e: MouseEvent) => {
    const dialog = headerDialog(e.target);
    if (dialog) setOffset(dialog, 0, 0);
  };

  doc.addEventListener("pointerdown", onPointerDown, true);
  doc.addEventListener("dblclick", onDoubleClick, true);
  return () => {
    stopMove?.();
    doc.removeEventListener("pointerdown", onPointerDown, true);
    doc.removeEventListener("dblclick", onDoubleClick, true);
  };
}
