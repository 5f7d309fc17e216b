// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEngine, renderEnd, tree, settle, type Shape } from "../testing/engineFixture";
import type { MindMap } from "../facade/MindMap";
import type { NodeRecord } from "../utils/types";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open(data: NodeRecord, opt = {}) {
  const made = createEngine(data, opt);
  engines.push(made.mindMap);
  await renderEnd(made.mindMap);
  return made;
}

describe("node drawing", () => {
  it("shows the number of all hidden descendants on a collapsed node's button", async () => {
    const root = tree(["root", [["a", [["a1", ["x", "y"]], ["a2", ["z", "w"]], "a3"]]]]);
    root.children![0].data.expand = false;
    const { mindMap } = await open(root);
    expect(mindMap.el.querySelector(".mm-expand-btn-text")?.textContent).toBe("7");
    expect(mindMap.renderer.findNodeByUid("a1")).toBeNull();
  });

  it("selects a node inserted with the inserting flag and opens its editor once", async () => {
    const root = tree(["root", ["a"]]);
    (root.children![0] as NodeRecord).inserting = true;
    const opened: unknown[] = [];
    const made = createEngine(root);
    engines.push(made.mindMap);
    made.mindMap.on("node_dblclick", (node: { uid: string }, e: unknown, inserting?: boolean) =>
      opened.push([node.uid, e, inserting]),
    );
    await renderEnd(made.mindMap);
    made.mindMap.render();
    await renderEnd(made.mindMap);
    expect(opened).toEqual([["a", null, true]]);
    expect(made.mindMap.renderer.activeNodeList.map((n) => n.uid)).toEqual(["a"]);
    expect("inserting" in made.mindMap.renderer.renderTree!.children![0]).toBe(false);
  });

  it("in performance mode draws only nodes near the view, the root always", async () => {
    const { mindMap } = await open(tree(["root", ["a", "b"]]), {
      openPerformance: true,
      initRootNodePosition: [-500, 300],
      performanceConfig: { padding: 0 },
    });
    // The root lies left of the container; its children come into view 173 px to its right.
    const root = mindMap.renderer.root!;
    expect(root.group).not.toBeNull();
    expect(root.children.every((c) => c.group !== null)).toBe(false);
    mindMap.view.translateXY(600, 0);
    await settle(mindMap);
    expect(root.children.every((c) => c.group !== null)).toBe(true);
  });

  it("in performance mode builds only lines that reach into the view, and drops those that leave it", async () => {
    // A long column of branches with a leaf each: the lower ones lie far below the 800 px container.
    const branches = Array.from({ length: 60 }, (_, i) => [`b${i}`, [`x${i}`]] as Shape);
    const { mindMap } = await open(tree(["root", branches]), {
      openPerformance: true,
      initRootNodePosition: [0, 0],
      performanceConfig: { padding: 0, removeNodeWhenOutCanvas: true },
    });
    const root = mindMap.renderer.root!;
    // Which branches have the line to their leaf built; every line from the root meets the view.
    const built = () => root.children.flatMap((b, i) => (b.lines[0]?.isConnected ? [i] : []));
    const first = built();
    expect(first.length).toBeGreaterThan(0);
    expect(first.length).toBeLessThan(30);
    expect(mindMap.lineDraw!.node.querySelectorAll("path").length).toBe(60 + first.length);
    // Each built line is the one its leaf's position asks for.
    const right = (i: number) =>
      root.children[i].lines[0]!.getAttribute("d") === root.children[i].linePaths[0];
    expect(first.every(right)).toBe(true);
    // Scrolled to the bottom: the last lines come, the first ones go.
    mindMap.view.translateXY(0, -(root.children[59].top - 100));
    await settle(mindMap);
    const later = built();
    expect(later).toContain(59);
    expect(later).not.toContain(first[0]);
    expect(later.every(right)).toBe(true);
    // Leaving performance mode builds every line.
    mindMap.updateConfig({ openPerformance: false });
    await settle(mindMap);
    expect(built()).toHaveLength(60);
  });

  it("in performance mode steps over branches out of view, yet draws what a full pass would", async () => {
    // Forty branches of twelve leaves: a long column, most of it far below the 800 px container.
    const branches = Array.from(
      { length: 40 },
      (_, i) => [`b${i}`, Array.from({ length: 12 }, (_, j) => `b${i}x${j}`)] as Shape,
    );
    const config = {
      openPerformance: true,
      initRootNodePosition: [0, 0],
      performanceConfig: { padding: 50 },
    };
    const { mindMap } = await open(tree(["root", branches]), config);
    const renderer = mindMap.renderer;
    const all = (m: MindMap) => {
      const out = [m.renderer.root!];
      for (let i = 0; i < out.length; i++) out.push(...out[i].children);
      return out;
    };
    const drawn = (m: MindMap) => {
      const uids = all(m).flatMap((n) => (n.group?.node.isConnected ? [n.uid] : []));
      // No group of a node outside the tree is left behind either.
      expect(m.nodeDraw!.node.querySelectorAll(".mm-node")).toHaveLength(uids.length);
      return uids.sort();
    };
    const lines = (m: MindMap) =>
      [...m.lineDraw!.node.querySelectorAll("path")].map((p) => p.getAttribute("d"));
    const leafInView = () => all(mindMap).find((n) => n.layerIndex === 2 && n.isInView(0))!;
    const render = vi.spyOn(Object.getPrototypeOf(renderer.root!), "render");
    const steps: Array<[string, () => void]> = [
      ["down the column", () => mindMap.view.translateXY(0, -3000)],
      ["further down", () => mindMap.view.translateXY(0, -2500)],
      ["back up a little", () => mindMap.view.translateXY(0, 1800)],
      // Layouts that leave most branches as they were: the pass after them steps over those.
      [
        "a leaf in view renamed longer",
        () => mindMap.execCommand("SET_NODE_TEXT", leafInView(), "a much longer name than before"),
      ],
      ["the rename undone", () => mindMap.execCommand("BACK")],
      [
        "a leaf added to the last branch",
        () => mindMap.execCommand("INSERT_CHILD_NODE", false, [renderer.findNodeByUid("b39x11")!]),
      ],
      // A layout moves branches that the pass before stepped over into the view.
      [
        "a branch above collapsed",
        () => mindMap.execCommand("SET_NODE_EXPAND", renderer.findNodeByUid("b3")!, false),
      ],
      ["zoomed out", () => mindMap.view.setScale(0.5, 0, 0)],
    ];
    for (const [name, step] of steps) {
      render.mockClear();
      step();
      await settle(mindMap);
      // The same view drawn by a fresh engine in one full pass.
      const visited = render.mock.calls.length;
      // The same view drawn by a fresh engine, its layout after the move (a pass that visits all).
      const fresh = await open(JSON.parse(JSON.stringify(renderer.renderTree)), config);
      fresh.mindMap.view.setViewData(mindMap.view.getTransformData());
      fresh.mindMap.render();
      await settle(fresh.mindMap);
      expect([name, drawn(mindMap)]).toEqual([name, drawn(fresh.mindMap)]);
      expect([name, lines(mindMap)]).toEqual([name, lines(fresh.mindMap)]);
      // Every node in view (with the margin) is drawn, and no other.
      const inView = all(mindMap).flatMap((n) => (n.isInView(50) || n.isRoot ? [n.uid] : []));
      expect([name, drawn(mindMap)]).toEqual([name, inView.sort()]);
      // A move, or a layout that leaves the branches out of view as they were, visits the branches
      // near the view, not the map.
      if (!name.includes("collapsed"))
        expect([name, visited < all(mindMap).length / 3]).toEqual([name, true]);
    }
    // Eight steps, each compared with a fresh engine's drawing.
  }, 20_000);

  it("shows a note in a plain-text tooltip that leaves the page with the engine", async () => {
    const root = tree(["root", ["a"]]);
    root.children![0].data.note = "<img src=x onerror=alert(1)> line";
    const made = createEngine(root);
    await renderEnd(made.mindMap);
    const icon = made.mindMap.el.querySelector(".mm-node-note")!;
    icon.dispatchEvent(new MouseEvent("mouseenter"));
    const tip = [...document.body.children].find((el) => el.textContent === root.children![0].data.note);
    expect(tip).toBeDefined();
    expect(tip!.querySelector("img")).toBeNull();
    made.mindMap.destroy();
    expect(tip!.isConnected).toBe(false);
  });

  it("hides, fades, drags and highlights a node with what hangs from it", async () => {
    const root = tree(["root", [["a", ["a1"]], "b"]]);
    root.children![0].data.generalization = { text: "S", uid: "S" };
    const { mindMap } = await open(root);
    const a = mindMap.renderer.findNodeByUid("a")!;
    const a1 = mindMap.renderer.findNodeByUid("a1")!;
    const summary = a.generalizationList[0].generalizationNode;
    const shown = (el: { style: { display: string } }) => el.style.display !== "none";

    a.hideChildren();
    expect([shown(a.group!.node), shown(a1.group!.node), shown(a.lines[0]!)]).toEqual([true, false, false]);
    a.showChildren();
    expect([shown(a1.group!.node), shown(a.lines[0]!)]).toEqual([true, true]);

    a.setOpacity(0.3);
    const faded = [a.group!.node, a1.group!.node, summary.group!.node, a.lines[0]!];
    expect(faded.map((el) => Number(el.getAttribute("opacity") ?? el.style.opacity))).toEqual([
      0.3, 0.3, 0.3, 0.3,
    ]);
    expect(mindMap.renderer.findNodeByUid("b")!.group!.node.getAttribute("opacity")).toBeNull();

    a.startDrag();
    expect([a.isDrag, a.group!.node.classList.contains("mm-node-dragging")]).toEqual([true, true]);
    a.endDrag();
    expect([a.isDrag, a.group!.node.classList.contains("mm-node-dragging")]).toEqual([false, false]);

    a1.highlight();
    expect(a1.group!.node.classList.contains("mm-node-highlight")).toBe(true);
    expect(a1.group!.node.querySelector(".mm-hover-node")).not.toBeNull();
    a1.closeHighlight();
    expect(a1.group!.node.classList.contains("mm-node-highlight")).toBe(false);
  });
});

