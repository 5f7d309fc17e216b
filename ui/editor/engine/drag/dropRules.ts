// Where a dragged branch lands: for the pointer over a candidate node, the test of the map's layout
// decides between "into it as last child", "after it" and "before it". Pure geometry on boxes in
// container coordinates, so it can be checked without drawing.

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type Axis = "vertical" | "horizontal";

export type Decision = { kind: "child" | "after" | "before" } | null;

export interface Candidate {
  box: Rect;
  isRoot: boolean;
  /** Boxes of the neighbours along the test's axis, when there are any. */
  prev: Rect | null;
  next: Rect | null;
  /** Before and after are swapped (branches that grow upwards, right-to-left rows). */
  reversed: boolean;
}

const MIN_OFFSET = 10;

const FISHBONES = ["fishbone", "fishbone2", "rightFishbone", "rightFishbone2"];

/** Which test a candidate of the given level gets in the given layout. */
export function axisFor(layout: string, layerIndex: number): Axis {
  if (layout === "organizationStructure") return "horizontal";
  if (["catalogOrganization", "timeline", "timeline2", ...FISHBONES].includes(layout))
    return layerIndex === 1 ? "horizontal" : "vertical";
  return "vertical";
}

/**
 * Whether before and after are swapped for a candidate: second-level nodes growing upwards in the
 * second timeline and the fishbones, deeper fishbone nodes growing downwards, and the first-level
 * row of the right fishbones, which runs from right to left.
 */
export function isReversed(layout: string, layerIndex: number, growDir: string): boolean {
  const fishbone = FISHBONES.includes(layout);
  if (layerIndex === 1) return layout === "rightFishbone" || layout === "rightFishbone2";
  if (layerIndex === 2 && (layout === "timeline2" || fishbone)) return growDir === "top";
  if (layerIndex > 2 && fishbone) return growDir === "bottom";
  return false;
}

/**
 * The test along one axis. `p` is the point, `scale` the view's scale; "along" is the axis the
 * siblings are stacked on (y for the vertical test), "across" the other one.
 */
export function decide(c: Candidate, axis: Axis, point: { x: number; y: number }, scale: number): Decision {
  const v = axis === "vertical";
  const along = v ? point.y : point.x;
  const across = v ? point.x : point.y;
  const start = v ? c.box.top : c.box.left;
  const end = v ? c.box.bottom : c.box.right;
  const acrossStart = v ? c.box.left : c.box.top;
  const acrossEnd = v ? c.box.right : c.box.bottom;
  if (across < acrossStart || across > acrossEnd) return null;
  const p = MIN_OFFSET * scale;
  const gap = (a: number, b: number) => {
    const d = b - a;
    return d >= p ? d / 2 : 0;
  };
  const before = c.prev ? gap(v ? c.prev.bottom : c.prev.right, start) : p;
  const after = c.next ? gap(end, v ? c.next.top : c.next.left) : p;
  const quarter = (end - start) / 4;
  if (!c.isRoot) {
    const inAfter = after > 0 ? along > end && along <= end + after : along >= end - quarter && along <= end;
    const inBefore =
      before > 0 ? along < start && along >= start - before : along >= start && along <= start + quarter;
    if (inAfter) return { kind: c.reversed ? "before" : "after" };
    if (inBefore) return { kind: c.reversed ? "after" : "before" };
  }
  const lo = start + (before > 0 ? 0 : quarter);
  const hi = end - (after > 0 ? 0 : quarter);
  return along >= lo && along <= hi ? { kind: "child" } : null;
}
