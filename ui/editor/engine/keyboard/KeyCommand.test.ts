// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd, tree, settle } from "../testing/engineFixture";
import type { MindMap } from "../facade/MindMap";
import { eventCodes, sameCodes, shortcutCodes } from "./keyMap";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const mods = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };

describe("key matching", () => {
  it.each([
    ["Control+Shift+x", { ...mods, ctrlKey: true, shiftKey: true, keyCode: 88 }, true],
    ["Shift + Control + x", { ...mods, ctrlKey: true, shiftKey: true, keyCode: 88 }, true],
    ["Control+x", { ...mods, metaKey: true, keyCode: 88 }, true],
    ["Control+Up", { ...mods, ctrlKey: true, shiftKey: true, keyCode: 38 }, false],
    ["Control+Up", { ...mods, keyCode: 38 }, false],
    ["Del", { ...mods, keyCode: 46 }, true],
    ["Shift+Backspace", { ...mods, keyCode: 8 }, false],
    ["F2", { ...mods, keyCode: 113 }, true],
    ["/", { ...mods, keyCode: 191 }, true],
  ])("%s against %j → %s", (shortcut, event, expected) => {
    expect(sameCodes(eventCodes(event), shortcutCodes(shortcut))).toBe(expected);
  });
});

async function open(opt = {}) {
  const { mindMap } = createEngine(tree(["R", [["A", ["A1", "A2"]], "B"]]), {
    layout: "mindMap",
    enableShortcutOnlyWhenMouseInSvg: false,
    defaultInsertSecondLevelNodeText: "새 가지",
    defaultInsertBelowSecondLevelNodeText: "새 주제",
    ...opt,
  });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

function press(keyCode: number, init: KeyboardEventInit = {}, target: EventTarget = document.body) {
  const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  Object.defineProperty(e, "keyCode", { value: keyCode });
  target.dispatchEvent(e);
  return e;
}

const texts = (mm: MindMap) => mm.renderer.renderTree!.children!.map((c) => c.data.text);

describe("KeyCommand", () => {
  it("runs the engine shortcuts for keys pressed on the page", async () => {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "B");
    await settle(mm);
    const e = press(13);
    expect(e.defaultPrevented).toBe(true);
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B", "새 가지"]);
    // Its editor opened, so the whole map is set aside: Delete does nothing until it closes.
    press(46);
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B", "새 가지"]);
    press(13, {}, mm.textEdit.textEditNode!);
    await settle(mm);
    expect(mm.textEdit.isShowTextEdit()).toBe(false);
    expect(texts(mm)).toEqual(["A", "B", "새 가지"]);
    press(46);
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B"]);
  });

  // The letter opens the new node's editor as typing does; Enter closes it, as it would once open.
  it.each([
    ["a letter", 88, true],
    ["Enter", 13, false],
  ])(
    "%s already waiting when Tab is handled acts on the new node's editor",
    async (_key, code, stillEditing) => {
      const mm = await open({
        enableAutoEnterTextEditWhenKeydown: true,
        autoEmptyTextWhenKeydownEnterEdit: true,
      });
      mm.execCommand("GO_TARGET_NODE", "A");
      await settle(mm);
      // On a busy page the next key is queued before Tab's work is done.
      const nextKey = new Promise((r) => setTimeout(r, 0));
      press(9);
      await nextKey;
      press(code, {}, document.activeElement ?? document.body);
      await settle(mm);
      const a = mm.renderer.renderTree!.children![0];
      expect(a.data.text).toBe("A");
      expect(a.children!.map((c) => c.data.text)).toEqual(["A1", "A2", "새 주제"]);
      expect(texts(mm)).toEqual(["A", "B"]);
      expect(mm.textEdit.getCurrentEditNode()?.uid).toBe(stillEditing ? a.children![2].data.uid : undefined);
    },
  );

  it("ignores keys that belong to an input-method composition", async () => {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "B");
    await settle(mm);
    for (const code of [13, 9]) press(code, { isComposing: true });
    press(229);
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B"]);
  });

  it("does nothing for keys pressed in a text box, or while paused", async () => {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "B");
    await settle(mm);
    const input = document.body.appendChild(document.createElement("input"));
    press(46, {}, input);
    mm.keyCommand.pause();
    press(46);
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B"]);
    mm.keyCommand.recovery();
    press(46);
    await settle(mm);
    expect(texts(mm)).toEqual(["A"]);
    input.remove();
  });

  it.each([
    ["Ctrl+Y", { ctrlKey: true }, 89],
    ["Ctrl+Shift+Z", { ctrlKey: true, shiftKey: true }, 90],
  ])("redoes with %s after Ctrl+Z undid", async (_keys, init, keyCode) => {
    const mm = await open();
    mm.execCommand("GO_TARGET_NODE", "B");
    await settle(mm);
    press(46);
    await settle(mm);
    press(90, { ctrlKey: true });
    await settle(mm);
    expect(texts(mm)).toEqual(["A", "B"]);
    press(keyCode, init);
    await settle(mm);
    expect(texts(mm)).toEqual(["A"]);
  });

  it("removes a shortcut's function, and keeps the map aside until restored", async () => {
    const mm = await open();
    let n = 0;
    const fn = () => n++;
    mm.keyCommand.addShortcut("Control+Shift+k | F9", fn);
    press(75, { ctrlKey: true, shiftKey: true });
    press(120);
    expect(n).toBe(2);
    mm.keyCommand.save();
    press(120);
    mm.keyCommand.restore();
    press(120);
    expect(n).toBe(3);
    mm.keyCommand.removeShortcut("F9", fn);
    press(120);
    expect(n).toBe(3);
    expect(mm.keyCommand.getShortcutFn("Control+Shift+k")).toEqual([fn]);
  });
});
