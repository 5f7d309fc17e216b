// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, makeContainer, renderEnd, tree, settle } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";
import { ERROR_NO_EL, ERROR_ZERO_SIZE, MindMap, prepareData } from "./MindMap";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open(data: NodeRecord | null, opt = {}) {
  const made = createEngine(data, opt);
  engines.push(made.mindMap);
  await renderEnd(made.mindMap);
  return made;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("data preparation", () => {
  it("expands the root, fills missing uids and leaves the input untouched", () => {
    const input: NodeRecord = {
      data: { text: "r", expand: false, generalization: { text: "s" } },
      children: [
        { data: { text: "a", uid: "keep", expand: false }, children: [{ data: { text: "b", uid: "" } }] },
      ],
    };
    const before = JSON.stringify(input);
    const out = prepareData(input)!;
    expect(JSON.stringify(input)).toBe(before);
    expect(out.data.expand).toBe(true);
    expect(out.data.uid).toMatch(UUID);
    expect((out.data.generalization as { uid: string }).uid).toMatch(UUID);
    expect(out.children![0].data).toMatchObject({ uid: "keep", expand: false });
    expect(out.children![0].children![0].data.uid).toMatch(UUID);
  });

  it.each([[null], [{}], [undefined]])("treats %j as no data", (v) => {
    expect(prepareData(v)).toBeNull();
  });

  it("refuses a missing or zero-sized container", () => {
    expect(() => new MindMap({})).toThrow(ERROR_NO_EL);
    expect(() => new MindMap({ el: makeContainer(0, 100) })).toThrow(ERROR_ZERO_SIZE);
  });
});

describe("getData", () => {
  it("gives the full map with unselected nodes, the version marker, no run-time keys", async () => {
    const root = tree(["root", ["a", "b"]]);
    root.children![0].data.isActive = true;
    root.data.generalization = [{ text: "s", uid: "s", isActive: true }];
    const { mindMap } = await open(root, { layout: "mindMap", themeConfig: { lineColor: "#000" } });
    expect(mindMap.renderer.activeNodeList.map((n) => n.uid).sort()).toEqual(["a", "s"]);
    const full = mindMap.getData(true);
    expect(Object.keys(full)).toEqual(["layout", "root", "theme", "view"]);
    expect(full.layout).toBe("mindMap");
    expect(full.theme).toEqual({ template: "default", config: { lineColor: "#000" } });
    expect(full.view.state).toEqual({ scale: 1, x: 0, y: 0, sx: 0, sy: 0 });
    expect(full.view.transform).toMatchObject({ a: 1, d: 1, e: 0, f: 0, scaleX: 1, originX: 0 });
    expect(full.root).toEqual({
      data: {
        text: "root",
        uid: "root",
        expand: true,
        isActive: false,
        generalization: [{ text: "s", uid: "s", isActive: false }],
      },
      children: [
        { data: { text: "a", uid: "a", isActive: false, expand: true }, children: [] },
        { data: { text: "b", uid: "b", expand: true, isActive: false }, children: [] },
      ],
      engineVersion: "1.0.0",
    });
    expect(JSON.stringify(full)).not.toContain("_node");
  });

  it.each([
    ["while its drawing waits", false],
    ["and drawn", true],
  ])("in parts: a node changed meanwhile %s gives the whole map after the change", async (_, drawn) => {
    const { mindMap } = await open(tree(["root", ["a", "b", "c"]]));
    const parts = await mindMap.getDataInParts(() => Promise.resolve(), -1);
    expect(JSON.stringify(parts)).toBe(JSON.stringify(mindMap.getData(true)));
    let changed = false;
    // A budget below zero pauses after every node: "a" is copied before it changes.
    const full = await mindMap.getDataInParts(async () => {
      if (changed) return;
      changed = true;
      mindMap.execCommand("SET_NODE_TEXT", mindMap.renderer.findNodeByUid("a")!, "바뀜");
      if (drawn) await renderEnd(mindMap);
    }, -1);
    expect(full.root!.children!.map((c) => c.data.text)).toEqual(["바뀜", "b", "c"]);
    expect(JSON.stringify(full)).toBe(JSON.stringify(mindMap.getData(true)));
  });

  it("round-trips what setData was given", async () => {
    const { mindMap } = await open(null);
    const root = tree(["r", [["a", ["a1", "a2"]], "b"]]);
    root.children![0].data.expand = false;
    root.children![1].data.fillColor = "#abc";
    mindMap.setData(root);
    await renderEnd(mindMap);
    const back = mindMap.getData()!;
    delete back.engineVersion;
    const strip = (r: NodeRecord): NodeRecord => ({
      data: { ...r.data, expand: r.data.expand !== false, isActive: false },
      children: (r.children ?? []).map(strip),
    });
    expect(strip(back)).toEqual(strip(root));
  });
});

describe("render cycle", () => {
  it("lays out once for ten size changes made in one handler", async () => {
    const { mindMap } = await open(tree(["root", ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]]));
    const before = mindMap.renderer.layoutCount;
    for (const node of mindMap.renderer.root!.children)
      mindMap.execCommand("SET_NODE_TEXT", node, "a much longer text");
    await renderEnd(mindMap);
    await settle(mindMap);
    expect(mindMap.renderer.layoutCount - before).toBe(1);
    expect(mindMap.renderer.root!.children[9].width).toBeGreaterThan(100);
  });

  it("measures only the changed node again after a text change, and after undoing it", async () => {
    const { mindMap, measurer } = await open(
      tree([
        "root",
        [
          ["a", ["a1", "a2"]],
          ["b", ["b1"]],
        ],
      ]),
      {
        addHistoryTime: 0,
      },
    );
    await settle(mindMap);
    const count = () => mindMap.renderer.measureCount;
    let start = count();
    measurer.texts = [];
    mindMap.execCommand("SET_NODE_TEXT", mindMap.renderer.findNodeByUid("a1")!, "grown text");
    await renderEnd(mindMap);
    expect(count() - start).toBe(1);
    expect(new Set(measurer.texts)).toEqual(new Set(["grown text"]));
    await settle(mindMap);
    start = count();
    mindMap.execCommand("BACK");
    await renderEnd(mindMap);
    expect(count() - start).toBe(1);
    expect(mindMap.renderer.findNodeByUid("a1")!.getData("text")).toBe("a1");
  });

  it("runs a render asked for during a render once after it, with its callback", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const before = mindMap.renderer.layoutCount;
    let called = 0;
    mindMap.render();
    await new Promise<void>((r) =>
      mindMap.on("node_tree_render_start", function once() {
        mindMap.off("node_tree_render_start", once);
        r();
      }),
    );
    mindMap.render(() => called++);
    await renderEnd(mindMap);
    await settle(mindMap);
    expect(mindMap.renderer.layoutCount - before).toBe(2);
    expect(called).toBe(1);
  });

  it("announces a re-selection of the same nodes only once", async () => {
    const { mindMap } = await open(tree(["root", ["a", "b"]]));
    const seen: string[][] = [];
    mindMap.on("node_active", (_n: unknown, list: Array<{ uid: string }>) =>
      seen.push(list.map((n) => n.uid)),
    );
    const [a, b] = mindMap.renderer.root!.children;
    mindMap.renderer.activeMultiNode([a, b]);
    await settle(mindMap);
    mindMap.renderer.emitNodeActiveEvent(null, [b, a]);
    await settle(mindMap);
    mindMap.renderer.cancelActiveMultiNode([a]);
    await settle(mindMap);
    expect(seen).toEqual([["a", "b"], ["b"]]);
  });

  it("draws a layout without its own as the logical structure and keeps its name in the data", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const layouts: string[] = [];
    mindMap.on("layout_change", (l: string) => layouts.push(l));
    mindMap.setLayout("spiral");
    await renderEnd(mindMap);
    expect(layouts).toEqual(["spiral"]);
    expect(mindMap.getData(true).layout).toBe("spiral");
    const [root, a] = [mindMap.renderer.root!, mindMap.renderer.findNodeByUid("a")!];
    expect(a.left).toBe(root.left + root.width + 104);
    mindMap.setLayout("rightFishbone");
    await renderEnd(mindMap);
    expect(mindMap.getData(true).layout).toBe("rightFishbone");
  });
});