describe("fonts", () => {
  it("measures after the fonts are ready and measures every node again when more finish", async () => {
    let resolveReady!: () => void;
    const listeners: Array<() => void> = [];
    const fonts = {
      status: "loading",
      ready: new Promise<void>((r) => (resolveReady = r)),
      addEventListener: (_: string, fn: () => void) => listeners.push(fn),
      removeEventListener: () => {},
    };
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
    try {
      // Every timer the engine starts runs at once: still nothing is laid out while fonts load.
      vi.useFakeTimers();
      let mindMap: MindMap;
      try {
        mindMap = createEngine(tree(["root", ["a", ["b", ["b1"]]]])).mindMap;
        engines.push(mindMap);
        vi.runAllTimers();
      } finally {
        vi.useRealTimers();
      }
      expect(mindMap.renderer.layoutCount).toBe(0);
      expect(mindMap.isSettled()).toBe(false);
      resolveReady();
      await renderEnd(mindMap);
      // "b1" is drawn once, then hidden in a collapsed branch when more fonts finish.
      mindMap.execCommand("SET_NODE_EXPAND", mindMap.renderer.findNodeByUid("b")!, false);
      await renderEnd(mindMap);
      const measured = mindMap.renderer.measureCount;
      listeners.forEach((fn) => fn());
      await renderEnd(mindMap);
      expect(mindMap.renderer.measureCount - measured).toBe(3);
      // A collapsed branch is measured when it is next shown; the map's data is left as it was.
      expect(JSON.stringify(mindMap.getData())).not.toContain("needUpdate");
      const shown = mindMap.renderer.measureCount;
      mindMap.execCommand("SET_NODE_EXPAND", mindMap.renderer.findNodeByUid("b")!, true);
      await renderEnd(mindMap);
      expect(mindMap.renderer.measureCount - shown).toBe(1);
    } finally {
      delete (document as { fonts?: unknown }).fonts;
    }
  });
});

