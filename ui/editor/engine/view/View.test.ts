// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const UIDS = ["root", "a", "b", "c", "b1"];

async function open(opt: Record<string, unknown> = {}) {
  const { mindMap } = createEngine(tree(["root", ["a", ["b", ["b1"]], "c"]]), {
    isLimitMindMapInCanvas: true,
    ...opt,
  });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

/** The drawing's box on screen under the current view (container 1000 × 800). */
function screenBox(mm: MindMap) {
  const nodes = UIDS.map((u) => mm.renderer.findNodeByUid(u)!);
  const { scale, x, y } = mm.view;
  return {
    left: Math.min(...nodes.map((n) => n.left)) * scale + x,
    top: Math.min(...nodes.map((n) => n.top)) * scale + y,
    right: Math.max(...nodes.map((n) => n.left + n.width)) * scale + x,
    bottom: Math.max(...nodes.map((n) => n.top + n.height)) * scale + y,
  };
}

describe("keeping the map in the container", () => {
  it.each([
    ["up and left", -5000, -5000, { left: 0, top: 0 }],
    ["down and right", 5000, 5000, { right: 1000, bottom: 800 }],
  ])("stops a small map at the edges when moved %s", async (_name, dx, dy, edges) => {
    const mm = await open();
    const sent: number[][] = [];
    mm.on("translate", (x: number, y: number) => sent.push([x, y]));
    mm.view.translateXY(dx, dy);
    expect(screenBox(mm)).toMatchObject(edges);
    expect(sent.at(-1)).toEqual([mm.view.x, mm.view.y]);
  });

  it("lets a map larger than the container move but never uncover its edges", async () => {
    const mm = await open();
    mm.view.setScale(4);
    const box = screenBox(mm);
    expect(box.right - box.left).toBeGreaterThan(1000);
    mm.view.translateXY(10000, 0);
    expect(screenBox(mm).left).toBeCloseTo(0);
    mm.view.translateXY(-20000, 0);
    expect(screenBox(mm).right).toBeCloseTo(1000);
    // Within the allowed range a move is taken as it is.
    const x = mm.view.x;
    mm.view.translateXY(30, 0);
    expect(mm.view.x).toBe(x + 30);
  });

  it.each([
    ["the option is off", { isLimitMindMapInCanvas: false }, false],
    ["presentation mode runs", {}, true],
  ])("does not clamp when %s", async (_name, opt, demonstrating) => {
    const mm = await open(opt);
    mm.demonstrating = demonstrating;
    const x = mm.view.x;
    mm.view.translateXY(-5000, 0);
    expect(mm.view.x).toBe(x - 5000);
  });
});

describe("wheel and drag", () => {
  it("pans by 100 px per mouse wheel turn without zooming or scrolling the page", async () => {
    const mm = await open({ isLimitMindMapInCanvas: false });
    const turn = new WheelEvent("wheel", { deltaY: 120, bubbles: true, cancelable: true });
    mm.el.dispatchEvent(turn);
    expect([mm.view.x, mm.view.y, mm.view.scale]).toEqual([0, -100, 1]);
    expect(turn.defaultPrevented).toBe(true);
    // A touchpad pans by its own deltas.
    mm.el.dispatchEvent(new WheelEvent("wheel", { deltaX: -7, deltaY: 5, bubbles: true }));
    expect([mm.view.x, mm.view.y]).toEqual([7, -105]);
  });

  it("zooms by 4 % per touchpad pinch event", async () => {
    const mm = await open({ isLimitMindMapInCanvas: false });
    mm.el.dispatchEvent(new WheelEvent("wheel", { deltaY: -3, ctrlKey: true, bubbles: true }));
    expect(mm.view.scale).toBeCloseTo(1.04);
    mm.el.dispatchEvent(new WheelEvent("wheel", { deltaY: 3, ctrlKey: true, bubbles: true }));
    expect(mm.view.scale).toBeCloseTo(1);
  });

  it.each([
    ["a plain drag pans and drops the selection at its first movement", false, [20, 5], 0],
    ["a drag with Control held does not pan", true, [0, 0], 1],
  ])("%s", async (_n, ctrlKey, moved, selected) => {
    const mm = await open({ isLimitMindMapInCanvas: false });
    mm.renderer.selectOnly(mm.renderer.findNodeByUid("a")!);
    mm.el.dispatchEvent(new MouseEvent("mousedown", { clientX: 10, clientY: 10, ctrlKey, bubbles: true }));
    window.dispatchEvent(new MouseEvent("mousemove", { clientX: 30, clientY: 15, ctrlKey }));
    window.dispatchEvent(new MouseEvent("mouseup", {}));
    expect([mm.view.x, mm.view.y]).toEqual(moved);
    expect(mm.renderer.activeNodeList).toHaveLength(selected);
  });
});

describe("a container that narrows", () => {
  /** Makes the container `width` wide, as a side panel opening beside the map does. */
  const narrowTo = (mm: MindMap, width: number) => {
    mm.el.getBoundingClientRect = () =>
      ({ left: 0, top: 0, width, height: 800, right: width, bottom: 800, x: 0, y: 0 }) as DOMRect;
    mm.resize();
  };

  it.each([
    ["keeps the selected node in view", 0, true],
    ["brings a selected node that was partly out of view wholly into view", 80, true],
    ["leaves a selected node the user had moved out of view where it is", 2000, false],
  ])("%s", async (_name, shift, moves) => {
    const mm = await open({ isLimitMindMapInCanvas: false });
    const c = mm.renderer.findNodeByUid("c")!;
    // c stands 50 px inside the right edge of the 1000 px container (or past it by the shift).
    mm.view.translateXY(1000 - 50 - c.getRect().right + shift, 0);
    mm.renderer.addNodeToActiveList(c);
    const x = mm.view.x;
    narrowTo(mm, 700);
    await settle(mm);
    // Whole: its fold button and selection frame, drawn past its box, inside too.
    const past = (mm.opt.expandBtnSize + mm.opt.hoverRectPadding) * mm.view.scale;
    if (moves) expect(mm.renderer.findNodeByUid("c")!.getRect().right).toBe(700 - past);
    else expect(mm.view.x).toBe(x);
  });
});
