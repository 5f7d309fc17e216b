// Geometry of relation lines: anchor points on a node's sides, the default sides and control
// points of a new line, and where a bent line's end meets its node.

export type Side = "left" | "right" | "top" | "bottom";

export interface NodeBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** A stored end point: the side of the node and the offset along it. */
export interface EndPoint extends Point {
  dir: Side;
  range: number;
}

const SIDES: Side[] = ["left", "right", "top", "bottom"];

export const isSide = (v: unknown): v is Side => SIDES.includes(v as Side);

/** The point of side d with offset r. */
export function anchor(b: NodeBox, d: Side, r = 0): EndPoint {
  const cx = b.left + b.width / 2;
  const cy = b.top + b.height / 2;
  switch (d) {
    case "left":
      return { x: b.left, y: cy - r, dir: d, range: r };
    case "right":
      return { x: b.left + b.width, y: cy - r, dir: d, range: r };
    case "top":
      return { x: cx - r, y: b.top, dir: d, range: r };
    default:
      return { x: cx - r, y: b.top + b.height, dir: "bottom", range: r };
  }
}

/** Sides of a new line, by where the source's centre lies relative to the target's. */
export function defaultSides(from: NodeBox, to: NodeBox): [Side, Side] {
  const fx = from.left + from.width / 2;
  const fy = from.top + from.height / 2;
  const tx = to.left + to.width / 2;
  const ty = to.top + to.height / 2;
  if (fx === tx) return fy < ty ? ["right", "right"] : fy > ty ? ["left", "left"] : ["right", "right"];
  if (fy === ty) return fx < tx ? ["right", "left"] : ["left", "right"];
  if (fy < ty) return fx < tx ? ["right", "top"] : ["left", "top"];
  return fx < tx ? ["right", "bottom"] : ["left", "bottom"];
}

/** Default control points of a curve from start to end. */
export function defaultControlPoints(s: Point, e: Point): [Point, Point] {
  let cx = s.x + (e.x - s.x) / 2;
  let c1 = { x: cx, y: s.y };
  let c2 = { x: cx, y: e.y };
  if (Math.abs(s.x - e.x) <= 5) {
    cx = s.x + (e.y - s.y) / 2;
    c1 = { x: cx, y: s.y };
    c2 = { x: cx, y: e.y };
  }
  if (Math.abs(s.y - e.y) <= 5) {
    const cy = s.y - (e.x - s.x) / 2;
    c1 = { x: s.x, y: cy };
    c2 = { x: e.x, y: cy };
  }
  return [c1, c2];
}

export function curvePath(s: Point, c1: Point, c2: Point, e: Point): string {
  return `M ${s.x},${s.y} C ${c1.x},${c1.y} ${c2.x},${c2.y} ${e.x},${e.y}`;
}

/** The point halfway along a cubic curve's parameter. */
export function curveMiddle(s: Point, c1: Point, c2: Point, e: Point): Point {
  const t = 0.5;
  const u = 1 - t;
  return {
    x: u * u * u * s.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
    y: u * u * u * s.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y,
  };
}

/**
 * The end point of a bent line: where the ray from the node's centre towards the pointer leaves
 * the node's box, as a side and an offset. It always lies on the box, whatever its proportions.
 */
export function endPointTowards(b: NodeBox, p: Point): EndPoint {
  const cx = b.left + b.width / 2;
  const cy = b.top + b.height / 2;
  const dx = p.x - cx;
  const dy = p.y - cy;
  if (dx === 0 && dy === 0) return anchor(b, "right", 0);
  const hw = b.width / 2;
  const hh = b.height / 2;
  // The ray meets a vertical side when it is flatter than the box's diagonal.
  if (Math.abs(dy) * hw <= Math.abs(dx) * hh) {
    const y = cy + (dy * hw) / Math.abs(dx);
    return anchor(b, dx > 0 ? "right" : "left", cy - y);
  }
  const x = cx + (dx * hh) / Math.abs(dy);
  return anchor(b, dy > 0 ? "bottom" : "top", cx - x);
}
