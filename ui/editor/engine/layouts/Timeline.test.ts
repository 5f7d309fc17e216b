// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { layOut, rec, ROOT } from "../testing/layoutFixture";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const FOUR = [
  "root",
  [
    ["a", ["a1"]],
    ["b", ["b1", "b2"]],
    ["c", ["c1"]],
    ["d", ["d1"]],
  ],
] as const;

describe("timeline layouts", () => {
  it("puts the first level in a row on the axis and lists deeper nodes downward", async () => {
    const { pos, lines } = await layOut(["root", ["a", ["b", ["bb", "bc"]], "c"]], "timeline", engines);
    const axisTop = ROOT.top + (30 - 31) / 2;
    expect(pos("a")).toMatchObject({ left: ROOT.left + 69 + 104, top: axisTop });
    const b = pos("b")!;
    expect(b.left).toBe(ROOT.left + 69 + 104 + 41 + 104);
    // bb under b: half b's width in, below b's button; bc after bb and its gap.
    expect(pos("bb")).toMatchObject({ left: b.left + 20.5, top: b.top + 31 + 4 + 20 });
    expect(pos("bc")!.top).toBe(pos("bb")!.top + 27 + 4);
    // b's list reaches 26.5 past b's own width: c makes room for it.
    expect(pos("c")!.left).toBe(b.left + 41 + 104 + 26.5);
    // The axis runs root → a → b → c through the root's centre line.
    const y = ROOT.top + 15;
    expect(lines("root")).toEqual([
      `M${ROOT.left + 69},${y} L${pos("a")!.left},${y}`,
      `M${pos("a")!.left + 41},${y} L${b.left},${y}`,
      `M${b.left + 41},${y} L${pos("c")!.left},${y}`,
    ]);
  });

  it("alternates timeline2 branches below and above the axis, lists above mirrored upward", async () => {
    const { pos, lines } = await layOut(FOUR as never, "timeline2", engines);
    expect(["a", "b", "c", "d"].map((u) => pos(u)!.dir)).toEqual(["bottom", "top", "bottom", "top"]);
    for (const [bone, child] of [
      ["a", "a1"],
      ["c", "c1"],
    ]) {
      expect(pos(child)!.top).toBe(pos(bone)!.top + 31 + 4 + 20);
    }
    // Above: the list's block ends a gap and a button above the bone; its first node is nearest.
    const b = pos("b")!;
    expect(pos("b1")!.top + 27 + 4).toBe(b.top - 20 - 4);
    expect(pos("b2")!.top + 27 + 4).toBe(pos("b1")!.top);
    expect(pos("d1")!.top).toBe(pos("d")!.top - 20 - 4 - 31);
    // The trunk of an upper branch starts at the bone's top and climbs.
    expect(lines("b")[0]).toBe(
      `M${b.left + 41 * 0.3},${b.top} L${b.left + 41 * 0.3},${pos("b1")!.top + 13.5} L${pos("b1")!.left},${pos("b1")!.top + 13.5}`,
    );
  });

  it("pushes later lists down by what a deeper node's children take, not the first level", async () => {
    const { pos } = await layOut(["root", [["a", [["a1", ["x1", "x2"]], "a2"]], "b"]], "timeline", engines);
    // a1's children take 2 × (27 + 4); a2 follows below them.
    expect(pos("a2")!.top).toBe(pos("a1")!.top + 27 + 20 + 4 + 62);
    expect(pos("b")!.top).toBe(pos("a")!.top);
  });

  it("places no children of a collapsed branch and draws no lines to them", async () => {
    const { pos, lines } = await layOut(FOUR as never, "timeline2", engines, (r) => {
      rec(r, "b").data.expand = false;
    });
    expect(pos("b1")).toBeUndefined();
    expect(lines("b")).toEqual([]);
    expect(pos("a1")).toBeDefined();
  });
});
