// @vitest-environment jsdom
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { applyMapPalette, createMindMapEngine, installTypeToEdit } from "./createMindMapEngine";
import type { MindMap } from "./engine/facade/MindMap";
import { makeContainer, renderEnd, settle, tree } from "./engine/testing/engineFixture";
import { FakeMeasurer } from "./engine/utils/measurer";
import { findMapTheme } from "./themes/mapThemes";
import { buildThemeConfig } from "./themes/themeConfig";
import {
  collectAssigneesAndTags,
  focusBranch,
  insertSiblingBefore,
  stepFontSize,
  toggleBold,
  type EditorHost,
} from "./commandHelpers";
import { treeToOutlineText } from "./outlineText";
import { downscalePlan } from "./downscaleImage";

let cleanup: Array<() => void> = [];
afterEach(() => {
  cleanup.forEach((f) => f());
  cleanup = [];
});

async function make() {
  const engine = createMindMapEngine(makeContainer(), buildThemeConfig(findMapTheme("dancheong")), {
    measurer: new FakeMeasurer(),
  });
  const off = installTypeToEdit(engine);
  cleanup.push(() => {
    off();
    engine.destroy();
  });
  await renderEnd(engine);
  await settle(engine);
  return engine;
}

function press(keyCode: number, init: KeyboardEventInit = {}, target: EventTarget = document.body) {
  const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(e, "keyCode", { value: keyCode });
  target.dispatchEvent(e);
}

const shape = (engine: MindMap) => {
  const visit = (r: { data: { text?: unknown }; children?: unknown[] }): unknown =>
    r.children?.length ? [r.data.text, r.children.map((c) => visit(c as typeof r))] : r.data.text;
  return visit(engine.renderer.renderTree!);
};

async function closeEditorAndSettle(engine: MindMap) {
  engine.textEdit.hideEditTextBox();
  await settle(engine);
}