describe("history", () => {
  it("makes one step per burst, none for no change, and drops redo after a new change", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    await settle(mindMap);
    const cmd = mindMap.command;
    expect(cmd.history).toHaveLength(1);
    const a = () => mindMap.renderer.findNodeByUid("a")!;
    mindMap.execCommand("SET_NODE_TEXT", a(), "one");
    mindMap.execCommand("SET_NODE_TEXT", a(), "two");
    mindMap.execCommand("SET_NODE_TEXT", a(), "three");
    await settle(mindMap);
    expect(cmd.history).toHaveLength(2);
    mindMap.execCommand("SET_NODE_TEXT", a(), "three");
    await settle(mindMap);
    expect(cmd.history).toHaveLength(2);
    mindMap.execCommand("SET_NODE_TEXT", a(), "four");
    await settle(mindMap);
    mindMap.execCommand("BACK", 2);
    await renderEnd(mindMap);
    expect(a().getData("text")).toBe("a");
    mindMap.execCommand("SET_NODE_TEXT", a(), "five");
    await settle(mindMap);
    const changes: unknown[] = [];
    mindMap.on("data_change", (d: unknown) => changes.push(d));
    mindMap.execCommand("FORWARD");
    expect(changes).toEqual([undefined]);
    expect(cmd.history.map((h) => h.children![0].data.text)).toEqual(["a", "five"]);
  });

  it("keeps at most maxHistoryCount steps and cannot undo past setData", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]), { maxHistoryCount: 3, addHistoryTime: 0 });
    await settle(mindMap);
    for (const t of ["1", "2", "3", "4"]) {
      mindMap.execCommand("SET_NODE_TEXT", mindMap.renderer.findNodeByUid("a")!, t);
      await settle(mindMap);
    }
    expect(mindMap.command.history.map((h) => h.children![0].data.text)).toEqual(["2", "3", "4"]);
    mindMap.setData(tree(["x", ["y"]]));
    await settle(mindMap);
    expect(mindMap.command.history).toHaveLength(1);
    expect(mindMap.command.back()).toBeUndefined();
  });

  it("undoes a tree replaced by updateData in one step", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]), { addHistoryTime: 0 });
    await settle(mindMap);
    mindMap.updateData(tree(["root", ["b", "c"]]));
    await renderEnd(mindMap);
    await settle(mindMap);
    mindMap.execCommand("BACK");
    await renderEnd(mindMap);
    expect(mindMap.getData()!.children!.map((c) => c.data.text)).toEqual(["a"]);
    expect(mindMap.renderer.findNodeByUid("b")).toBeNull();
  });

  it("reports per-node changes to data_change_detail listeners", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]), { addHistoryTime: 0 });
    await settle(mindMap);
    const details: Array<Array<{ action: string }>> = [];
    mindMap.on("data_change_detail", (list: Array<{ action: string }>) => details.push(list));
    mindMap.updateData(tree(["root", ["b"]]));
    await settle(mindMap);
    expect(details[0].map((d) => d.action).sort()).toEqual(["create", "delete", "update"]);
  });
});

