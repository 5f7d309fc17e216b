// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { layOut, rec, ROOT } from "../testing/layoutFixture";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

describe("vertical timeline layouts", () => {
  it.each([
    ["verticalTimeline", ["right", "left", "right"]],
    ["verticalTimeline2", ["left", "left", "left"]],
    ["verticalTimeline3", ["right", "right", "right"]],
  ])("%s puts the branches on the sides %j, centred in a column under the root", async (name, sides) => {
    const { pos } = await layOut(["root", [["a", ["a1"]], ["b", ["b1"]], "c"]], name, engines);
    expect(["a", "b", "c"].map((u) => pos(u)!.dir)).toEqual(sides);
    expect(pos("a")).toMatchObject({ left: ROOT.left + (69 - 41) / 2, top: ROOT.top + 30 + 44 });
    // A one-child list is no taller than its parent: the column stays one gap apart.
    expect(pos("b")!.top).toBe(pos("a")!.top + 31 + 44);
    for (const [p, c] of [
      ["a", "a1"],
      ["b", "b1"],
    ]) {
      const parent = pos(p)!;
      const child = pos(c)!;
      expect(child.dir).toBe(parent.dir);
      expect(child.left).toBe(parent.dir === "right" ? parent.left + 41 + 54 : parent.left - 54 - 47);
      expect(child.top).toBe(parent.top + 31 / 2 + 4 - (27 + 8) / 2);
    }
  });

  it("moves a first-level node down by half its excess and every later one by all of it", async () => {
    const shape = ["root", [["a", ["a1", "a2", "a3", "a4"]], "b", "c"]] as never;
    const closed = await layOut(shape, "verticalTimeline", engines, (r) => {
      rec(r, "a").data.expand = false;
    });
    const open = await layOut(shape, "verticalTimeline", engines);
    // a's list: 4 × 27 + 5 × 4 = 128; beyond a's 31 and two gaps: 89.
    expect(open.pos("a")!.top - closed.pos("a")!.top).toBe(44.5);
    expect(open.pos("b")!.top - closed.pos("b")!.top).toBe(89);
    expect(open.pos("c")!.top - closed.pos("c")!.top).toBe(89);
  });

  it("below the first level parts the siblings by half the excess, then the column below", async () => {
    const shape = ["root", [["a", ["a1", ["a2", ["x1", "x2", "x3"]], "a3"]], "b"]] as never;
    const closed = await layOut(shape, "verticalTimeline", engines, (r) => {
      rec(r, "a2").data.expand = false;
    });
    const open = await layOut(shape, "verticalTimeline", engines);
    // a2's list: 3 × 27 + 4 × 4 = 97; beyond a2's 27 and two gaps: 62, so t = 31.
    const moved = (u: string) => open.pos(u)!.top - closed.pos(u)!.top;
    // Within a (which carries its list along) the siblings part; a itself moves as a first-level node.
    expect(["a1", "a2", "a3"].map((u) => moved(u) - moved("a"))).toEqual([-31, 0, 31]);
    expect([moved("a"), moved("b")]).toEqual([31, 62]);
  });

  it("draws the axis along the root's centre line from node to node", async () => {
    const { pos, lines } = await layOut(["root", ["a", "b"]], "verticalTimeline", engines);
    const x = ROOT.left + 69 / 2;
    expect(lines("root")).toEqual([
      `M${x},${ROOT.top + 30} L${x},${pos("a")!.top}`,
      `M${x},${pos("a")!.top + 31} L${x},${pos("b")!.top}`,
    ]);
  });
});
