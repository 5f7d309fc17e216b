import { describe, expect, it } from "vitest";
import { shapeList } from "../utils/constants";
import { createShapeOutline, type ShapeName } from "./shape";

type Pt = [number, number];

/** Points along an elliptical arc (no rotation) from `a` to `b`, found as a drawing program finds it. */
function arcPoints(a: Pt, rx: number, ry: number, large: boolean, sweep: boolean, b: Pt): Pt[] {
  const x1 = (a[0] - b[0]) / 2;
  const y1 = (a[1] - b[1]) / 2;
  // Radii too small to join the ends are scaled up, as SVG does.
  const grow = Math.sqrt((x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry));
  if (grow > 1) {
    rx *= grow;
    ry *= grow;
  }
  const num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  const k = (large === sweep ? -1 : 1) * Math.sqrt(Math.max(0, num / den));
  const cx = (k * rx * y1) / ry + (a[0] + b[0]) / 2;
  const cy = (-k * ry * x1) / rx + (a[1] + b[1]) / 2;
  const t1 = Math.atan2((a[1] - cy) / ry, (a[0] - cx) / rx);
  let dt = Math.atan2((b[1] - cy) / ry, (b[0] - cx) / rx) - t1;
  if (sweep && dt < 0) dt += 2 * Math.PI;
  if (!sweep && dt > 0) dt -= 2 * Math.PI;
  return Array.from({ length: 33 }, (_, i): Pt => {
    const t = t1 + (dt * i) / 32;
    return [cx + rx * Math.cos(t), cy + ry * Math.sin(t)];
  });
}

/** Every point an outline reaches: corners, curve control points (a curve lies within them) and arcs. */
function outlinePoints(outline: { path?: string; polygon?: string }): Pt[] {
  if (outline.polygon !== undefined) {
    return outline.polygon.split(" ").map((p) => p.split(",").map(Number) as Pt);
  }
  const pts: Pt[] = [];
  const tokens = outline.path!.match(/[A-Za-z]|-?[\d.]+(?:e-?\d+)?/g)!;
  let at: Pt = [0, 0];
  let i = 0;
  const num = () => Number(tokens[i++]);
  while (i < tokens.length) {
    const cmd = tokens[i++];
    if (cmd === "Z") continue;
    if (cmd === "M" || cmd === "L") at = [num(), num()];
    else if (cmd === "C") {
      for (let k = 0; k < 3; k++) pts.push([num(), num()]);
      at = pts[pts.length - 1];
    } else if (cmd === "A") {
      const [rx, ry, , large, sweep, x, y] = [num(), num(), num(), num(), num(), num(), num()];
      pts.push(...arcPoints(at, rx, ry, large === 1, sweep === 1, [x, y]));
      at = [x, y];
    } else throw new Error(`unread path command ${cmd}`);
    pts.push(at);
  }
  return pts;
}

const shapes: readonly ShapeName[] = shapeList;

describe("createShapeOutline", () => {
  // Boxes wide, tall, square and tiny, each with a corner radius past half of it (999 is a
  // theme's "fully round").
  const boxes: Array<[number, number, number]> = [
    [120, 36, 999],
    [36, 120, 999],
    [40, 40, 21],
    [8, 6, 5],
  ];
  for (const shape of shapes) {
    for (const [W, H, r] of boxes) {
      it(`${shape} in ${W}×${H} with radius ${r} stays inside its box`, () => {
        const pts = outlinePoints(createShapeOutline(shape, W, H, r, Math.min(15, W / 2)));
        expect(pts.length).toBeGreaterThan(2);
        const e = 1e-6;
        for (const [x, y] of pts) {
          expect(x).toBeGreaterThanOrEqual(-e);
          expect(x).toBeLessThanOrEqual(W + e);
          expect(y).toBeGreaterThanOrEqual(-e);
          expect(y).toBeLessThanOrEqual(H + e);
        }
      });
    }
  }

  it("a radius within the box is drawn as given", () => {
    const { path } = createShapeOutline("rectangle", 100, 40, 6, 0);
    expect(path).toMatch(/^M6,0 L94,0 /);
  });
});
