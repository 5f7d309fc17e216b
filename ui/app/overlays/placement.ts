// Where the stage's overlays go, from the drawn boxes of the nodes: plain functions of boxes in the
// page's coordinates, returning positions relative to the engine container.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const TOOLBAR_MARGIN = 8;
/** The toolbar goes above the selection only when this much room is left above it. */
const ROOM_ABOVE = 60;
const ABOVE_OFFSET = 48;
const BELOW_OFFSET = 10;

export interface ToolbarPlace {
  x: number;
  y: number;
  below: boolean;
}

/**
 * The mini toolbar's top-left corner for the selected nodes' boxes (null for a node not drawn) in the
 * container `e`, `width` and `height` being the toolbar's measured size; null when nothing drawn is
 * left or the selection is scrolled out of view.
 */
export function toolbarPlace(
  e: Box,
  boxes: readonly (Box | null)[],
  width: number,
  height = 0,
): ToolbarPlace | null {
  const drawn = boxes.filter((b): b is Box => b !== null);
  if (!drawn.length) return null;
  const top = Math.min(...drawn.map((b) => b.top));
  const bottom = Math.max(...drawn.map((b) => b.bottom));
  const centre = (Math.min(...drawn.map((b) => b.left)) + Math.max(...drawn.map((b) => b.right))) / 2;
  if (bottom < e.top || top > e.bottom) return null;
  const below = top - e.top <= ROOM_ABOVE;
  // A toolbar wrapped onto more rows (on a narrow stage) is lifted by its extra height.
  const y = below
    ? bottom - e.top + BELOW_OFFSET
    : top - e.top - Math.max(ABOVE_OFFSET, height + BELOW_OFFSET);
  const max = e.right - e.left - width - TOOLBAR_MARGIN;
  // A stage narrower than the toolbar keeps its left margin rather than pushing it off the left edge.
  const x = Math.max(TOOLBAR_MARGIN, Math.min(centre - e.left - width / 2, max));
  return { x, y, below };
}

export interface Size {
  width: number;
  height: number;
}

/** Room kept between a pop-up and what it must not cover, and between it and the window's edge. */
const POPUP_GAP = 6;
const POPUP_MARGIN = 8;

const overlap = (a: Box, b: Box): number =>
  Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) *
  Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));

/**
 * The top-left corner, in the window, of a mini toolbar pop-up of `size` opened from `button` on the
 * toolbar `bar`, for selected nodes whose drawings span `nodes`. It must not cover the nodes it acts
 * on and stays inside the window. Tried in turn: past the toolbar on the side away from the nodes,
 * right beside the nodes and the toolbar, left beside them, and past the nodes on the far side; each
 * pulled inside the window. The first that then covers neither the nodes nor the toolbar wins, else
 * the first that spares the nodes, else the one that covers the least of them.
 */
export function popupPlace(
  button: Box,
  bar: Box,
  nodes: Box,
  size: Size,
  win: Size,
): { left: number; top: number } {
  const barAbove = bar.bottom <= nodes.top;
  const both: Box = {
    left: Math.min(bar.left, nodes.left),
    top: Math.min(bar.top, nodes.top),
    right: Math.max(bar.right, nodes.right),
    bottom: Math.max(bar.bottom, nodes.bottom),
  };
  const candidates = [
    { left: button.left, top: barAbove ? bar.top - POPUP_GAP - size.height : bar.bottom + POPUP_GAP },
    { left: both.right + POPUP_GAP, top: bar.top },
    { left: both.left - POPUP_GAP - size.width, top: bar.top },
    { left: button.left, top: barAbove ? nodes.bottom + POPUP_GAP : nodes.top - POPUP_GAP - size.height },
  ].map((p) => ({
    left: Math.max(POPUP_MARGIN, Math.min(p.left, win.width - POPUP_MARGIN - size.width)),
    top: Math.max(POPUP_MARGIN, Math.min(p.top, win.height - POPUP_MARGIN - size.height)),
  }));
  const boxOf = (p: { left: number; top: number }): Box => ({
    ...p,
    right: p.left + size.width,
    bottom: p.top + size.height,
  });
  const clear = candidates.find((p) => overlap(boxOf(p), nodes) === 0 && overlap(boxOf(p), bar) === 0);
  if (clear) return clear;
  const sparesNodes = candidates.find((p) => overlap(boxOf(p), nodes) === 0);
  if (sparesNodes) return sparesNodes;
  return candidates.reduce((best, p) => (overlap(boxOf(p), nodes) < overlap(boxOf(best), nodes) ? p : best));
}

export const GHOST_W = 110;
export const GHOST_H = 34;

/** The top-left corners of the "가지 추가" placeholders around the root's box `r` (container-relative). */
export function ghostPositions(layout: string, r: Box): { x: number; y: number }[] {
  const cx = (r.left + r.right) / 2;
  const cy = (r.top + r.bottom) / 2;
  const mid = cy - GHOST_H / 2;
  const three = (f: (k: number) => { x: number; y: number }, ks = [-1, 0, 1]) => ks.map(f);
  if (layout === "organizationStructure" || layout === "catalogOrganization")
    return three((k) => ({ x: cx + 138 * k - GHOST_W / 2, y: r.bottom + 56 }));
  if (layout.includes("timeline") || layout.includes("ishbone"))
    return three((k) => ({ x: r.right + 48 + 134 * k, y: k % 2 === 0 ? mid - 46 : mid + 46 }), [0, 1, 2]);
  if (layout === "logicalStructureLeft") return three((k) => ({ x: r.left - 80 - GHOST_W, y: mid + 56 * k }));
  if (layout === "logicalStructure") return three((k) => ({ x: r.right + 80, y: mid + 56 * k }));
  return [
    { x: r.right + 80, y: mid - 40 },
    { x: r.right + 80, y: mid + 40 },
    { x: r.left - 80 - GHOST_W, y: mid },
  ];
}

/** The centre x and the top y of the hint under the root. */
export function ghostHintPlace(layout: string, r: Box): { x: number; y: number } {
  return { x: (r.left + r.right) / 2, y: r.bottom + (layout.startsWith("organization") ? 110 : 26) };
}
