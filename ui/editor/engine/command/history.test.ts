// @vitest-environment jsdom
// Undo steps as shared frozen trees: each step must read exactly as a whole copy of the tree would,
// share what did not change, and stay as stored whatever happens to the live tree.
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";
import type { MindMap } from "../facade/MindMap";
import { ENGINE_VERSION } from "../utils/constants";
import { copyRenderTree, transformTreeDataToObject, walk } from "../utils/tree";
import type { NodeRecord, RootRecord } from "../utils/types";
import { isSameObject } from "../utils/values";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

/** R: A (icons, a summary; A1, A2), B (B1), the numbered node 9, C. */
function fixture(): NodeRecord {
  const root = tree(["R", [["A", ["A1", "A2"]], ["B", ["B1"]], "9", "C"]]);
  Object.assign(root.children![0].data, { icon: ["priority_1"], generalization: [{ text: "S", uid: "S" }] });
  return root;
}

async function open(): Promise<MindMap> {
  const { mindMap } = createEngine(fixture(), { addHistoryTime: 0 });
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

const node = (mm: MindMap, uid: string) => mm.renderer.findNodeByUid(uid)!;
const rec = (mm: MindMap, uid: string) => node(mm, uid).nodeData;
const step = (mm: MindMap) => mm.command.history[mm.command.activeHistoryIndex];

/** The text a whole copy of the live tree makes, as every step was stored before. */
function wholeCopyText(mm: MindMap): string {
  const copy = copyRenderTree(mm.renderer.renderTree!, true) as RootRecord;
  copy.engineVersion = ENGINE_VERSION;
  return JSON.stringify(JSON.parse(JSON.stringify(copy)));
}

function byUid(root: NodeRecord): Map<string, NodeRecord> {
  const out = new Map<string, NodeRecord>();
  walk(root, null, (n) => void out.set(String(n.data.uid), n), null);
  return out;
}

describe("undo steps", () => {
  it.each<[string, (mm: MindMap) => void, string[]]>([
    [
      "a node's text",
      (mm) => mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "새 글"),
      ["A2", "B", "9", "C"],
    ],
    [
      "an icon changed in place in the live list",
      (mm) => void ((rec(mm, "A").data.icon as string[])[0] = "star"),
      ["A1", "B"],
    ],
    [
      "a summary entry",
      (mm) => mm.execCommand("SET_NODE_DATA", node(mm, "A"), { generalization: [{ text: "S2", uid: "S" }] }),
      ["A1", "A2", "B", "C"],
    ],
    ["a child added", (mm) => mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "B")]), ["A", "B1", "C"]],
    ["a node deleted", (mm) => mm.execCommand("REMOVE_NODE", [node(mm, "A2")]), ["A1", "B", "C"]],
    [
      "a node moved",
      (mm) => mm.execCommand("MOVE_NODE_TO", [node(mm, "B1")], node(mm, "C")),
      ["A", "B1", "9"],
    ],
  ])("after %s, read as a whole copy and share the unchanged branches", async (_what, edit, shared) => {
    const mm = await open();
    // A selected node and summary are stored unselected.
    mm.renderer.activeMultiNode([node(mm, "A")]);
    (rec(mm, "A").data.generalization as Array<{ isActive?: boolean }>)[0].isActive = true;
    const before = step(mm);
    edit(mm);
    mm.command.addHistory();
    await settle(mm);
    const after = step(mm);
    expect(after).not.toBe(before);
    expect(JSON.stringify(after)).toBe(wholeCopyText(mm));
    const [was, now] = [byUid(before), byUid(after)];
    for (const uid of shared) expect(now.get(uid), uid).toBe(was.get(uid));
  });

  it("come back exactly on undo and redo, and no edit of the live tree reaches a stored one", async () => {
    const mm = await open();
    const texts = [JSON.stringify(step(mm))];
    mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "하나");
    await settle(mm);
    texts.push(JSON.stringify(step(mm)));
    mm.execCommand("REMOVE_NODE", [node(mm, "B")]);
    await settle(mm);
    texts.push(JSON.stringify(step(mm)));

    for (const [cmd, at] of [
      ["BACK", 1],
      ["BACK", 0],
      ["FORWARD", 1],
      ["FORWARD", 2],
      ["BACK", 1],
    ] as const) {
      mm.execCommand(cmd);
      await settle(mm);
      expect(mm.command.activeHistoryIndex).toBe(at);
      expect(wholeCopyText(mm)).toBe(texts[at]);
    }
    // The tree undo handed back is the live one now: change it in place and through a command.
    const restored = step(mm);
    (rec(mm, "A").data.icon as string[])[0] = "star";
    rec(mm, "B1").data.text = "바뀜";
    mm.execCommand("REMOVE_NODE", [node(mm, "A")]);
    await settle(mm);
    expect(mm.command.history.slice(0, 2).map((s) => JSON.stringify(s))).toEqual(texts.slice(0, 2));
    // The first step after an undo shares with the step undone to, though its branches moved up.
    expect(byUid(step(mm)).get("9")).toBe(byUid(restored).get("9"));
    // What data_change listeners receive cannot be written into.
    expect(() => ((step(mm).children![0].data as { text: string }).text = "x")).toThrow(TypeError);
  });

  // Keys pressed at once after a map opened (or an outside change came in), within the grouping window.
  it.each<[string, (mm: MindMap, root: NodeRecord) => void]>([
    ["opened", (mm, root) => mm.setData(root)],
    ["taken in", (mm, root) => mm.updateData(root)],
  ])("keep an edit made at once after a tree was %s undoable on its own", async (_how, put) => {
    const { mindMap: mm } = createEngine(fixture());
    engines.push(mm);
    await renderEnd(mm);
    await settle(mm);
    const root = fixture();
    root.children![3].data.text = "바깥";
    put(mm, root);
    // Drawn, and the put tree's step still waiting for its window to pass.
    await renderEnd(mm);
    expect(mm.command.hasPendingHistory).toBe(true);
    mm.execCommand("REMOVE_NODE", [node(mm, "B")]);
    await settle(mm);
    expect(mm.renderer.renderTree!.children!.map((c) => c.data.text)).toEqual(["A", "9", "바깥"]);
    mm.execCommand("BACK");
    await settle(mm);
    expect(mm.renderer.renderTree!.children!.map((c) => c.data.text)).toEqual(["A", "B", "9", "바깥"]);
  });

  it("take an opened tree's step only once two frames have shown its drawing", async () => {
    const mm = await open();
    const frames: Array<() => void> = [];
    vi.stubGlobal("requestAnimationFrame", (f: () => void) => frames.push(f));
    try {
      const root = fixture();
      root.children![3].data.text = "바깥";
      mm.setData(root);
      await renderEnd(mm);
      await new Promise((r) => setTimeout(r, 50));
      expect(mm.command.history).toHaveLength(0);
      for (let i = 0; i < 2; i++) for (const f of frames.splice(0)) f();
      await settle(mm);
      expect(mm.command.history).toHaveLength(1);
      expect(JSON.stringify(step(mm))).toBe(wholeCopyText(mm));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("take an edit's step once two frames have shown it, or at once for an undo", async () => {
    const mm = await open();
    const frames: Array<() => void> = [];
    vi.stubGlobal("requestAnimationFrame", (f: () => void) => frames.push(f));
    try {
      const steps = mm.command.history.length;
      mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "첫째");
      // Past the step's own wait (none here), with no frame.
      await new Promise((r) => setTimeout(r, 50));
      expect(mm.command.history).toHaveLength(steps);
      for (let i = 0; i < 2; i++) for (const f of frames.splice(0)) f();
      await settle(mm);
      expect(mm.command.history).toHaveLength(steps + 1);
      expect(JSON.stringify(step(mm))).toBe(wholeCopyText(mm));

      // No frame comes: the undo still takes back the edit, not the one before it.
      mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "둘째");
      mm.execCommand("BACK");
      await settle(mm);
      expect(node(mm, "A1").getData("text")).toBe("첫째");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each<[string, (mm: MindMap) => void | Promise<void>]>([
    [
      "a burst that ends where it began",
      (mm) => {
        mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "잠시");
        mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "A1");
      },
    ],
    ["a node selected", (mm) => void (rec(mm, "B").data.isActive = true)],
    [
      "a summary selected",
      (mm) => void ((rec(mm, "A").data.generalization as Array<{ isActive?: boolean }>)[0].isActive = true),
    ],
    ["the same tree handed in again", (mm) => mm.updateData(fixture())],
  ])("make no step for %s", async (_what, change) => {
    const mm = await open();
    const steps = mm.command.history.length;
    let announced = 0;
    mm.on("data_change", () => announced++);
    await change(mm);
    mm.command.addHistory();
    await settle(mm);
    expect(mm.command.history.length).toBe(steps);
    expect(announced).toBe(0);
  });
});

