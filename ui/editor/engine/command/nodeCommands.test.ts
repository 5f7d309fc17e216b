// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd, settle, tree, type Shape } from "../testing/engineFixture";
import type { ArglessCommandName } from "../facade/commands";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import type { NodeRecord } from "../utils/types";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const KO = {
  defaultInsertSecondLevelNodeText: "새 가지",
  defaultInsertBelowSecondLevelNodeText: "새 주제",
  defaultGeneralizationText: "요약",
};

async function open(shape: Shape, opt = {}) {
  const { mindMap } = createEngine(tree(shape), { layout: "mindMap", ...KO, ...opt });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

function shapeOf(rec: NodeRecord): Shape {
  const kids = rec.children ?? [];
  return kids.length ? [String(rec.data.text), kids.map(shapeOf)] : String(rec.data.text);
}
const shape = (mm: MindMap) => shapeOf(mm.renderer.renderTree!);
const node = (mm: MindMap, uid: string) => mm.renderer.findNodeByUid(uid)!;
const selected = (mm: MindMap) => mm.renderer.activeNodeList.map((n) => n.nodeData.data.text);
function select(mm: MindMap, ...uids: string[]) {
  mm.execCommand("CLEAR_ACTIVE_NODE");
  mm.renderer.activeMultiNode(uids.map((u) => node(mm, u)));
}

const MAP: Shape = ["R", [["A", ["A1", "A2", "A3"]], "B", "C"]];

describe("insert commands", () => {
  it.each([
    [
      "Enter on a first-level node",
      "A",
      "INSERT_NODE",
      ["R", [["A", ["A1", "A2", "A3"]], "새 가지", "B", "C"]],
    ],
    ["Enter on a deeper node", "A2", "INSERT_NODE", ["R", [["A", ["A1", "A2", "새 주제", "A3"]], "B", "C"]]],
    ["Tab on the root", "R", "INSERT_CHILD_NODE", ["R", [["A", ["A1", "A2", "A3"]], "B", "C", "새 가지"]]],
    [
      "Tab on a first-level node",
      "B",
      "INSERT_CHILD_NODE",
      ["R", [["A", ["A1", "A2", "A3"]], ["B", ["새 주제"]], "C"]],
    ],
    ["Enter on the root", "R", "INSERT_NODE", MAP],
    ["a new parent", "A1", "INSERT_PARENT_NODE", ["R", [["A", [["새 주제", ["A1"]], "A2", "A3"]], "B", "C"]]],
    ["a new parent of the root", "R", "INSERT_PARENT_NODE", MAP],
  ])("%s", async (_name, uid, command, expected) => {
    const mm = await open(MAP);
    const opened: MindMapNode[] = [];
    mm.on("node_dblclick", (n: MindMapNode, _e: unknown, inserting?: boolean) => inserting && opened.push(n));
    select(mm, uid);
    mm.execCommand(command as ArglessCommandName);
    await settle(mm);
    expect(shape(mm)).toEqual(expected);
    if (expected !== MAP) {
      // One target: the new node opens its editor and ends up the only selected node.
      expect(opened).toHaveLength(1);
      expect(["새 가지", "새 주제"]).toContain(opened[0].nodeData.data.text);
      expect(mm.renderer.activeNodeList.map((n) => n.uid)).toEqual([opened[0].uid]);
    } else expect(opened).toHaveLength(0);
  });

  it("with three targets selects the three new nodes, opens no editor, drops the old selection", async () => {
    const mm = await open(MAP);
    let opened = 0;
    mm.on("node_dblclick", () => opened++);
    select(mm, "A1", "A2", "A3");
    mm.execCommand("INSERT_NODE");
    await settle(mm);
    expect(shape(mm)).toEqual(["R", [["A", ["A1", "새 주제", "A2", "새 주제", "A3", "새 주제"]], "B", "C"]]);
    expect(selected(mm)).toEqual(["새 주제", "새 주제", "새 주제"]);
    expect(opened).toBe(0);
    // Nothing of the insertion is left in the map's data.
    expect(JSON.stringify(mm.getData())).not.toContain("inserting");
  });

  it("expands a collapsed node when a child is inserted", async () => {
    const m = tree(MAP);
    m.children![0].data.expand = false;
    const { mindMap: mm } = createEngine(m, { layout: "mindMap", ...KO });
    engines.push(mm);
    await renderEnd(mm);
    mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "A")]);
    await settle(mm);
    expect(mm.renderer.renderTree!.children![0].data.expand).toBe(true);
    expect(node(mm, "A").children.map((n) => n.nodeData.data.text)).toEqual(["A1", "A2", "A3", "새 주제"]);
  });

  it("gives every copy of multi-target inserts its own uid", async () => {
    const mm = await open(MAP);
    const records: NodeRecord[] = [{ data: { text: "x", uid: "x" }, children: [{ data: { text: "y" } }] }];
    mm.execCommand("INSERT_MULTI_CHILD_NODE", [node(mm, "B"), node(mm, "C")], records);
    const plain: NodeRecord[] = [{ data: { text: "z" }, children: [{ data: { text: "w" } }] }];
    mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "A1"), node(mm, "A2")], {}, plain);
    await settle(mm);
    const uids: string[] = [];
    const visit = (r: NodeRecord) => {
      uids.push(String(r.data.uid));
      r.children?.forEach(visit);
    };
    visit(mm.renderer.renderTree!);
    expect(new Set(uids).size).toBe(uids.length);
    // The first target keeps the caller's uid; records are copied, not shared.
    expect(uids.filter((u) => u === "x")).toHaveLength(1);
    expect(records[0].data).toEqual({ text: "x", uid: "x" });
    expect(shape(mm)).toEqual([
      "R",
      [
        ["A", [["A1", [["새 주제", [["z", ["w"]]]]]], ["A2", [["새 주제", [["z", ["w"]]]]]], "A3"]],
        ["B", [["x", ["y"]]]],
        ["C", [["x", ["y"]]]],
      ],
    ]);
  });
});