describe("selecting a node itself", () => {
  it("selects it alone unless already selected, and deselects it with an announcement", async () => {
    const { mindMap } = await open(tree(["root", ["a", "b"]]));
    const r = mindMap.renderer;
    const [a, b] = [r.findNodeByUid("a")!, r.findNodeByUid("b")!];
    const before: string[] = [];
    const seen: string[][] = [];
    mindMap.on("before_node_active", (n: { uid: string }) => before.push(n.uid));
    mindMap.on("node_active", (_n: unknown, list: Array<{ uid: string }>) =>
      seen.push(list.map((n) => n.uid)),
    );
    r.activeMultiNode([a, b]);
    await settle(mindMap);
    a.active();
    expect(r.activeNodeList.map((n) => n.uid)).toEqual(["a", "b"]);
    b.deactive();
    await settle(mindMap);
    b.active();
    await settle(mindMap);
    expect(r.activeNodeList.map((n) => n.uid)).toEqual(["b"]);
    expect(seen).toEqual([["a", "b"], ["a"], ["b"]]);
    expect(before).toEqual(["a", "b", "b"]);
    expect(b.group!.node.classList.contains("active")).toBe(true);
    expect(a.group!.node.classList.contains("active")).toBe(false);
  });

  it("selects nothing in read-only mode", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]), { readonly: true });
    mindMap.renderer.findNodeByUid("a")!.active();
    expect(mindMap.renderer.activeNodeList).toEqual([]);
  });
});

