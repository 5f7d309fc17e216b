// Path texts of the connecting lines: straight segments, fold lines with a rounded last corner,
// quadratic and cubic curves.

type Point = [number, number];

const r2 = (v: number) => Math.round(v * 100) / 100;

/** Fold line; its last corner is rounded by `radius` unless the last three points are aligned. */
export function createFoldLine(points: Point[], radius: number): string {
  const n = points.length;
  const parts = [`M${r2(points[0][0])},${r2(points[0][1])}`];
  const round = (v: number) => Math.round(v);
  let rounded = false;
  if (radius > 0 && n >= 3) {
    const [a, b, c] = points.slice(n - 3);
    const sameY = round(a[1]) === round(b[1]) && round(b[1]) === round(c[1]);
    const sameX = round(a[0]) === round(b[0]) && round(b[0]) === round(c[0]);
    if (!sameX && !sameY) {
      for (let i = 1; i < n - 2; i++) parts.push(`L${r2(points[i][0])},${r2(points[i][1])}`);
      const len1 = Math.hypot(b[0] - a[0], b[1] - a[1]);
      const len2 = Math.hypot(c[0] - b[0], c[1] - b[1]);
      // A corner closer to its neighbours than the radius is rounded only as far as the segments go.
      const r = Math.min(radius, len1, len2);
      const p1: Point = [b[0] - ((b[0] - a[0]) / (len1 || 1)) * r, b[1] - ((b[1] - a[1]) / (len1 || 1)) * r];
      const p2: Point = [b[0] + ((c[0] - b[0]) / (len2 || 1)) * r, b[1] + ((c[1] - b[1]) / (len2 || 1)) * r];
      parts.push(`L${r2(p1[0])},${r2(p1[1])}`);
      parts.push(`Q${r2(b[0])},${r2(b[1])} ${r2(p2[0])},${r2(p2[1])}`);
      parts.push(`L${r2(c[0])},${r2(c[1])}`);
      rounded = true;
    }
  }
  if (!rounded) for (let i = 1; i < n; i++) parts.push(`L${r2(points[i][0])},${r2(points[i][1])}`);
  return parts.join(" ");
}

export function quadraticCurvePath(x1: number, y1: number, x2: number, y2: number, vertical = false): string {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const cx = vertical ? x1 + 0.8 * dx : x1 + 0.2 * dx;
  const cy = vertical ? y1 + 0.2 * dy : y1 + 0.8 * dy;
  return `M${r2(x1)},${r2(y1)} Q${r2(cx)},${r2(cy)} ${r2(x2)},${r2(y2)}`;
}

export function cubicBezierPath(x1: number, y1: number, x2: number, y2: number, vertical = false): string {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const c = vertical
    ? `${r2(x1)},${r2(y1 + dy / 2)} ${r2(x2)},${r2(y1 + dy / 2)}`
    : `${r2(x1 + dx / 2)},${r2(y1)} ${r2(x1 + dx / 2)},${r2(y2)}`;
  return `M${r2(x1)},${r2(y1)} C${c} ${r2(x2)},${r2(y2)}`;
}

/** A box as [left, top, right, bottom]. */
export type Bounds = [number, number, number, number];

const ABSOLUTE_POINTS = /^[\sMLQCZ\d.,eE+-]*$/;

/**
 * The box around every point of a path made of absolute M, L, Q and C commands: a curve stays
 * inside the hull of its control points, so the line lies in it. Null for any other path (arcs,
 * relative commands), whose extent the point list does not bound.
 */
export function pathBounds(d: string): Bounds | null {
  if (!ABSOLUTE_POINTS.test(d)) return null;
  const nums = d.match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g);
  if (!nums || nums.length < 2 || nums.length % 2) return null;
  let l = Infinity;
  let t = Infinity;
  let r = -Infinity;
  let b = -Infinity;
  for (let i = 0; i < nums.length; i += 2) {
    const x = +nums[i];
    const y = +nums[i + 1];
    if (x < l) l = x;
    if (x > r) r = x;
    if (y < t) t = y;
    if (y > b) b = y;
  }
  return [l, t, r, b];
}
