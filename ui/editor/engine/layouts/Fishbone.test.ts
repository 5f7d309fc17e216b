// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { renderEnd } from "../testing/engineFixture";
import { layOut, rec, ROOT } from "../testing/layoutFixture";
import { TAIL_CLASS } from "./fishboneParts";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const TWO_EACH = ["root", ["a", "b", "c", "d"]] as never;
const BRANCHED = ["root", [["a", ["a1", "a2"]], ["b", [["b1", ["y1"]], "b2"]], "c"]] as never;

describe("fishbone layouts", () => {
  it("places bones above and below the spine, the lower ones 20 px further right", async () => {
    const { pos, lines } = await layOut(TWO_EACH, "fishbone", engines);
    const x0 = ROOT.left + 69 + 30 + 104;
    expect(["a", "b", "c", "d"].map((u) => pos(u)!.dir)).toEqual(["top", "bottom", "top", "bottom"]);
    expect([pos("a")!.left, pos("c")!.left]).toEqual([x0, x0 + 41 + 104]);
    expect([pos("b")!.left, pos("d")!.left]).toEqual([x0 + 20, x0 + 41 + 104 + 20]);
    expect(pos("a")!.top).toBe(ROOT.top - 31 - 44);
    expect(pos("b")!.top).toBe(ROOT.top + 30 + 44);
    // The spine ends where the last bone's slant (45°) meets it; each slant starts on the spine.
    const y = ROOT.top + 15;
    const d = pos("d")!;
    expect(lines("root")[0].startsWith(`M${ROOT.left + 69},${y} L${d.left - 59},${y} `)).toBe(true);
    expect(lines("root")[3]).toBe(`M${d.left - 59},${y} L${d.left},${d.top}`);
  });

  it("lists children along the slant of their bone, mirrored above the spine", async () => {
    const { pos, lines } = await layOut(BRANCHED, "fishbone", engines);
    const a = pos("a")!;
    const x = a.left + 0.3 * 41;
    // Area of a leaf: 27 + 4; above the spine the run starts at a's button and the gap.
    expect(pos("a1")).toMatchObject({ left: x + 31 + 24, top: a.top - 24 - 31 });
    expect(pos("a2")).toMatchObject({ left: x + 62 + 24, top: a.top - 24 - 62 });
    // Each child's corner sits on the bone line.
    expect(lines("a")[1]).toBe(`M${x},${a.top} L${x + 86},${a.top - 86}`);
    // Below the spine: b1 has a child, so it drops by its area less its own row; y1 grows upward.
    const b = pos("b")!;
    const bx = b.left + 0.3 * 41;
    const b1 = pos("b1")!;
    expect(b1.left).toBe(bx + (27 + 20 + 4 + 31) + 20);
    expect(b1.top).toBe(b.top + 31 + 20 + 4 + 20 + 31);
    expect(pos("y1")!.top + 27).toBe(b1.top - 20 - 4);
    expect(pos("b2")!.left).toBe(bx + 20 + 82 + 31);
  });

  it("gives a bone without children no lines and makes no children of a collapsed one", async () => {
    const { pos, lines } = await layOut(BRANCHED, "fishbone", engines, (r) => {
      rec(r, "a").data.expand = false;
    });
    expect(pos("a1")).toBeUndefined();
    expect(lines("a")).toEqual([]);
    expect(lines("c")).toEqual([]);
  });

  it("draws the right fishbone as the mirror image and keeps its name", async () => {
    const left = await layOut(BRANCHED, "fishbone", engines);
    const right = await layOut(BRANCHED, "rightFishbone", engines);
    const axis = ROOT.left + 69 / 2;
    for (const u of ["a", "a1", "b", "b1", "y1", "c"]) {
      const l = left.pos(u)!;
      const r = right.pos(u)!;
      expect(r.left + r.width / 2 - axis).toBeCloseTo(axis - (l.left + l.width / 2));
      expect(r.top).toBe(l.top);
    }
    expect(right.mindMap.getData(true).layout).toBe("rightFishbone");
  });

  it("makes the root a head with a tail in fishbone2 and gives the user's shape back after", async () => {
    const { mindMap, pos } = await layOut(BRANCHED, "fishbone2", engines, (r) => {
      r.data.shape = "ellipse";
    });
    const root = pos("root")!;
    expect(mindMap.getData()!.data.shape).toBe("fishHead");
    expect(root.width).toBe(root.height);
    // The bones come a quarter of the head's height closer to the spine.
    expect(pos("a")!.top).toBe(root.top - 31 - 44 + root.height / 4);
    const tail = () => mindMap.lineDraw.node.querySelector(`.${TAIL_CLASS}`);
    expect(tail()).not.toBeNull();
    // The tail takes the root's new fill at once.
    mindMap.execCommand("SET_NODE_DATA", mindMap.renderer.root!, { fillColor: "#123456" });
    expect(tail()!.getAttribute("fill")).toBe("#123456");
    mindMap.setLayout("mindMap");
    await renderEnd(mindMap);
    expect(mindMap.getData()!.data.shape).toBe("ellipse");
    expect(tail()).toBeNull();
    // A root that had no shape of its own goes back to having none.
    mindMap.execCommand("SET_NODE_DATA", mindMap.renderer.root!, { shape: undefined });
    mindMap.setLayout("fishbone2");
    await renderEnd(mindMap);
    mindMap.setLayout("logicalStructure");
    await renderEnd(mindMap);
    expect(mindMap.getData()!.data.shape).toBeUndefined();
  });
});
