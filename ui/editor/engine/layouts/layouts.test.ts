// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd, tree, type Shape } from "../testing/engineFixture";
import type { MindMap } from "../facade/MindMap";
import type { NodeRecord } from "../utils/types";
import type { MindMapNode } from "../node/MindMapNode";
import { createFoldLine, pathBounds } from "./lines";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function layout(root: NodeRecord, layoutName: string) {
  const { mindMap } = createEngine(root, { layout: layoutName });
  engines.push(mindMap);
  await renderEnd(mindMap);
  const pos = (uid: string) => {
    const n = mindMap.renderer.findNodeByUid(uid)!;
    return n ? { left: n.left, top: n.top, width: n.width, height: n.height, dir: n.dir } : undefined;
  };
  return { mindMap, pos };
}

// Fake sizes (container 1000 × 800): the root "root" is 69 × 30; first-level one-letter nodes 41 × 31;
// deeper two-letter nodes 47 × 27. Margins include twice the hover padding of 2.
const ROOT = { left: (1000 - 69) / 2, top: (800 - 30) / 2 };

describe("logical structure layout", () => {
  it("places children right of the root, centred on it", async () => {
    const { pos } = await layout(tree(["root", ["a", "b"]]), "logicalStructure");
    expect(pos("root")).toMatchObject({ ...ROOT, width: 69, height: 30 });
    // children area 31 + 31 + 3 × 44 = 194; first top = 385 + 15 - 97 + 44
    expect(pos("a")).toMatchObject({ left: ROOT.left + 69 + 104, top: 347, width: 41, height: 31 });
    expect(pos("b")).toMatchObject({ left: ROOT.left + 69 + 104, top: 347 + 31 + 44 });
  });

  it("mirrors to the left in the left variant", async () => {
    const { pos } = await layout(tree(["root", ["a", "b"]]), "logicalStructureLeft");
    expect(pos("a")).toMatchObject({ left: ROOT.left - 104 - 41, top: 347, dir: "left" });
  });

  const shape: Shape = ["root", ["a", ["b", ["b1", "b2", "b3", "b4"]], "c"]];

  it("makes no children of a collapsed node and pushes siblings apart for an open one", async () => {
    const collapsed = tree(shape);
    collapsed.children![1].data.expand = false;
    const closed = await layout(collapsed, "logicalStructure");
    expect(closed.pos("b1")).toBeUndefined();
    expect(closed.mindMap.renderer.findNodeByUid("b")!.childrenAreaHeight).toBe(0);

    const open = await layout(tree(shape), "logicalStructure");
    // b's children need 4 × 27 + 5 × 4 = 128; beyond b's 31 and two gaps: 89, half each way.
    expect(open.pos("a")!.top).toBe(closed.pos("a")!.top - 44.5);
    expect(open.pos("b")!.top).toBe(closed.pos("b")!.top);
    expect(open.pos("c")!.top).toBe(closed.pos("c")!.top + 44.5);
    const b = open.pos("b")!;
    const first = b.top + 31 / 2 - 128 / 2 + 4;
    expect(open.pos("b1")).toMatchObject({ left: b.left + 41 + 54, top: first });
    expect(open.pos("b2")!.top).toBe(first + 27 + 4);
  });

  it("leaves a node with a custom position and its subtree where they are", async () => {
    const root = tree(["root", ["a", ["b", ["b1", "b2", "b3", "b4"]], ["c", ["c1"]]]]);
    Object.assign(root.children![2].data, { customLeft: 10, customTop: 20 });
    const { pos } = await layout(root, "logicalStructure");
    expect(pos("c")).toMatchObject({ left: 10, top: 20 });
    // c1 is placed from its pinned parent and not pushed along with it.
    expect(pos("c1")!.top).toBe(20 + 31 / 2 - (27 + 2 * 4) / 2 + 4);
  });
});

