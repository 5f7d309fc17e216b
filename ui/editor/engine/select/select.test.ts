// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";
import { KeyboardNavigation, pickNeighbour, type Dir } from "./KeyboardNavigation";
import { Select } from "./Select";

MindMap.usePlugin(Select).usePlugin(KeyboardNavigation);

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const box = (left: number, top: number, w = 40, h = 20) => ({ left, top, right: left + w, bottom: top + h });

describe("arrow-key neighbour", () => {
  const ref = box(100, 100);
  it.each<[string, Dir, ReturnType<typeof box>[], number]>([
    // A child level with the node to the right wins over a closer sibling below it.
    ["overlap beats a closer cone candidate", "Right", [box(100, 125), box(260, 105)], 1],
    ["nearest among overlapping", "Right", [box(300, 100), box(180, 110)], 1],
    ["cone when nothing overlaps", "Up", [box(130, 40), box(400, 0)], 0],
    ["beyond when cone and overlap fail", "Left", [box(40, 300)], 0],
    ["nothing above the topmost node", "Up", [box(100, 200), box(300, 150)], -1],
    ["equal distance keeps breadth-first order", "Down", [box(60, 160), box(140, 160)], 0],
  ])("%s", (_name, dir, candidates, expected) => {
    expect(pickNeighbour(dir, ref, candidates)).toBe(expected);
  });
});

async function open() {
  const { mindMap } = createEngine(tree(["R", [["A", ["A1", "A2"]], "B", "C"]]), {
    layout: "logicalStructure",
    enableShortcutOnlyWhenMouseInSvg: false,
  });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

const selected = (mm: MindMap) => mm.renderer.activeNodeList.map((n) => n.uid).sort();

describe("keyboard navigation", () => {
  it("selects the root first, then moves by arrows", async () => {
    const mm = await open();
    const nav = mm["keyboardNavigation"] as KeyboardNavigation;
    nav.onKeyup("Right");
    await settle(mm);
    expect(selected(mm)).toEqual(["R"]);
    nav.onKeyup("Right");
    await settle(mm);
    expect(selected(mm)).toHaveLength(1);
    expect(["A", "B", "C"]).toContain(selected(mm)[0]);
    mm.execCommand("GO_TARGET_NODE", "A");
    await settle(mm);
    nav.onKeyup("Right");
    await settle(mm);
    expect(["A1", "A2"]).toContain(selected(mm)[0]);
    nav.onKeyup("Left");
    await settle(mm);
    expect(selected(mm)).toEqual(["A"]);
  });
});

describe("rectangle selection", () => {
  const mouse = (type: string, x: number, y: number, button = 2, target: EventTarget = window) =>
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, button }));

  /** Drags a rectangle from above A1 into A2, letting the check's timer run first when asked. */
  async function dragOverA1AndA2(waitForCheck: boolean) {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "C");
    await settle(mm);
    const a1 = mm.renderer.findNodeByUid("A1")!.getRect();
    const a2 = mm.renderer.findNodeByUid("A2")!.getRect();
    mouse("mousedown", a1.left - 5, a1.top - 5, 2, mm.el);
    mouse("mousemove", a2.left + 5, a2.bottom - 2);
    if (waitForCheck) await settle(mm);
    mouse("mouseup", a2.left + 5, a2.bottom - 2);
    return mm;
  }

  it("selects exactly the nodes the rectangle touches and keeps others out", async () => {
    const mm = await dragOverA1AndA2(true);
    expect(selected(mm)).toEqual(["A1", "A2"]);
    expect((mm["select"] as Select).hasSelectRange()).toBe(true);
    await settle(mm);
    expect((mm["select"] as Select).hasSelectRange()).toBe(false);
  });

  it("a quick drag released before the check's timer still selects what it covered", async () => {
    const mm = await dragOverA1AndA2(false);
    expect(selected(mm)).toEqual(["A1", "A2"]);
  });

  it("a drag of 8 pixels selects nothing and keeps the selection", async () => {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "C");
    await settle(mm);
    const a1 = mm.renderer.findNodeByUid("A1")!.getRect();
    mouse("mousedown", a1.left + 2, a1.top + 2, 2, mm.el);
    mouse("mousemove", a1.left + 10, a1.top + 10);
    await settle(mm);
    mouse("mouseup", a1.left + 10, a1.top + 10);
    expect(selected(mm)).toEqual(["C"]);
  });

  it("holding the pointer at the right edge moves the view and the rectangle's start with it", async () => {
    const mm = await open();
    mouse("mousedown", 500, 300, 2, mm.el);
    const x0 = mm.view.x;
    // The pan repeats for as long as the pointer stays at the edge: its steps are counted on fake timers.
    vi.useFakeTimers();
    try {
      mouse("mousemove", mm.width - 5, 300);
      vi.advanceTimersByTime(40);
    } finally {
      vi.useRealTimers();
    }
    mouse("mouseup", mm.width - 5, 300);
    const moved = x0 - mm.view.x;
    expect(moved).toBeGreaterThanOrEqual(9);
    expect(moved % 3).toBe(0);
    expect((mm["select"] as Select).mouseDownX).toBe(500 - moved);
  });
});
