// @vitest-environment jsdom
// Relation lines around the moments the tree is replaced: a node drag that the replacement cancels,
// and a line being made when another map is loaded.
import { afterEach, describe, expect, it } from "vitest";
import { Drag } from "../drag/Drag";
import { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";
import { AssociativeLine } from "./AssociativeLine";

MindMap.usePlugin(Drag).usePlugin(AssociativeLine);

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open() {
  const data = tree(["R", ["A", "B"]]);
  data.children![0].data.associativeLineTargets = ["B"];
  const { mindMap } = createEngine(data, { layout: "logicalStructure" });
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

const mouse = (x: number, y: number) => new MouseEvent("mousemove", { clientX: x, clientY: y, button: 0 });
const node = (m: MindMap, uid: string) => m.renderer.findNodeByUid(uid) as MindMapNode;
const linesShown = (m: MindMap) => m.associativeLineDraw.node.style.display !== "none";

/** Presses node A and moves the pointer far enough to start dragging it. */
function startDragging(m: MindMap) {
  const a = node(m, "A");
  m.emit("node_mousedown", a, mouse(a.left + 5, a.top + 5));
  m.emit("mousemove", mouse(a.left + 60, a.top + 60), m.event);
  expect(linesShown(m)).toBe(false);
}

describe("relation lines when the tree is replaced", () => {
  it.each([
    ["a map loaded", (m: MindMap) => m.setData(tree(["R2", ["C"]]))],
    ["an outside change", (m: MindMap) => m.updateData(tree(["R", ["A", "B", "C"]]))],
  ])("a node drag cancelled by %s shows the relation lines again", async (_name, replace) => {
    const m = await open();
    startDragging(m);
    replace(m);
    expect(linesShown(m)).toBe(true);
  });

  it.each([
    ["a map loaded", (m: MindMap) => m.setData(tree(["R", ["A", "B"]]))],
    ["an outside change", (m: MindMap) => m.updateData(tree(["R", ["A", "B"]]))],
  ])("a line being made is given up when %s; the next one is made in the new tree", async (_n, replace) => {
    const m = await open();
    const line = m["associativeLine"] as AssociativeLine;
    line.createLine(node(m, "B"));
    replace(m);
    await settle(m);
    expect(line.isCreatingLine).toBe(false);
    // The first click in the new tree selects; only a line started there is completed.
    line.createLine(node(m, "B"));
    m.emit("node_click", node(m, "A"), new MouseEvent("click"));
    await settle(m);
    expect(m.getData()!.children![1].data.associativeLineTargets).toEqual(["A"]);
  });
});