describe("remove commands", () => {
  it.each([
    ["the last of three siblings selects the middle one", ["A3"], ["A2"]],
    ["the first of three selects the next one", ["A1"], ["A2"]],
    ["an only child selects its parent", ["X"], ["B"]],
    ["two nodes select nothing", ["A1", "A2"], []],
  ])("deleting %s", async (_name, uids, after) => {
    const mm = await open([
      "R",
      [
        ["A", ["A1", "A2", "A3"]],
        ["B", ["X"]],
      ],
    ]);
    select(mm, ...uids);
    mm.execCommand("REMOVE_NODE");
    await settle(mm);
    expect(selected(mm)).toEqual(after);
    for (const u of uids) expect(mm.renderer.findNodeByUid(u)).toBeNull();
  });

  it("with the root selected keeps the root and drops every branch", async () => {
    const mm = await open(MAP);
    select(mm, "R");
    mm.execCommand("REMOVE_NODE");
    await settle(mm);
    expect(shape(mm)).toBe("R");
    expect(selected(mm)).toEqual([]);
  });

  it("removing only the node puts its children in its place, in order", async () => {
    const mm = await open(["R", [["A", ["B", "C"]], "D"]]);
    mm.execCommand("REMOVE_CURRENT_NODE", [node(mm, "A")]);
    await settle(mm);
    expect(shape(mm)).toEqual(["R", ["B", "C", "D"]]);
  });

  it("deleting a summary node empties its owner's summary list", async () => {
    const m = tree(MAP);
    m.children![0].data.generalization = { text: "S", uid: "S" };
    const { mindMap: mm } = createEngine(m, { layout: "mindMap" });
    engines.push(mm);
    await renderEnd(mm);
    mm.execCommand("REMOVE_NODE", [node(mm, "S")]);
    await settle(mm);
    expect(mm.renderer.renderTree!.children![0].data.generalization).toBeNull();
    expect(shape(mm)).toEqual(MAP);
  });
});

