// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { layOut, rec, ROOT } from "../testing/layoutFixture";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const extent = (m: MindMap) => {
  const r = m.renderer.root!;
  return m.renderer.layout.getNodeBoundaries([r], "h");
};

describe("organisation chart", () => {
  it("puts the first row a first-level X margin below the root, Y margin apart, centred", async () => {
    const { pos } = await layOut(["root", ["a", "b", "c"]], "organizationStructure", engines);
    const [a, b, c] = ["a", "b", "c"].map((u) => pos(u)!);
    expect([a.top, b.top, c.top]).toEqual([ROOT.top + 30 + 104, ROOT.top + 30 + 104, ROOT.top + 30 + 104]);
    expect([b.left - (a.left + 41), c.left - (b.left + 41)]).toEqual([44, 44]);
    expect((a.left + c.left + 41) / 2).toBe(ROOT.left + 69 / 2);
  });

  it("parts a node's siblings by half of what its children need beyond it", async () => {
    const shape = ["root", ["a", ["b", ["b1", "b2", "b3", "b4"]], "c"]] as never;
    const closed = await layOut(shape, "organizationStructure", engines, (r) => {
      rec(r, "b").data.expand = false;
    });
    const open = await layOut(shape, "organizationStructure", engines);
    // b's row: 4 × 47 + 5 × 4 = 208; beyond b's 41 and two gaps: 159.
    const moved = (u: string) => open.pos(u)!.left - closed.pos(u)!.left;
    expect(["a", "b", "c"].map(moved)).toEqual([-79.5, 0, 79.5]);
    const b = open.pos("b")!;
    expect(open.pos("b1")).toMatchObject({ top: b.top + 31 + 54, left: b.left + 20.5 - 208 / 2 + 4 });
    expect(closed.pos("b1")).toBeUndefined();
    expect(closed.mindMap.renderer.findNodeByUid("b")!.linePaths).toEqual([]);
  });

  it("puts a summary under the children it spans, centred on them", async () => {
    const { mindMap, pos } = await layOut(
      ["root", ["a", "b", "c"]],
      "organizationStructure",
      engines,
      (r) => {
        r.data.generalization = [{ text: "s", range: [0, 1] }];
      },
    );
    const g = mindMap.renderer.root!.generalizationList[0].generalizationNode;
    const [a, b] = [pos("a")!, pos("b")!];
    expect(g.top).toBe(a.top + 31 + 20);
    expect(g.left + g.width / 2).toBe((a.left + b.left + 41) / 2);
  });
});

describe("catalogue organisation chart", () => {
  it("lists deeper nodes under their parent and centres the whole tree under the root", async () => {
    const { mindMap, pos } = await layOut(
      ["root", [["a", ["a1", "a2"]], "b"]],
      "catalogOrganization",
      engines,
    );
    const a = pos("a")!;
    expect(a.top).toBe(ROOT.top + 30 + 104);
    expect(pos("a1")).toMatchObject({ left: a.left + 20.5, top: a.top + 31 + 4 + 20 });
    expect(pos("a2")!.top).toBe(pos("a1")!.top + 27 + 4);
    const e = extent(mindMap);
    expect((e.left + e.right) / 2).toBeCloseTo(ROOT.left + 69 / 2);
  });

  it("pushes later branches right by a wide first branch's overhang, keeping their order", async () => {
    const shape = ["root", [["a", [["a1", [["x1", ["z1"]]]]]], "b", "c"]] as never;
    const closed = await layOut(shape, "catalogOrganization", engines, (r) => {
      rec(r, "a").data.expand = false;
    });
    const open = await layOut(shape, "catalogOrganization", engines);
    // The branch reaches 20.5 + 23.5 + 23.5 + 47 = 114.5 from a's left: 73.5 past a's width.
    const gap = (l: Awaited<ReturnType<typeof layOut>>, u: string, v: string) =>
      l.pos(v)!.left - l.pos(u)!.left;
    expect(gap(open, "a", "b") - gap(closed, "a", "b")).toBe(73.5);
    expect(gap(open, "b", "c")).toBe(gap(closed, "b", "c"));
    // A deeper node's list pushes its later siblings down.
    const deep = await layOut(
      ["root", [["a", [["a1", ["x1", "x2"]], "a2"]]]],
      "catalogOrganization",
      engines,
    );
    expect(deep.pos("a2")!.top).toBe(deep.pos("a1")!.top + 27 + 20 + 4 + 2 * (27 + 4));
  });
});
