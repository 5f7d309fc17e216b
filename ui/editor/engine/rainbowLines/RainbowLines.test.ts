// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";
import { DEFAULT_RAINBOW_COLORS, rainbowColor, RainbowLines, type RainbowTarget } from "./RainbowLines";

MindMap.usePlugin(RainbowLines);

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const root = tree(["R", [["A", ["A1"]], "B", "C", ["D", [["D1", ["D2"]]]]]]);
const target = (path: number[]): RainbowTarget => {
  let t: RainbowTarget = { layerIndex: 0, parent: null, nodeData: root };
  for (const i of path) t = { layerIndex: t.layerIndex + 1, parent: t, nodeData: t.nodeData.children![i] };
  return t;
};

describe("rainbow colour by first-level index", () => {
  const two = { open: true, colorsList: ["red", "blue"] };
  it.each<[string, { open: boolean; colorsList: string[] }, number[], string | undefined]>([
    ["branch 0", two, [0], "red"],
    ["branch 2 shares branch 0's colour", two, [2], "red"],
    ["branch 3", two, [3], "blue"],
    ["a deep node takes its branch's colour", two, [3, 0, 0], "blue"],
    ["the root has none", two, [], undefined],
    ["off gives none", { open: false, colorsList: ["red"] }, [1], undefined],
    [
      "an empty list uses the default colours",
      { open: true, colorsList: [] },
      [1],
      DEFAULT_RAINBOW_COLORS[1],
    ],
  ])("%s", (_name, config, path, expected) => {
    expect(rainbowColor(config, root, target(path))).toBe(expected);
  });
});

describe("rainbow lines on the map", () => {
  it("turning them on removes own line colours, draws every branch in its colour and is undoable", async () => {
    const data = tree(["R", [["A", ["A1"]], "B"]]);
    (data.children![0].children![0] as NodeRecord).data.lineColor = "#123456";
    const { mindMap } = createEngine(data, { layout: "logicalStructure" });
    engines.push(mindMap);
    await renderEnd(mindMap);
    await settle(mindMap);
    (mindMap["rainbowLines"] as RainbowLines).updateRainLinesConfig({
      open: true,
      colorsList: ["red", "blue"],
    });
    await settle(mindMap);
    const stroke = (uid: string) => {
      const node = mindMap.renderer.findNodeByUid(uid)!;
      const parent = node.parent!;
      return parent.lines[parent.children.indexOf(node)]!.getAttribute("stroke");
    };
    expect([stroke("A"), stroke("A1"), stroke("B")]).toEqual(["red", "red", "blue"]);
    expect(mindMap.getData()!.children![0].children![0].data.lineColor).toBeUndefined();
    mindMap.execCommand("BACK");
    await settle(mindMap);
    expect(mindMap.getData()!.children![0].children![0].data.lineColor).toBe("#123456");
  });
});
