// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { MindMap } from "../facade/MindMap";
import { MindMapNode } from "../node/MindMapNode";
import { createEngine, renderEnd, tree } from "../testing/engineFixture";
import { Drag } from "./Drag";

MindMap.usePlugin(Drag);
let engines: MindMap[] = [];
afterEach(() => {
  vi.restoreAllMocks();
  engines.forEach((m) => m.destroy());
  engines = [];
});

const SIBLINGS = 400;

/** A root with one branch "P" holding many leaves "s0" … and a branch "Q" to drag. */
async function open() {
  const leaves = Array.from({ length: SIBLINGS }, (_, i) => `s${i}`);
  const { mindMap } = createEngine(tree(["R", [["P", leaves], "Q"]]), { layout: "logicalStructure" });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

const mouse = (x: number, y: number) =>
  ({ button: 0, clientX: x, clientY: y, preventDefault() {} }) as MouseEvent;

/** Presses on Q and moves the pointer past the start distance to a container point. */
function dragQTo(mm: MindMap, x: number, y: number): Drag {
  const q = mm.renderer.findNodeByUid("Q")!;
  const box = q.getRect();
  mm.emit("node_mousedown", q, mouse(box.left + 5, box.top + 5));
  mm.emit("mousemove", mouse(x, y), mm.event);
  const drag = mm.drag as Drag;
  expect(drag.isDragging).toBe(true);
  return drag;
}

describe("drop check", () => {
  it("drops after a leaf among hundreds, reading each sibling's place a few times", async () => {
    const mm = await open();
    const s = (i: number) => mm.renderer.findNodeByUid(`s${i}`)!.getRect();
    // A leaf well inside the view, so that no edge panning moves the map under the pointer.
    const at = Array.from({ length: SIBLINGS }, (_, i) => i).find((i) => s(i).top > 300)!;
    const x = s(at).left + 4;
    // Leaves stand closer than the minimum gap, so the bottom quarter of a leaf means "after it".
    const y = s(at).bottom - 2;
    const drag = dragQTo(mm, x, y);
    const top = vi.spyOn(MindMapNode.prototype, "top", "get");
    const left = vi.spyOn(MindMapNode.prototype, "left", "get");
    drag.check();
    expect(drag.target.prevNode?.uid).toBe(`s${at}`);
    // Sorting the siblings anew for every candidate reads each place hundreds of times.
    expect(top.mock.calls.length + left.mock.calls.length).toBeLessThan(20 * SIBLINGS);
  });
});