describe("going to a node", () => {
  // "x" sits below two collapsed nodes; "S" is a summary of the collapsed "a1".
  function hidden() {
    const root = tree(["root", [["a", [["a1", ["x"]]]]]]);
    const a = root.children![0];
    const a1 = a.children![0];
    a.data.expand = false;
    a1.data.expand = false;
    a1.data.generalization = { text: "S", uid: "S" };
    return root;
  }

  it.each([
    ["a node below two collapsed ancestors", "x"],
    ["a summary of a collapsed node", "S"],
  ])("expands the way to %s, selects it alone and centres it at the current zoom", async (_n, uid) => {
    const { mindMap } = await open(hidden());
    mindMap.view.setScale(2);
    let found: { uid: string } | null = null;
    mindMap.execCommand("GO_TARGET_NODE", uid, (n: { uid: string }) => (found = n));
    await renderEnd(mindMap);
    expect(found).toMatchObject({ uid });
    expect(mindMap.renderer.activeNodeList.map((n) => n.uid)).toEqual([uid]);
    // The summary's owner is opened with its whole subtree.
    expect(mindMap.renderer.findNodeByUid("x")).not.toBeNull();
    const r = mindMap.renderer.findNodeByUid(uid)!.getRect();
    expect(mindMap.view.scale).toBe(2);
    expect([r.left + r.width / 2, r.top + r.height / 2]).toEqual([500, 400]);
  });

  it("does nothing for a uid that is not in the map", async () => {
    const { mindMap } = await open(hidden());
    const called: unknown[] = [];
    mindMap.execCommand("GO_TARGET_NODE", "nope", (n: unknown) => called.push(n));
    await settle(mindMap);
    expect(called).toEqual([]);
    expect(mindMap.renderer.findNodeByUid("x")).toBeNull();
  });
});