describe("mind map layout", () => {
  it("alternates sides by index unless a first-level node asks for one", async () => {
    const root = tree(["root", ["a", "b", "c", "d", "e"]]);
    const { pos } = await layout(root, "mindMap");
    expect(["a", "b", "c", "d", "e"].map((u) => pos(u)!.dir)).toEqual([
      "right",
      "left",
      "right",
      "left",
      "right",
    ]);
    expect(pos("a")!.left).toBe(ROOT.left + 69 + 104);
    expect(pos("b")!.left).toBe(ROOT.left - 104 - 41);
    // right side: three nodes, area 3 × 31 + 4 × 44; left side: two, 2 × 31 + 3 × 44.
    expect(pos("a")!.top).toBe(385 + 15 + 44 - (3 * 31 + 4 * 44) / 2);
    expect(pos("b")!.top).toBe(385 + 15 + 44 - (2 * 31 + 3 * 44) / 2);
    const forced = tree(["root", ["a", "b"]]);
    forced.children![0].data.dir = "left";
    const f = await layout(forced, "mindMap");
    expect([f.pos("a")!.dir, f.pos("b")!.dir]).toEqual(["left", "left"]);
  });

  it("pushes only siblings on the same side; deeper nodes follow their parent's side", async () => {
    const base = await layout(tree(["root", ["a", ["b", ["bb"]], "c", "d"]]), "mindMap");
    const big = await layout(
      tree(["root", ["a", ["b", ["b1", "b2", "b3", "b4", "b5", "b6"]], "c", "d"]]),
      "mindMap",
    );
    expect(big.pos("b1")!.dir).toBe("left");
    expect(big.pos("b1")!.left).toBe(big.pos("b")!.left - 54 - 47);
    expect(big.pos("a")!.top).toBe(base.pos("a")!.top);
    expect(big.pos("c")!.top).toBe(base.pos("c")!.top);
    expect(big.pos("d")!.top).toBeGreaterThan(base.pos("d")!.top);
  });
});

describe("summaries and lines", () => {
  it("drops a summary whose range reaches past the last child and keeps one without range", async () => {
    const root = tree(["root", ["a", "b", "c"]]);
    root.data.generalization = [{ text: "s1", range: [2, 4] }, { text: "s2" }];
    root.children![0].data.generalization = { text: "s3", range: null };
    const { mindMap, pos } = await layout(root, "logicalStructure");
    const data = mindMap.getData()!;
    expect(data.data.generalization).toHaveLength(1);
    expect((data.data.generalization as Array<{ text: string }>)[0].text).toBe("s2");
    const owner = mindMap.renderer.findNodeByUid("a")!;
    const g = owner.generalizationList[0].generalizationNode;
    expect(g.left).toBe(pos("a")!.left + 41 + 20);
    expect(g.top + g.height / 2).toBeCloseTo(pos("a")!.top + 31 / 2);
  });

  it("puts arrow markers on lines while the theme asks for them and takes them away after", async () => {
    const root = tree(["root", ["a", "b"]]);
    root.children![1].data.lineMarkerDir = "start";
    const { mindMap } = await layout(root, "logicalStructure");
    const svg = mindMap.svg.node;
    const lines = () => mindMap.renderer.root!.lines as SVGPathElement[];
    mindMap.setThemeConfig({ showLineMarker: true });
    await renderEnd(mindMap);
    expect(lines().map((l) => [!!l.getAttribute("marker-end"), !!l.getAttribute("marker-start")])).toEqual([
      [true, false],
      [false, true],
    ]);
    expect(svg.querySelectorAll("marker")).toHaveLength(2);
    // The arrow follows a later change of its line's colour.
    mindMap.execCommand("SET_NODE_STYLE", mindMap.renderer.findNodeByUid("a")!, "lineColor", "#123456");
    const arrow = svg.querySelector(`${lines()[0].getAttribute("marker-end")!.slice(4, -1)} path`)!;
    expect([arrow.getAttribute("fill"), lines()[0].getAttribute("stroke")]).toEqual(["#123456", "#123456"]);
    mindMap.setThemeConfig({ showLineMarker: false });
    await renderEnd(mindMap);
    expect(lines().some((l) => l.hasAttribute("marker-end") || l.hasAttribute("marker-start"))).toBe(false);
    expect(svg.querySelectorAll("marker")).toHaveLength(0);
  });

  it("draws fold lines with a rounded last corner only when the child is off the parent's level", () => {
    expect(
      createFoldLine(
        [
          [0, 10],
          [30, 10],
          [30, 10],
          [60, 10],
        ],
        5,
      ),
    ).toBe("M0,10 L30,10 L30,10 L60,10");
    expect(
      createFoldLine(
        [
          [0, 10],
          [30, 10],
          [30, 50],
          [60, 50],
        ],
        5,
      ),
    ).toBe("M0,10 L30,10 L30,45 Q30,50 35,50 L60,50");
  });
});

