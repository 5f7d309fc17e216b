// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, tree, settle } from "../testing/engineFixture";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open() {
  const { mindMap } = createEngine(tree(["R", ["A", "B", "C"]]), { layout: "mindMap" });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

function fire(mm: MindMap, uid: string, type: string, init: MouseEventInit = {}) {
  const target = mm.renderer.findNodeByUid(uid)!.group!.node.firstElementChild!;
  const e = new MouseEvent(type, { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(e);
  return e;
}
const click = (mm: MindMap, uid: string, init: MouseEventInit = {}) => {
  fire(mm, uid, "mousedown", init);
  fire(mm, uid, "mouseup", init);
  fire(mm, uid, "click", init);
};
const selected = (mm: MindMap) => mm.renderer.activeNodeList.map((n) => n.uid).sort();

describe("node pointer handlers", () => {
  it("a click selects the node alone; Control-click toggles it in the selection", async () => {
    const mm = await open();
    const announced: string[][] = [];
    mm.on("node_active", (_n: unknown, list: Array<{ uid: string }>) =>
      announced.push(list.map((n) => n.uid)),
    );
    click(mm, "A");
    click(mm, "B", { ctrlKey: true });
    expect(selected(mm)).toEqual(["A", "B"]);
    click(mm, "A", { ctrlKey: true });
    expect(selected(mm)).toEqual(["B"]);
    click(mm, "C");
    expect(selected(mm)).toEqual(["C"]);
    click(mm, "C");
    await settle(mm);
    expect(announced.at(-1)).toEqual(["C"]);
  });

  it("a leave is announced only after an enter, and no enter while the node is dragged", async () => {
    const mm = await open();
    const seen: string[] = [];
    mm.on("node_mouseenter", (n: { uid: string }) => seen.push(`enter ${n.uid}`));
    mm.on("node_mouseleave", (n: { uid: string }) => seen.push(`leave ${n.uid}`));
    const a = mm.renderer.findNodeByUid("A")!;
    a.isDrag = true;
    fire(mm, "A", "mouseover");
    fire(mm, "A", "mouseout");
    a.isDrag = false;
    fire(mm, "A", "mouseover");
    fire(mm, "A", "mouseout");
    fire(mm, "A", "mouseout");
    expect(seen).toEqual(["enter A", "leave A"]);
  });

  it("presses on non-root nodes do not reach the canvas; the root's left press does (it pans)", async () => {
    const mm = await open();
    let canvas = 0;
    mm.on("mousedown", () => canvas++);
    fire(mm, "A", "mousedown", { button: 0 });
    fire(mm, "A", "mousedown", { button: 1 });
    fire(mm, "R", "mousedown", { button: 0 });
    fire(mm, "R", "mousedown", { button: 2 });
    expect(canvas).toBe(2);
  });

  it("right-clicking one of several selected nodes leaves it selected alone and opens the menu", async () => {
    const mm = await open();
    let menu = "";
    mm.on("node_contextmenu", (_e: unknown, n: { uid: string }) => (menu = n.uid));
    click(mm, "A");
    click(mm, "B", { ctrlKey: true });
    const e = fire(mm, "B", "contextmenu", { button: 2 });
    expect(e.defaultPrevented).toBe(true);
    expect(selected(mm)).toEqual(["B"]);
    expect(menu).toBe("B");
  });

  it("double click opens the editor, not with Control, not in read-only mode", async () => {
    const mm = await open();
    fire(mm, "A", "dblclick", { ctrlKey: true });
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    mm.setMode("readonly");
    fire(mm, "A", "dblclick");
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    mm.setMode("edit");
    fire(mm, "A", "dblclick");
    await settle(mm);
    expect(mm.textEdit.getCurrentEditNode()?.uid).toBe("A");
  });
});