describe("move commands", () => {
  it.each([
    ["UP_NODE", ["A2"], ["R", [["A", ["A2", "A1", "A3"]], "B", "C"]]],
    ["UP_NODE", ["A1"], MAP],
    ["DOWN_NODE", ["A3"], MAP],
    ["DOWN_NODE", ["B"], ["R", [["A", ["A1", "A2", "A3"]], "C", "B"]]],
    ["MOVE_UP_ONE_LEVEL", ["A2"], ["R", [["A", ["A1", "A3"]], "A2", "B", "C"]]],
    ["MOVE_UP_ONE_LEVEL", ["B"], MAP],
    ["UP_NODE", ["R"], MAP],
  ])("%s on %j", async (command, [uid], expected) => {
    const mm = await open(MAP);
    mm.execCommand(command as "UP_NODE" | "DOWN_NODE" | "MOVE_UP_ONE_LEVEL", node(mm, uid));
    await settle(mm);
    expect(shape(mm)).toEqual(expected);
  });

  it.each([
    ["INSERT_AFTER", ["R", [["A", ["A2"]], "B", "A1", "A3", "C"]]],
    ["INSERT_BEFORE", ["R", [["A", ["A2"]], "A1", "A3", "B", "C"]]],
    ["MOVE_NODE_TO", ["R", [["A", ["A2"]], ["B", ["A1", "A3"]], "C"]]],
  ])("%s keeps the moved nodes in order", async (command, expected) => {
    const mm = await open(MAP);
    mm.execCommand(
      command as "INSERT_AFTER" | "INSERT_BEFORE" | "MOVE_NODE_TO",
      [node(mm, "A1"), node(mm, "A3"), node(mm, "R")],
      node(mm, "B"),
    );
    await settle(mm);
    expect(shape(mm)).toEqual(expected);
  });
});

describe("summaries", () => {
  it("spans the selected siblings once, and not twice", async () => {
    const mm = await open(["R", [["P", ["c0", "c1", "c2", "c3"]]]]);
    select(mm, "c1", "c3");
    mm.execCommand("ADD_GENERALIZATION");
    await settle(mm);
    const list = () =>
      mm.renderer.renderTree!.children![0].data.generalization as Array<Record<string, unknown>>;
    expect(list()).toHaveLength(1);
    expect(list()[0]).toMatchObject({ text: "요약", range: [1, 3], richText: false });
    select(mm, "c1", "c3");
    mm.execCommand("ADD_GENERALIZATION");
    await settle(mm);
    expect(list()).toHaveLength(1);
  });

  it("a single node gets a summary without range, and only one", async () => {
    const mm = await open(MAP);
    select(mm, "B");
    mm.execCommand("ADD_GENERALIZATION", null, false);
    await settle(mm);
    select(mm, "B");
    mm.execCommand("ADD_GENERALIZATION", null, false);
    await settle(mm);
    expect(mm.renderer.renderTree!.children![1].data.generalization).toMatchObject([
      { range: null, text: "요약" },
    ]);
  });
});