describe("createMindMapEngine", () => {
  it("starts with one root; Enter adds 새 가지, Tab under it 새 주제; Control+g does nothing", async () => {
    const engine = await make();
    expect(shape(engine)).toBe("중심 주제");
    engine.execCommand("GO_TARGET_NODE", engine.renderer.root!);
    await settle(engine);
    press(9);
    await settle(engine);
    await closeEditorAndSettle(engine);
    press(9);
    await settle(engine);
    await closeEditorAndSettle(engine);
    expect(shape(engine)).toEqual(["중심 주제", [["새 가지", ["새 주제"]]]]);
    press(71, { ctrlKey: true });
    await settle(engine);
    expect(engine.renderer.renderTree!.children![0].children![0].data.generalization).toBeUndefined();
  });

  it("with a modal open or the focus in a text box, Delete removes nothing", async () => {
    const engine = await make();
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!]);
    await settle(engine);
    const modal = document.body.appendChild(document.createElement("div"));
    modal.className = "modal-backdrop";
    press(46);
    modal.remove();
    const box = document.body.appendChild(document.createElement("div"));
    box.setAttribute("contenteditable", "true");
    press(46, {}, box);
    box.remove();
    await settle(engine);
    expect(shape(engine)).toEqual(["중심 주제", ["새 가지"]]);
    press(46);
    await settle(engine);
    expect(shape(engine)).toBe("중심 주제");
  });

  it("colours first-level nodes from the palette unless the node sets its own colour", async () => {
    const engine = await make();
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!]);
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!]);
    await settle(engine);
    const [a, b] = engine.renderer.root!.children;
    expect([a.getStyle("fillColor"), a.getStyle("borderColor"), a.getStyle("color")]).toEqual([
      "#f4e4de",
      "#d78674",
      "#7c3526",
    ]);
    engine.execCommand("SET_NODE_STYLE", b, "fillColor", "#123456");
    expect(b.getStyle("fillColor")).toBe("#123456");
    const dark = findMapTheme("bamhaneul");
    applyMapPalette(engine, buildThemeConfig(dark), dark.palette);
    expect(a.getStyle("fillColor")).toBe("#273148");
    expect(engine.opt.hoverRectColor).toBe("#8AB4FF");
    expect(engine.opt.expandBtnStyle).toMatchObject({ fill: "#12151C", fontSize: 12 });
  });

  it("removing custom styles keeps the due date, the assignee and every content key", async () => {
    const engine = await make();
    const root = engine.renderer.root!;
    Object.assign(root.nodeData.data, {
      bmapDue: "2026-12-31",
      bmapWho: "민수",
      fillColor: "#f00",
      note: "n",
    });
    engine.execCommand("REMOVE_CUSTOM_STYLES", root);
    expect(root.nodeData.data).toMatchObject({ bmapDue: "2026-12-31", bmapWho: "민수", note: "n" });
    expect(root.nodeData.data.fillColor).toBeUndefined();
    engine.execCommand("REMOVE_ALL_NODE_CUSTOM_STYLES");
    expect(root.nodeData.data.bmapWho).toBe("민수");
  });

  it("typing opens the editor of the one selected node; composition keys are stopped", async () => {
    const engine = await make();
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!]);
    await settle(engine);
    expect(engine.renderer.activeNodeList).toHaveLength(1);
    let reached = 0;
    const count = () => reached++;
    document.body.addEventListener("keydown", count);
    onTestFinished(() => document.body.removeEventListener("keydown", count));
    press(229, { key: "Enter", isComposing: true });
    expect(reached).toBe(0);
    expect(engine.textEdit.isShowTextEdit()).toBe(false);
    press(229, { key: "Process", isComposing: true });
    expect(engine.textEdit.isShowTextEdit()).toBe(true);
    expect(engine.textEdit.getEditText()).toBe("");
  });

  it("a selected topic's keys wait in the editor standing by: text opens it in place, other keys never type there", async () => {
    const engine = await make();
    const r = engine.renderer;
    r.addNodeToActiveList(r.root!);
    r.emitNodeActiveEvent(r.root!);
    await vi.waitFor(() => expect(engine.textEdit.isStandingBy()).toBe(true));
    const sink = document.querySelector<HTMLElement>("[data-key-sink]")!;
    for (const [key, keyCode] of [
      [" ", 32],
      ["Backspace", 8],
      ["Home", 36],
      ["ArrowLeft", 37],
    ] as const) {
      const e = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
      Object.defineProperty(e, "keyCode", { value: keyCode });
      sink.dispatchEvent(e);
      expect(e.defaultPrevented, key).toBe(true);
      expect(engine.textEdit.isShowTextEdit(), key).toBe(false);
    }
    // An input method's first syllable, already in the element when its key press arrives, stays.
    sink.textContent = "ㅎ";
    press(229, { key: "Process", isComposing: true }, sink);
    await vi.waitFor(() => expect(engine.textEdit.isShowTextEdit()).toBe(true));
    expect(engine.textEdit.getEditText()).toBe("ㅎ");
    expect(sink.hasAttribute("data-key-sink")).toBe(false);
    await closeEditorAndSettle(engine);
    expect(r.root!.getData("text")).toBe("ㅎ");
    // Once the edit is over the keys wait there again, and a Latin letter opens it just the same.
    await vi.waitFor(() => expect(engine.textEdit.isStandingBy()).toBe(true));
    expect(sink.textContent).toBe("");
    const a = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
    Object.defineProperty(a, "keyCode", { value: 65 });
    sink.dispatchEvent(a);
    expect(a.defaultPrevented).toBe(false);
    await vi.waitFor(() => expect(engine.textEdit.isShowTextEdit()).toBe(true));
    // With the selection gone the keys go back to the page.
    await closeEditorAndSettle(engine);
    r.clearActiveNodeList();
    r.emitNodeActiveEvent(null);
    await vi.waitFor(() => expect(engine.textEdit.isStandingBy()).toBe(false));
  });

  it("made without drawing, it draws nothing until a map comes, then draws it as one made drawn", async () => {
    const map = tree(["지도", ["가", ["나", ["다"]]]]);
    const draw = async (renderOnInit: boolean) => {
      const engine = createMindMapEngine(makeContainer(), buildThemeConfig(findMapTheme("dancheong")), {
        measurer: new FakeMeasurer(),
        renderOnInit,
      });
      cleanup.push(() => engine.destroy());
      await settle(engine);
      const before = engine.nodeDraw.children().length;
      engine.setData(map);
      await settle(engine);
      return { before, svg: engine.svg.node.innerHTML };
    };
    const lazy = await draw(false);
    const drawn = await draw(true);
    expect(lazy.before).toBe(0);
    expect(drawn.before).toBeGreaterThan(0);
    expect(lazy.svg).toBe(drawn.svg);
    expect(lazy.svg).toContain("다");
  });
});

describe("engine patches", () => {
  it("one full re-render request rebuilds the nodes once, however many renders follow", async () => {
    const engine = await make();
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!, engine.renderer.root!]);
    await settle(engine);
    const before = engine.renderer.measureCount;
    engine.reRender();
    engine.render();
    await renderEnd(engine);
    engine.render();
    await renderEnd(engine);
    expect(engine.renderer.measureCount - before).toBe(3);
    engine.reRender();
    await renderEnd(engine);
    expect(engine.renderer.measureCount - before).toBe(6);
  });

  it("palette colours reach first-level nodes only", async () => {
    const engine = await make();
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!]);
    await settle(engine);
    engine.execCommand("INSERT_CHILD_NODE", false, [engine.renderer.root!.children[0]]);
    await settle(engine);
    const root = engine.renderer.root!;
    const deep = root.children[0].children[0];
    expect(root.getStyle("fillColor")).toBe("#1F3A5F");
    expect(deep.getStyle("fillColor")).toBe("transparent");
    expect(root.children[0].getStyle("fillColor")).toBe("#f4e4de");
    expect(root.children[0].getStyle("fillColor", true)).not.toBe("#f4e4de");
  });
});

