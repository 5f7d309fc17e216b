// Path texts of the connecting lines: straight segments, fold lines with a rounded last corner,
// quadratic and cubic curves.

type Point = [number, number];

const r2 = (v: number) => Math.round(v * 100) / 100;

/**
 * The box around the points a path builder writes, gathered as it writes them: what `pathBounds`
 * would read back from the text, without parsing it. A re-layout that moves thousands of lines
 * out of view needs their boxes, not their texts.
 */
export class PointBox {
  left = Infinity;
  top = Infinity;
  right = -Infinity;
  bottom = -Infinity;

  add(x: number, y: number): void {
    if (x < this.left) this.left = x;
    if (x > this.right) this.right = x;
    if (y < this.top) this.top = y;
    if (y > this.bottom) this.bottom = y;
  }

  /** The box; unknown (NaN) where a point is not a finite number, which no path text holds. */
  bounds(): Bounds {
    const b: Bounds = [this.left, this.top, this.right, this.bottom];
    return b.every(Number.isFinite) ? b : [NaN, NaN, NaN, NaN];
  }
}

/** A point as the path text writes it: rounded to hundredths, noted in the box. */
const pt = (x: number, y: number, box?: PointBox): string => {
  const rx = r2(x);
  const ry = r2(y);
  box?.add(rx, ry);
  return `${rx},${ry}`;
};

/** Fold line; its last corner is rounded by `radius` unless the last three points are aligned. */
export function createFoldLine(points: Point[], radius: number, box?: PointBox): string {
  const n = points.length;
  const parts = [`M${pt(points[0][0], points[0][1], box)}`];
  const round = (v: number) => Math.round(v);
  let rounded = false;
  if (radius > 0 && n >= 3) {
    const [a, b, c] = points.slice(n - 3);
    const sameY = round(a[1]) === round(b[1]) && round(b[1]) === round(c[1]);
    const sameX = round(a[0]) === round(b[0]) && round(b[0]) === round(c[0]);
    if (!sameX && !sameY) {
      for (let i = 1; i < n - 2; i++) parts.push(`L${pt(points[i][0], points[i][1], box)}`);
      const len1 = Math.hypot(b[0] - a[0], b[1] - a[1]);
      const len2 = Math.hypot(c[0] - b[0], c[1] - b[1]);
      // A corner closer to its neighbours than the radius is rounded only as far as the segments go.
      const r = Math.min(radius, len1, len2);
      const p1: Point = [b[0] - ((b[0] - a[0]) / (len1 || 1)) * r, b[1] - ((b[1] - a[1]) / (len1 || 1)) * r];
      const p2: Point = [b[0] + ((c[0] - b[0]) / (len2 || 1)) * r, b[1] + ((c[1] - b[1]) / (len2 || 1)) * r];
      parts.push(`L${pt(p1[0], p1[1], box)}`);
      parts.push(`Q${pt(b[0], b[1], box)} ${pt(p2[0], p2[1], box)}`);
      parts.push(`L${pt(c[0], c[1], box)}`);
      rounded = true;
    }
  }
  if (!rounded) for (let i = 1; i < n; i++) parts.push(`L${pt(points[i][0], points[i][1], box)}`);
  return parts.join(" ");
}

export function quadraticCurvePath(
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  vertical = false,
  box?: PointBox,
): string {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const cx = vertical ? x1 + 0.8 * dx : x1 + 0.2 * dx;
  const cy = vertical ? y1 + 0.2 * dy : y1 + 0.8 * dy;
  return `M${pt(x1, y1, box)} Q${pt(cx, cy, box)} ${pt(x2, y2, box)}`;
}

export function cubicBezierPath(
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  vertical = false,
  box?: PointBox,
): string {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const start = pt(x1, y1, box);
  const c = vertical
    ? `${pt(x1, y1 + dy / 2, box)} ${pt(x2, y1 + dy / 2, box)}`
    : `${pt(x1 + dx / 2, y1, box)} ${pt(x1 + dx / 2, y2, box)}`;
  return `M${start} C${c} ${pt(x2, y2, box)}`;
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