describe("line boxes", () => {
  // The drawing tests a line against the view by the box the layout gives with it; that box must be
  // the one its text reads, or a line at the view's edge would be drawn or left out wrongly.
  it.each([
    ["logicalStructure", {}],
    ["logicalStructure", { lineStyle: "curve" }],
    ["logicalStructure", { lineStyle: "curve", rootLineKeepSameInCurve: true }],
    ["mindMap", { lineStyle: "curve", rootLineStartPositionKeepSameInCurve: true }],
    ["mindMap", { lineStyle: "direct", nodeUseLineStyle: true }],
    ["mindMap", { lineStyle: "straight", lineRadius: 7.3, nodeUseLineStyle: true }],
  ])("gives each line of the %s layout with %o the box its text reads", async (name, theme) => {
    const { mindMap } = createEngine(tree(["root", ["a", ["b", ["b1", "b2", "b3"]], "c", "d", "e"]]), {
      layout: name,
    });
    engines.push(mindMap);
    mindMap.setThemeConfig(theme);
    await renderEnd(mindMap);
    let checked = 0;
    const visit = (n: MindMapNode) => {
      n.children.forEach((c, i) => {
        expect(n.linePaths[i]).toBe(c.lineD);
        expect(c.lineBounds).toEqual(pathBounds(c.lineD));
        checked++;
        visit(c);
      });
    };
    visit(mindMap.renderer.root!);
    expect(checked).toBe(8);
  });

  it.each([
    ["M10,20 L30,5", [10, 5, 30, 20]],
    ["M0,0 C50,-40 50,90 100,60", [0, -40, 100, 90]],
    ["M-5.5,2 Q1e1,3 7,.5 Z", [-5.5, 0.5, 10, 3]],
    ["M0,0 A5,5 0 0 1 10,10", null],
    ["m0,0 l10,10", null],
    ["M0,0 L5", null],
  ])("bounds %s", (d, box) => {
    expect(pathBounds(d)).toEqual(box);
  });
});

describe("pushing siblings apart", () => {
  /** The push applied to every sibling at once, level by level: the rule the shared pushes keep. */
  function pushEachSibling(
    this: Record<string, (...a: unknown[]) => void>,
    node: MindMapNode,
    amount: number,
    sameSide = false,
  ) {
    for (let n: MindMapNode | null = node; n?.parent; n = n.parent) {
      const siblings = n.parent.children;
      const index = siblings.indexOf(n);
      siblings.forEach((sib, i) => {
        if (i === index || sib.hasCustomPosition() || (sameSide && sib.dir !== n!.dir)) return;
        this.addOffset(sib, 0, i < index ? -amount : amount);
      });
    }
  }

  /** An uneven map: branches of one to five children, some texts of several lines, one node placed by hand. */
  function unevenMap(): NodeRecord {
    let k = 0;
    const make = (depth: number): NodeRecord => {
      const id = `u${k++}`;
      const count = depth === 0 ? 4 : depth >= 4 ? 0 : (k * 7) % 6;
      const text = k % 5 === 0 ? `${id}\n둘째 줄\n셋째 줄` : id;
      return { data: { text, uid: id }, children: Array.from({ length: count }, () => make(depth + 1)) };
    };
    const root = make(0);
    Object.assign(root.children![1].data, { customLeft: 40, customTop: 60 });
    return root;
  }

  it.each(["logicalStructure", "mindMap"])(
    "places every node of an uneven map as pushing each sibling did (%s)",
    async (name) => {
      const shared = await layout(unevenMap(), name);
      const each = createEngine(unevenMap(), { layout: name });
      engines.push(each.mindMap);
      const base = each.mindMap.renderer.layout as unknown as Record<string, unknown>;
      base.updateBrothers = pushEachSibling;
      each.mindMap.reRender();
      await renderEnd(each.mindMap);
      const all = [...shared.mindMap.renderer.nodeCache.keys()];
      expect(all.length).toBeGreaterThan(40);
      for (const uid of all) {
        const a = shared.pos(uid)!;
        const b = each.mindMap.renderer.findNodeByUid(uid)!;
        expect([uid, a.left, a.top]).toEqual([uid, expect.closeTo(b.left, 9), expect.closeTo(b.top, 9)]);
      }
    },
  );
});
