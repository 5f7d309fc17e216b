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
 * container `e`, `width` being the toolbar's measured width; null when nothing drawn is left or the
 * selection is scrolled out of view.
 */
export function toolbarPlace(e: Box, boxes: readonly (Box | null)[], width: number): ToolbarPlace | null {
  const drawn = boxes.filter((b): b is Box => b !== null);
  if (!drawn.length) return null;
  const top = Math.min(...drawn.map((b) => b.top));
  const bottom = Math.max(...drawn.map((b) => b.bottom));
  const centre = (Math.min(...drawn.map((b) => b.left)) + Math.max(...drawn.map((b) => b.right))) / 2;
  if (bottom < e.top || top > e.bottom) return null;
  const below = top - e.top <= ROOM_ABOVE;
  const y = below ? bottom - e.top + BELOW_OFFSET : top - e.top - ABOVE_OFFSET;
  const max = e.right - e.left - width - TOOLBAR_MARGIN;
  // A stage narrower than the toolbar keeps its left margin rather than pushing it off the left edge.
  const x = Math.max(TOOLBAR_MARGIN, Math.min(centre - e.left - width / 2, max));
  return { x, y, below };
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
