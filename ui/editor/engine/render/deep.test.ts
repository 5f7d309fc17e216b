// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd } from "../testing/engineFixture";
import { MAX_TREE_DEPTH } from "../utils/tree";
import type { NodeRecord } from "../utils/types";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

/** A chain of `levels` nodes below the root. */
function chain(levels: number): NodeRecord {
  const root: NodeRecord = { data: { text: "root", uid: "root" }, children: [] };
  let at = root;
  for (let i = 1; i <= levels; i++) {
    const c: NodeRecord = { data: { text: `n${i}`, uid: `n${i}` }, children: [] };
    at.children!.push(c);
    at = c;
  }
  return root;
}

describe("deep maps", () => {
  it.each(["logicalStructure", "fishbone", "organizationStructure", "timeline2", "verticalTimeline"])(
    "lays out a chain as deep as a map file can hold in %s",
    async (layout) => {
      const { mindMap } = createEngine(chain(MAX_TREE_DEPTH), { layout });
      engines.push(mindMap);
      await renderEnd(mindMap);
      const last = mindMap.renderer.nodeCache.get(`n${MAX_TREE_DEPTH}`)!;
      expect(last.layerIndex).toBe(MAX_TREE_DEPTH);
      expect(Number.isFinite(last.left) && Number.isFinite(last.top)).toBe(true);
      expect(JSON.stringify(mindMap.getData()).length).toBeGreaterThan(MAX_TREE_DEPTH * 20);
    },
    // A thousand nodes drawn one under another take a few seconds on a loaded machine.
    30_000,
  );

  it("refuses a deeper tree with a message and keeps the open map usable", async () => {
    const { mindMap } = createEngine(chain(2), { layout: "logicalStructure" });
    engines.push(mindMap);
    await renderEnd(mindMap);
    expect(() => mindMap.setData(chain(5000))).toThrow(/맵이 너무 깊어 열 수 없습니다/);
    expect(() => mindMap.setFullData({ root: chain(MAX_TREE_DEPTH + 1) as never })).toThrow();
    expect(mindMap.getData()!.children![0].data.uid).toBe("n1");
    mindMap.execCommand("SET_NODE_TEXT", mindMap.renderer.findNodeByUid("n2")!, "still here");
    await renderEnd(mindMap);
    expect(mindMap.getData()!.children![0].children![0].data.text).toBe("still here");
  });
});