describe("data commands", () => {
  it("SET_NODE_SHAPE accepts only the nine shapes", async () => {
    const mm = await open(MAP);
    mm.execCommand("SET_NODE_SHAPE", node(mm, "B"), "star");
    expect(node(mm, "B").nodeData.data.shape).toBeUndefined();
    mm.execCommand("SET_NODE_SHAPE", node(mm, "B"), "diamond");
    expect(node(mm, "B").nodeData.data.shape).toBe("diamond");
  });

  it.each([
    [1, { R: true, A: false }],
    [2, { R: true, A: true }],
  ])("UNEXPAND_TO_LEVEL %i", async (level, expand) => {
    const mm = await open(["R", [["A", [["A1", ["x"]]]], "B"]]);
    mm.execCommand("UNEXPAND_TO_LEVEL", level);
    await settle(mm);
    expect(node(mm, "R").nodeData.data.expand).toBe(expand.R);
    expect(mm.renderer.renderTree!.children![0].data.expand).toBe(expand.A);
    expect(mm.renderer.findNodeByUid("A1") !== null).toBe(level === 2);
  });

  it("UNEXPAND_ALL then EXPAND_ALL", async () => {
    const mm = await open(["R", [["A", [["A1", ["x"]]]], "B"]]);
    mm.execCommand("UNEXPAND_ALL", false);
    await settle(mm);
    expect(mm.renderer.findNodeByUid("A1")).toBeNull();
    expect(mm.renderer.renderTree!.data.expand).toBe(true);
    mm.execCommand("EXPAND_ALL");
    await settle(mm);
    expect(mm.renderer.findNodeByUid("x")).not.toBeNull();
  });

  it("removing custom styles keeps content, state and run-time keys", async () => {
    const mm = await open(MAP);
    const n = node(mm, "B");
    Object.assign(n.nodeData.data, {
      fillColor: "#f00",
      fontSize: 30,
      note: "n",
      _tmp: 1,
      hyperlink: "https://x",
    });
    mm.execCommand("REMOVE_CUSTOM_STYLES", n);
    expect(n.nodeData.data).toMatchObject({
      text: "B",
      uid: "B",
      note: "n",
      _tmp: 1,
      hyperlink: "https://x",
    });
    expect(n.nodeData.data.fillColor).toBeUndefined();
    expect(n.nodeData.data.fontSize).toBeUndefined();
  });

  it("removing a custom line colour redraws the line into the node", async () => {
    const mm = await open(MAP);
    mm.execCommand("SET_NODE_STYLE", node(mm, "B"), "lineColor", "#ff0000");
    await settle(mm);
    const strokes = () => mm.renderer.root!.lines.map((l) => l!.getAttribute("stroke"));
    expect(strokes()).toContain("#ff0000");
    mm.execCommand("REMOVE_CUSTOM_STYLES", node(mm, "B"));
    await settle(mm);
    expect(strokes()).not.toContain("#ff0000");
  });

  it("SET_NODE_IMAGE without a picture clears it", async () => {
    const mm = await open(MAP);
    mm.execCommand("SET_NODE_IMAGE", node(mm, "B"));
    expect(node(mm, "B").nodeData.data).toMatchObject({
      image: "",
      imageTitle: "",
      imageSize: { width: 0, height: 0, custom: false },
    });
  });
});

describe("history", () => {
  it("three style commands in one handler make one undo step", async () => {
    const mm = await open(MAP);
    await settle(mm);
    const steps = mm.command.history.length;
    for (const c of ["#111", "#222", "#333"]) mm.execCommand("SET_NODE_STYLE", node(mm, "B"), "color", c);
    await settle(mm);
    expect(mm.command.history.length).toBe(steps + 1);
    mm.execCommand("BACK");
    await settle(mm);
    expect(node(mm, "B").nodeData.data.color).toBeUndefined();
  });

  it("undo inside the throttle window first records the pending change, so redo brings it back", async () => {
    const mm = await open(MAP);
    await settle(mm);
    mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "B")]);
    await settle(mm);
    mm.execCommand("INSERT_CHILD_NODE", false, [node(mm, "C")]);
    mm.execCommand("BACK"); // within 100 ms of the second insert
    await settle(mm);
    expect(shape(mm)).toEqual(["R", [["A", ["A1", "A2", "A3"]], ["B", ["새 주제"]], "C"]]);
    mm.execCommand("FORWARD");
    await settle(mm);
    expect(shape(mm)).toEqual([
      "R",
      [
        ["A", ["A1", "A2", "A3"]],
        ["B", ["새 주제"]],
        ["C", ["새 주제"]],
      ],
    ]);
  });

  it("a change after undo ends the redo path; data_change follows each step", async () => {
    const mm = await open(MAP);
    await settle(mm);
    const changes: unknown[] = [];
    mm.on("data_change", (d: unknown) => changes.push(d));
    mm.execCommand("REMOVE_NODE", [node(mm, "C")]);
    await settle(mm);
    mm.execCommand("BACK");
    await settle(mm);
    mm.execCommand("REMOVE_NODE", [node(mm, "B")]);
    await settle(mm);
    mm.execCommand("FORWARD");
    await settle(mm);
    expect(shape(mm)).toEqual(["R", [["A", ["A1", "A2", "A3"]], "C"]]);
    expect(changes.length).toBe(4);
    expect(changes[3]).toBeUndefined();
  });
});
