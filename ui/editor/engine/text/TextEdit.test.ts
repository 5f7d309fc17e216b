// @vitest-environment jsdom
import { afterEach, describe, expect, it, onTestFinished } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, tree, settle } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";
import { copiedNodeText } from "./TextEdit";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open(root: NodeRecord, opt = {}) {
  const { mindMap } = createEngine(root, {
    layout: "mindMap",
    enableShortcutOnlyWhenMouseInSvg: false,
    enableAutoEnterTextEditWhenKeydown: true,
    autoEmptyTextWhenKeydownEnterEdit: true,
    selectTextOnEnterEditText: true,
    ...opt,
  });
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

function press(keyCode: number, target: EventTarget, init: KeyboardEventInit = {}) {
  const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(e, "keyCode", { value: keyCode });
  target.dispatchEvent(e);
}

const dblclick = (mm: MindMap, uid: string) =>
  mm.renderer
    .findNodeByUid(uid)!
    .group!.node.firstElementChild!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));

describe("text editor", () => {
  it("opens on double click with the whole text selected and commits on Enter as one step", async () => {
    const mm = await open(tree(["R", ["A", "B"]]));
    const changes: unknown[] = [];
    mm.on("data_change", (d: unknown) => changes.push(d));
    dblclick(mm, "A");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    expect(ed.textContent).toBe("A");
    expect(document.getSelection()!.toString()).toBe("A");
    ed.replaceChildren("first", document.createElement("br"), "second");
    ed.dispatchEvent(new Event("input"));
    press(13, ed);
    await settle(mm);
    const a = mm.renderer.findNodeByUid("A")!;
    expect(a.nodeData.data).toMatchObject({ text: "first\nsecond", richText: false });
    expect(a.content!.text.lines).toEqual(["first", "second"]);
    expect(changes).toHaveLength(1);
  });

  it.each([
    ["rich text becomes plain text", { text: "<p><b>bold</b> &amp; co</p>", richText: true }, "bold & co"],
    ["a plain text with '<' stays intact", { text: "a <b> c", richText: false }, "a <b> c"],
  ])("%s", async (_name, data, expected) => {
    const mm = await open({ data: { text: "R", uid: "R" }, children: [{ data: { ...data, uid: "X" } }] });
    dblclick(mm, "X");
    await settle(mm);
    expect(mm.textEdit.getEditText()).toBe(expected);
    mm.textEdit.hideEditTextBox();
    expect(mm.renderer.renderTree!.children![0].data).toMatchObject({ text: expected, richText: false });
  });

  it.each([
    ["white text on a see-through node takes the theme's first visible colour", "#ffffff", "rgb(18, 52, 86)"],
    ["dark text on a see-through node gets white", "#333333", "rgb(255, 255, 255)"],
  ])("%s", async (_name, color, expected) => {
    const mm = await open(tree(["R", [["A", ["A1"]]]]), {
      openRealtimeRenderOnNodeTextEdit: false,
      themeConfig: { lineColor: "#123456", node: { fillColor: "transparent", color } },
    });
    dblclick(mm, "A1");
    await settle(mm);
    const probe = document.createElement("div");
    probe.style.background = mm.textEdit.textEditNode!.style.background;
    expect(probe.style.backgroundColor).toBe(expected);
  });

  it("typing a letter with one node selected opens an empty editor; with two selected nothing opens", async () => {
    const mm = await open(tree(["R", ["A", "B"]]));
    mm.renderer.activeMultiNode([mm.renderer.findNodeByUid("A")!, mm.renderer.findNodeByUid("B")!]);
    press(65, document.body);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    mm.execCommand("GO_TARGET_NODE", "B");
    await settle(mm);
    press(65, document.body);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    expect(mm.textEdit.getCurrentEditNode()!.uid).toBe("B");
    expect(mm.textEdit.getEditText()).toBe("");
  });

  it("Enter, Tab and Escape during a composition neither commit nor insert", async () => {
    const mm = await open(tree(["R", ["A"]]));
    dblclick(mm, "A");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    for (const code of [13, 9, 27]) press(code, ed, { isComposing: true });
    press(229, ed);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    press(27, ed);
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    press(9, ed);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    expect(mm.renderer.renderTree!.children!.map((c) => c.data.text)).toEqual(["A"]);
  });

  it("pasting copied nodes takes the first node's text only", () => {
    const clip = JSON.stringify({
      tavrolin: true,
      data: [{ data: { text: "<b>x</b>", richText: true } }, { data: { text: "y" } }],
    });
    expect(copiedNodeText(clip)).toBe("x");
    expect(copiedNodeText(JSON.stringify({ tavrolin: true, data: { data: { text: "a<b" } } }))).toBe("a<b");
    // A record not marked rich still loses its markup.
    expect(
      copiedNodeText(JSON.stringify({ tavrolin: true, data: [{ data: { text: "<i>first</i>" } }] })),
    ).toBe("first");
    expect(copiedNodeText("plain")).toBeNull();
  });

  // Undo or redo pressed (a ribbon button) while a new topic's editor is still open.
  it.each<[string, string | null, string[][]]>([
    [
      "left as it came",
      null,
      [
        ["R", "A", "B"],
        ["R", "A", "B", "새 주제"],
      ],
    ],
    [
      "typed into",
      "typed",
      [
        ["R", "A", "B", "새 주제"],
        ["R", "A", "B", "typed"],
      ],
    ],
  ])(
    "an editor open on a new topic %s commits before an undo, and redo brings the topic back",
    async (_how, typed, [undone, redone]) => {
      const mm = await open(tree(["R", ["A", "B"]]), {
        addHistoryTime: 0,
        defaultInsertBelowSecondLevelNodeText: "새 주제",
      });
      const texts = () => {
        const out: string[] = [];
        const visit = (n: NodeRecord) => (out.push(String(n.data.text)), n.children?.forEach(visit));
        visit(mm.renderer.renderTree!);
        return out;
      };
      mm.execCommand("SET_NODE_ACTIVE", mm.renderer.findNodeByUid("B")!, true);
      mm.renderer.addNodeToActiveList(mm.renderer.findNodeByUid("B")!);
      mm.execCommand("INSERT_CHILD_NODE");
      await settle(mm);
      expect(mm.textEdit.isShowTextEdit()).toBe(true);
      if (typed) {
        const ed = mm.textEdit.textEditNode!;
        ed.replaceChildren(typed);
        ed.dispatchEvent(new Event("input"));
      }
      mm.execCommand("BACK");
      await settle(mm);
      expect(texts()).toEqual(undone);
      mm.execCommand("FORWARD");
      await settle(mm);
      expect(texts()).toEqual(redone);
    },
  );

  it("a zoom while typing reopens the box with the typed text, the caret after it and nothing selected", async () => {
    const mm = await open(tree(["R", ["A", "B"]]));
    dblclick(mm, "A");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    ed.replaceChildren("typed");
    ed.dispatchEvent(new Event("input"));
    // A zoom, or a layout taken in from outside resetting the view, while the box is open.
    mm.view.setScale(2);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    expect(ed.textContent).toBe("typed");
    const sel = document.getSelection()!;
    expect([sel.isCollapsed, ed.contains(sel.anchorNode)]).toEqual([true, true]);
  });

  it("a wheel turn commits; so does selecting another node", async () => {
    const mm = await open(tree(["R", ["A", "B"]]));
    dblclick(mm, "A");
    await settle(mm);
    mm.emit("mousewheel", new WheelEvent("wheel"), ["down"], mm.event, false);
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    dblclick(mm, "B");
    await settle(mm);
    mm.execCommand("GO_TARGET_NODE", "A");
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
  });

  it("a click whose press came before the editor opened (a menu item's) leaves it open; the next click ends it", async () => {
    const mm = await open(tree(["R", ["A"]]));
    const item = document.body.appendChild(document.createElement("button"));
    const click = (onClick?: () => void) => {
      item.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
      item.onclick = onClick ?? null;
      item.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    };
    mm.execCommand("GO_TARGET_NODE", "A");
    await settle(mm);
    click(() => void mm.textEdit.show({ node: mm.renderer.activeNodeList[0] }));
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(true);
    click();
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    item.remove();
  });

  it("a button pressed while typing takes the caret out of the box: keys after the press do not reach it, the caret comes back with the focus", async () => {
    const mm = await open(tree(["R", ["숙소 예약"]]));
    const close = document.body.appendChild(document.createElement("button"));
    onTestFinished(() => close.remove());
    dblclick(mm, "숙소 예약");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    // The web view types at the page's caret, into its editable element, whichever element has the
    // focus.
    const typeAtCaret = (text: string) => {
      const sel = document.getSelection()!;
      const at = sel.rangeCount ? sel.getRangeAt(0) : null;
      const node = at?.startContainer;
      const el = node?.nodeType === Node.ELEMENT_NODE ? (node as Element) : node?.parentElement;
      if (!at || !el?.closest("[contenteditable]")) return;
      at.deleteContents();
      at.insertNode(document.createTextNode(text));
      at.collapse(false);
      ed.dispatchEvent(new Event("input"));
    };
    document.getSelection()!.collapseToEnd(); // End
    typeAtCaret(" 오늘");
    expect(ed.textContent).toBe("숙소 예약 오늘");
    // The press on the close button takes the focus; the web view leaves its caret where it was
    // (the focus moves as its blur says, the caret staying). Then the keys typed after the press,
    // then its click, which commits the box.
    const pressOn = (button: HTMLElement) =>
      ed.dispatchEvent(new FocusEvent("blur", { relatedTarget: button }));
    pressOn(close);
    typeAtCaret("가나다");
    expect(ed.textContent).toBe("숙소 예약 오늘");
    // Back in the box (the click went to nothing), typing goes on where it was.
    close.focus();
    ed.focus();
    await Promise.resolve();
    typeAtCaret("!");
    expect(ed.textContent).toBe("숙소 예약 오늘!");
    pressOn(close);
    typeAtCaret("라");
    mm.textEdit.hideEditTextBox();
    expect(mm.renderer.root!.children[0].getData("text")).toBe("숙소 예약 오늘!");
  });

  it("scrolls a node at the right edge into view and caps the box at the wrap width times the zoom", async () => {
    const mm = await open(tree(["R", ["A"]]), { textAutoWrapWidth: 320 });
    mm.view.setScale(1.5);
    const a = mm.renderer.findNodeByUid("A")!;
    mm.view.translateXTo(mm.width - a.left * 1.5 - 10);
    dblclick(mm, "A");
    await settle(mm);
    const r = a.getRect();
    expect(r.right).toBeLessThanOrEqual(mm.width);
    expect(r.left).toBeGreaterThanOrEqual(0);
    expect(mm.textEdit.textEditNode!.style.maxWidth).toBe("480px");
  });

  it("a node growing with its text past the right edge takes the view along", async () => {
    const mm = await open(tree(["R", ["A"]]), {
      openRealtimeRenderOnNodeTextEdit: true,
      textAutoWrapWidth: 320,
    });
    const a = mm.renderer.findNodeByUid("A")!;
    mm.view.translateXY(mm.width - 20 - a.getRect().right, 0);
    dblclick(mm, "A");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    ed.textContent = "a long line typed near the right edge of the map";
    ed.dispatchEvent(new Event("input"));
    await settle(mm);
    const grown = mm.renderer.findNodeByUid("A")!.getRect();
    expect(grown.width).toBeGreaterThan(200);
    expect(grown.right).toBeLessThanOrEqual(mm.width);
  });

  it("typed letters stay in the box, combinations pass on", async () => {
    const mm = await open(tree(["R", ["A"]]));
    dblclick(mm, "A");
    await settle(mm);
    const ed = mm.textEdit.textEditNode!;
    const seen: string[] = [];
    const spy = (e: KeyboardEvent) => seen.push(`${e.ctrlKey ? "C+" : ""}${e.keyCode}`);
    window.addEventListener("keydown", spy);
    onTestFinished(() => window.removeEventListener("keydown", spy));
    press(90, ed);
    press(90, ed, { ctrlKey: true });
    expect(seen).toEqual(["C+90"]);
  });
});