describe("view", () => {
  it("zooms in 20 % steps up to 400 % and out down to 20 %, about the given point", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const scales: number[] = [];
    mindMap.on("scale", (s: number) => scales.push(s));
    for (let i = 0; i < 20; i++) mindMap.view.enlarge(100, 100);
    expect(scales.slice(0, 3)).toEqual([1.2, 1.4, 1.6]);
    expect(mindMap.view.scale).toBe(4);
    for (let i = 0; i < 30; i++) mindMap.view.narrow();
    expect(mindMap.view.scale).toBe(0.2);
    // The drawing point under the zoom point stays put.
    mindMap.view.setViewData({
      ...mindMap.view.getTransformData(),
      state: { scale: 1, x: 30, y: 40, sx: 0, sy: 0 },
    });
    const px = 300;
    const py = 200;
    const before = [(px - mindMap.view.x) / mindMap.view.scale, (py - mindMap.view.y) / mindMap.view.scale];
    mindMap.view.enlarge(px, py);
    expect([(px - mindMap.view.x) / mindMap.view.scale, (py - mindMap.view.y) / mindMap.view.scale]).toEqual(
      before,
    );
  });

  it("fits a small map at 100 % centred and a wide one to the width", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const rect = (w: number, h: number) => () => {
      const s = mindMap.view.scale;
      return { left: mindMap.view.x, top: mindMap.view.y, width: w * s, height: h * s } as DOMRect;
    };
    mindMap.view.fit(rect(200, 100));
    expect(mindMap.view.scale).toBe(1);
    expect([mindMap.view.x, mindMap.view.y]).toEqual([50 + (900 - 200) / 2, 50 + (700 - 100) / 2]);
    mindMap.view.fit(rect(1800, 200));
    expect(mindMap.view.scale).toBe(0.5);
    expect([mindMap.view.x, mindMap.view.y]).toEqual([50, 50 + (700 - 100) / 2]);
  });

  it("fits a container that moved on the page after it was sized", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const at = { left: 120, top: 60 };
    mindMap.el.getBoundingClientRect = () =>
      ({ ...at, width: 1000, height: 800, right: at.left + 1000, bottom: at.top + 800 }) as DOMRect;
    const rect = () => {
      const s = mindMap.view.scale;
      return {
        left: at.left + mindMap.view.x,
        top: at.top + mindMap.view.y,
        width: 200 * s,
        height: 100 * s,
      } as DOMRect;
    };
    mindMap.view.fit(rect);
    expect([mindMap.view.x, mindMap.view.y]).toEqual([50 + (900 - 200) / 2, 50 + (700 - 100) / 2]);
  });
});

describe("theme overrides", () => {
  it("re-measures no node for a line colour and every node for a padding", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const measured = () => mindMap.renderer.measureCount;
    const start = measured();
    mindMap.setThemeConfig({ lineColor: "#f00" });
    await renderEnd(mindMap);
    expect(measured()).toBe(start);
    expect(mindMap.renderer.root!.lines[0]!.getAttribute("stroke")).toBe("#f00");
    mindMap.setThemeConfig({ lineColor: "#f00", paddingX: 30 });
    await renderEnd(mindMap);
    expect(measured()).toBe(start + 2);
    expect(mindMap.getData(true).theme.config).toEqual({ lineColor: "#f00", paddingX: 30 });
  });
});

describe("container background", () => {
  it.each([
    ["data:image/png;base64,AAAA", true],
    ["https://tracker.example/x.png", false],
    ["javascript:alert(1)", false],
  ])("shows the theme picture %s: %s", async (url, shown) => {
    const { mindMap } = await open(tree(["root", []]), { themeConfig: { backgroundImage: url } });
    expect(mindMap.el.style.backgroundImage.includes(url)).toBe(shown);
  });
});
