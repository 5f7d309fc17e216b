// What of a ribbon row too wide for the window is in sight: the row scrolls sideways, with a button
// over each edge where more of it lies.

/** The room an edge button takes; a scrolled-to item is kept clear of it. */
export const BUTTON_W = 28;

/** Where the row has more to its left and to its right, and so shows its edge buttons. */
export function edgesOf(el: HTMLElement): { start: boolean; end: boolean } {
  return {
    start: el.scrollLeft > 1,
    end: el.scrollLeft + el.clientWidth < el.scrollWidth - 1,
  };
}

/**
 * The part of the row `scroller` in sight: inside it and the window, clear of the edge buttons laid
 * over the edges of `frame`, its positioned container (read from the scrolling, so that it holds
 * before the buttons are drawn). `edges` gives the buttons to count, where a turn is to change them.
 */
export function sightOf(
  scroller: HTMLElement,
  frame: HTMLElement,
  edges = edgesOf(scroller),
): { left: number; right: number } {
  const r = scroller.getBoundingClientRect();
  const f = frame.getBoundingClientRect();
  const inner = { left: f.left + frame.clientLeft, right: f.left + frame.clientLeft + frame.clientWidth };
  const width = scroller.ownerDocument.defaultView?.innerWidth ?? r.right;
  return {
    left: Math.max(r.left, edges.start ? inner.left + BUTTON_W : r.left, 0),
    right: Math.min(r.right, edges.end ? inner.right - BUTTON_W : r.right, width),
  };
}
