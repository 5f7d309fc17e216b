// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { respaceFirstLevel, type RespaceNode } from "./respaceFirstLevel";
import { editorEngineOptions } from "./enginePatches";
import { createEngine, renderEnd, tree } from "./engine/testing/engineFixture";

interface N extends RespaceNode {
  children: N[];
  custom?: boolean;
}

const node = (left: number, width: number, children: N[] = [], custom = false): N => ({
  left,
  width,
  children,
  custom,
  hasCustomPosition: () => custom,
  nodeData: { data: {} },
});

const extent = (n: N): { left: number; right: number } => {
  let left = n.left;
  let right = n.left + n.width;
  for (const c of n.children) {
    const e = extent(c);
    left = Math.min(left, e.left);
    right = Math.max(right, e.right);
  }
  return { left, right };
};
const shift = (n: N, dx: number) => {
  n.left += dx;
  n.children.forEach((c) => shift(c, dx));
};

describe("first-level re-spacing", () => {
  it("puts branches of different widths 86 apart, centred under the root", () => {
    const wide = node(100, 60, [node(0, 100), node(110, 100), node(220, 100)]);
    const narrow = node(900, 40, [node(900, 40)]);
    const root = node(400, 100, [wide, narrow]);
    respaceFirstLevel(root, 86, { subtreeExtent: extent, shiftSubtree: shift });
    const [a, b] = [extent(wide), extent(narrow)];
    expect(b.left - a.right).toBe(86);
    expect((wide.left + wide.width / 2 + narrow.left + narrow.width / 2) / 2).toBe(450);
    // Subtrees move with their branch.
    expect(wide.children[0].left - wide.left).toBe(-100);
  });

  it("leaves custom-positioned branches, collapsed roots and single branches alone", () => {
    const a = node(0, 50);
    const b = node(500, 50, [], true);
    const root = node(200, 100, [a, b]);
    respaceFirstLevel(root, 86, { subtreeExtent: extent, shiftSubtree: shift });
    expect([a.left, b.left]).toEqual([0, 500]);
    const c = node(300, 50);
    const collapsed = node(200, 100, [node(0, 50), c]);
    collapsed.nodeData.data.expand = false;
    respaceFirstLevel(collapsed, 86, { subtreeExtent: extent, shiftSubtree: shift });
    expect(c.left).toBe(300);
  });
});

describe("first-level re-spacing in the engine's organisation charts", () => {
  it.each(["organizationStructure", "catalogOrganization"])(
    "%s ends with its branches one first-level margin apart under the root",
    async (layout) => {
      const data = tree(["root", [["a", ["a1", "a2", "a3"]], "b", ["c", [["c1", ["x1"]]]]]]);
      const { mindMap } = createEngine(data, { layout, ...editorEngineOptions });
      await renderEnd(mindMap);
      const r = mindMap.renderer;
      const spans = r.root!.children.map((n) => r.layout.getNodeBoundaries([n], "h"));
      expect(spans[1].left - spans[0].right).toBeCloseTo(104);
      expect(spans[2].left - spans[1].right).toBeCloseTo(104);
      const [first, last] = [r.root!.children[0], r.root!.children[2]];
      const mid = (first.left + first.width / 2 + last.left + last.width / 2) / 2;
      expect(mid).toBeCloseTo(r.root!.left + r.root!.width / 2);
      mindMap.destroy();
    },
  );
});