describe("live nodes across renders", () => {
  const live = (mindMap: MindMap) => {
    const out = new Map<string, unknown>();
    const visit = (n: NonNullable<MindMap["renderer"]["root"]>) => {
      out.set(n.uid, n);
      n.children.forEach(visit);
    };
    if (mindMap.renderer.root) visit(mindMap.renderer.root);
    return out;
  };

  // After each change: the nodes kept are the same objects, those gone are unselected, undrawn and
  // not found by uid, and the cache holds exactly the drawn tree.
  it.each([
    [
      "a text edit",
      (m: MindMap) => m.execCommand("SET_NODE_TEXT", m.renderer.findNodeByUid("b1")!, "긴 글자 바꿈"),
      [],
    ],
    [
      "a removed branch",
      (m: MindMap) => m.execCommand("REMOVE_NODE", [m.renderer.findNodeByUid("a")!]),
      ["a", "a1", "a2"],
    ],
    [
      "a collapsed branch",
      (m: MindMap) => m.execCommand("SET_NODE_EXPAND", m.renderer.findNodeByUid("b")!, false),
      ["b1"],
    ],
    [
      "a branch moved under another",
      (m: MindMap) =>
        m.execCommand("MOVE_NODE_TO", [m.renderer.findNodeByUid("a")!], m.renderer.findNodeByUid("b1")!),
      [],
    ],
  ])("%s", async (_name, change, gone) => {
    const { mindMap } = await open(
      tree([
        "root",
        [
          ["a", ["a1", "a2"]],
          ["b", ["b1"]],
        ],
      ]),
    );
    const before = live(mindMap);
    const selected = [...before.keys()].map((uid) => mindMap.renderer.findNodeByUid(uid)!);
    mindMap.renderer.activeMultiNode(selected);
    change(mindMap);
    await settle(mindMap);
    const after = live(mindMap);
    expect([...before.keys()].filter((uid) => !after.has(uid))).toEqual(gone);
    for (const [uid, node] of after) if (before.has(uid)) expect(node).toBe(before.get(uid));
    expect([...mindMap.renderer.nodeCache.keys()].sort()).toEqual([...after.keys()].sort());
    for (const uid of gone) {
      expect(mindMap.renderer.findNodeByUid(uid)).toBeNull();
      expect((before.get(uid) as { group: unknown }).group).toBeNull();
    }
    const selectedNow = mindMap.renderer.activeNodeList.map((n) => n.uid);
    expect(selectedNow.filter((uid) => !after.has(uid))).toEqual([]);
  });

  it("rebuilds every node on a full re-render and finds the new ones", async () => {
    const { mindMap } = await open(tree(["root", ["a", "b"]]));
    const old = mindMap.renderer.findNodeByUid("a");
    mindMap.reRender();
    await settle(mindMap);
    const fresh = mindMap.renderer.findNodeByUid("a");
    expect(fresh).not.toBe(old);
    expect(mindMap.renderer.nodeCache.get("a")).toBe(fresh);
    expect(mindMap.el.querySelectorAll(".mm-node")).toHaveLength(3);
  });

  it("a command given a node right after the tree was replaced lands in the new tree", async () => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    const root = mindMap.renderer.root!;
    mindMap.updateData(tree(["root", ["a", "from outside"]]));
    mindMap.execCommand("INSERT_CHILD_NODE", false, [root], { text: "right after" });
    await settle(mindMap);
    expect(mindMap.getData()!.children!.map((c) => c.data.text)).toEqual([
      "a",
      "from outside",
      "right after",
    ]);
  });

  it("draws nothing of the previous map when a view move is due before the new map is drawn", async () => {
    const { mindMap } = await open(tree(["old", ["o1", "o2"]]), { openPerformance: true });
    // The view moves; then putting in a large map takes longer than the redraw's wait, so the
    // redraw is due before the new map's first drawing.
    mindMap.view.translateXY(10, 0);
    const until = Date.now() + 300;
    while (Date.now() < until);
    mindMap.setData(tree(["new", ["n1"]]));
    await settle(mindMap);
    const drawn = [...mindMap.el.querySelectorAll(".mm-node")].map((g) => g.textContent);
    expect(drawn.sort()).toEqual(["n1", "new"]);
  });
});

describe("clearing the selection from the canvas", () => {
  // The context-menu event comes at the press on Linux and after the release on Windows.
  it.each([
    ["a left click", 0, 200, "none", true],
    ["a right click that moved 2 px, menu at the press", 2, 2, "press", true],
    ["a right click that moved 4 px, menu after the release", 2, 4, "release", true],
    ["a right drag of 8 px, menu at the press", 2, 8, "press", false],
    ["a right drag of 30 px, menu after the release", 2, 30, "release", false],
  ])("%s", async (_n, button, moved, menu, cleared) => {
    const { mindMap } = await open(tree(["root", ["a"]]));
    mindMap.renderer.selectOnly(mindMap.renderer.findNodeByUid("a")!);
    const at = { clientX: 10, clientY: 10, button, bubbles: true };
    const end = { ...at, clientX: 10 + moved };
    const svg = mindMap.svg.node;
    svg.dispatchEvent(new MouseEvent("mousedown", at));
    if (menu === "press") svg.dispatchEvent(new MouseEvent("contextmenu", at));
    expect(mindMap.renderer.activeNodeList).toHaveLength(1);
    window.dispatchEvent(new MouseEvent("mousemove", end));
    window.dispatchEvent(new MouseEvent("mouseup", end));
    if (menu === "release") svg.dispatchEvent(new MouseEvent("contextmenu", end));
    if (button === 0) svg.dispatchEvent(new MouseEvent("click", end));
    expect(mindMap.renderer.activeNodeList.length === 0).toBe(cleared);
  });
});