describe("command helpers", () => {
  const host = (engine: MindMap): EditorHost & { messages: string[] } => {
    const messages: string[] = [];
    return { engine, messages, notify: (m) => messages.push(m) };
  };

  it.each([
    [47, 2, 48],
    [11, -2, 10],
    [30, 40, 48],
  ])("stepFontSize from %i by %i gives %i", async (from, step, to) => {
    const engine = await make();
    const root = engine.renderer.root!;
    engine.execCommand("SET_NODE_STYLE", root, "fontSize", from);
    engine.execCommand("GO_TARGET_NODE", root);
    await settle(engine);
    stepFontSize(host(engine), step);
    expect(root.getData("fontSize")).toBe(to);
  });

  it("toggleBold makes a mixed selection bold, then all normal", async () => {
    const engine = await make();
    const root = engine.renderer.root!;
    engine.execCommand("INSERT_CHILD_NODE", false, [root, root]);
    await settle(engine);
    engine.execCommand("INSERT_CHILD_NODE", false, [root]);
    await settle(engine);
    const [a, b] = root.children;
    engine.execCommand("SET_NODE_STYLE", a, "fontWeight", "normal");
    engine.execCommand("SET_NODE_STYLE", b, "fontWeight", "normal");
    engine.execCommand("CLEAR_ACTIVE_NODE");
    engine.renderer.activeMultiNode([a, b]);
    toggleBold(host(engine));
    expect([a.getData("fontWeight"), b.getData("fontWeight")]).toEqual(["bold", "bold"]);
    toggleBold(host(engine));
    expect([a.getData("fontWeight"), b.getData("fontWeight")]).toEqual(["normal", "normal"]);
  });

  it("insertSiblingBefore on a first child leaves the new node first, with its editor open", async () => {
    const engine = await make();
    const root = engine.renderer.root!;
    engine.execCommand("INSERT_CHILD_NODE", false, [root]);
    await settle(engine);
    insertSiblingBefore(host(engine));
    await settle(engine);
    expect(shape(engine)).toEqual(["중심 주제", ["새 가지", "새 가지"]]);
    expect(engine.textEdit.getCurrentEditNode()?.uid).toBe(engine.renderer.root!.children[0].uid);
    const first = engine.renderer.root!.children[0];
    expect(first.uid).not.toBe(root.nodeData.children![1].data.uid);
  });

  it("focusBranch shows only the chosen branch, and everything again", async () => {
    const engine = await make();
    engine.setData({
      data: { text: "R", uid: "R" },
      children: [
        {
          data: { text: "A", uid: "A" },
          children: [
            {
              data: { text: "A1", uid: "A1" },
              children: [
                {
                  data: { text: "x", uid: "x", expand: false },
                  children: [{ data: { text: "y", uid: "y" } }],
                },
              ],
            },
            { data: { text: "A2", uid: "A2" }, children: [{ data: { text: "z", uid: "z" } }] },
          ],
        },
        { data: { text: "B", uid: "B" }, children: [{ data: { text: "b", uid: "b" } }] },
      ],
    });
    await settle(engine);
    engine.execCommand("GO_TARGET_NODE", "A1");
    await settle(engine);
    const h = host(engine);
    focusBranch(h);
    const live = (uid: string) => engine.renderer.findNodeByUid(uid) !== null;
    await settle(engine);
    expect(["A1", "x", "y"].map(live)).toEqual([true, true, true]);
    expect(["b", "z"].map(live)).toEqual([false, false]);
    focusBranch(h);
    await settle(engine);
    expect(["b", "z", "y"].map(live)).toEqual([true, true, true]);
    expect(h.messages).toEqual([
      "선택한 가지만 보여 줍니다 · F4 로 모두 보기",
      "모든 가지를 다시 보여 줍니다",
    ]);
  });
});

describe("plain helpers", () => {
  it("outline text strips HTML only from rich texts", () => {
    const text = treeToOutlineText({
      data: { text: "<b>R</b>", richText: true },
      children: [{ data: { text: "a < b" }, children: [{ data: { text: "c" } }] }],
    });
    expect(text).toBe("- R\n  - a < b\n    - c\n");
  });

  it("collects distinct assignees and tags, without the panel's own tags", () => {
    const out = collectAssigneesAndTags({
      data: { bmapWho: "민수", tag: ["x", { text: "y" }, { text: "due", bmap: true }] },
      children: [{ data: { bmapWho: "민수", tag: ["x"] } }, { data: { bmapWho: "지영" } }],
    });
    expect(out).toEqual({ assignees: ["민수", "지영"], tags: ["x", "y"] });
  });

  it.each([
    [
      4000,
      3000,
      "image/png",
      { width: 1200, height: 900, mime: "image/jpeg", showWidth: 260, showHeight: 195 },
    ],
    [500, 400, "image/png", { width: 500, height: 400, mime: "image/png", showWidth: 260, showHeight: 208 }],
  ])("pictures of %i × %i %s", (w, h, type, expected) => {
    expect(downscalePlan(w, h, type)).toEqual(expected);
  });
});