type Detail = { action: string; data: unknown; oldData?: unknown };

/** The change list as it was computed from two stored texts. */
function referenceDetail(before: RootRecord, after: RootRecord): Detail[] {
  const oldMap = transformTreeDataToObject(JSON.parse(JSON.stringify(before)) as NodeRecord);
  const newMap = transformTreeDataToObject(JSON.parse(JSON.stringify(after)) as NodeRecord);
  const list: Detail[] = [];
  for (const uid of Object.keys(newMap)) {
    if (!oldMap[uid]) list.push({ action: "create", data: newMap[uid] });
    else if (!isSameObject(oldMap[uid], newMap[uid]))
      list.push({ action: "update", oldData: oldMap[uid], data: newMap[uid] });
  }
  for (const uid of Object.keys(oldMap)) if (!newMap[uid]) list.push({ action: "delete", data: oldMap[uid] });
  return list;
}

describe("data_change_detail", () => {
  it.each<[string, (mm: MindMap) => void]>([
    ["a text change", (mm) => mm.execCommand("SET_NODE_TEXT", node(mm, "A1"), "새 글")],
    ["a child added", (mm) => mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "9")])],
    ["a branch deleted", (mm) => mm.execCommand("REMOVE_NODE", [node(mm, "A")])],
    ["a node moved", (mm) => mm.execCommand("MOVE_NODE_TO", [node(mm, "A")], node(mm, "C"))],
    ["a tree replaced", (mm) => mm.updateData(tree(["R", [["A", ["A2", "7"]], "X"]]))],
    ["an undo of two steps", (mm) => mm.execCommand("BACK", 2)],
  ])("lists what it listed before for %s", async (_what, edit) => {
    const mm = await open();
    for (const [uid, text] of [
      ["B1", "먼저"],
      ["C", "다음"],
    ]) {
      mm.execCommand("SET_NODE_TEXT", node(mm, uid), text);
      await settle(mm);
    }
    const lists: Detail[][] = [];
    mm.on("data_change_detail", (list: Detail[]) => lists.push(list));
    const before = step(mm);
    edit(mm);
    await settle(mm);
    expect(lists).toHaveLength(1);
    expect(lists[0].length).toBeGreaterThan(0);
    expect(lists[0]).toEqual(referenceDetail(before, step(mm)));
  });
});
