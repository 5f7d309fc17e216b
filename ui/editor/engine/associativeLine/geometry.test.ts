import { describe, expect, it } from "vitest";
import { anchor, defaultControlPoints, defaultSides, endPointTowards, type NodeBox } from "./geometry";

const box = (left: number, top: number, width = 100, height = 40): NodeBox => ({ left, top, width, height });

describe("relation line geometry", () => {
  it.each([
    ["above-left", box(0, 0), box(300, 300), ["right", "top"]],
    ["above-right", box(300, 0), box(0, 300), ["left", "top"]],
    ["below-right", box(300, 300), box(0, 0), ["left", "bottom"]],
    ["below-left", box(0, 300), box(300, 0), ["right", "bottom"]],
    ["same height, on the left", box(0, 0), box(300, 0), ["right", "left"]],
    ["same height, on the right", box(300, 0), box(0, 0), ["left", "right"]],
    ["same x, above", box(0, 0), box(0, 300), ["right", "right"]],
    ["same x, below", box(0, 300), box(0, 0), ["left", "left"]],
    ["same centre", box(0, 0), box(0, 0), ["right", "right"]],
  ])("a source %s of its target leaves and enters by %j", (_w, from, to, sides) => {
    expect(defaultSides(from, to)).toEqual(sides);
  });

  it("puts anchors on the sides, offset along them", () => {
    const b = box(10, 20);
    expect(anchor(b, "left", 5)).toMatchObject({ x: 10, y: 35 });
    expect(anchor(b, "right", 0)).toMatchObject({ x: 110, y: 40 });
    expect(anchor(b, "top", 10)).toMatchObject({ x: 50, y: 20 });
    expect(anchor(b, "bottom", -10)).toMatchObject({ x: 70, y: 60 });
  });

  it("bends with control points halfway across, or lifted when both ends are level", () => {
    expect(defaultControlPoints({ x: 0, y: 0 }, { x: 100, y: 50 })).toEqual([
      { x: 50, y: 0 },
      { x: 50, y: 50 },
    ]);
    expect(defaultControlPoints({ x: 0, y: 0 }, { x: 100, y: 3 })).toEqual([
      { x: 0, y: -50 },
      { x: 100, y: -50 },
    ]);
  });

  it.each([
    // A tall, narrow node: pointers steeply above or below meet the top or bottom edge.
    [{ x: 60, y: -500 }, "top"],
    [{ x: 60, y: 900 }, "bottom"],
    [{ x: 400, y: 250 }, "right"],
    [{ x: -400, y: 100 }, "left"],
    [{ x: 200, y: 0 }, "right"],
  ] as const)("an end dragged towards %j lies on the node's %s edge", (p, side) => {
    const b = box(0, 0, 40, 400);
    const e = endPointTowards(b, p);
    expect(e.dir).toBe(side);
    expect(e.x).toBeGreaterThanOrEqual(b.left - 1e-9);
    expect(e.x).toBeLessThanOrEqual(b.left + b.width + 1e-9);
    expect(e.y).toBeGreaterThanOrEqual(b.top - 1e-9);
    expect(e.y).toBeLessThanOrEqual(b.top + b.height + 1e-9);
    // Stored side and offset give the same point back.
    expect(anchor(b, e.dir, e.range)).toEqual(e);
    // The point lies on the ray from the centre to the pointer.
    const cross = (e.x - 20) * (p.y - 200) - (e.y - 200) * (p.x - 20);
    expect(Math.abs(cross)).toBeLessThan(1e-6);
  });
});
