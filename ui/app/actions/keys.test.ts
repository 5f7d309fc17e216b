import { describe, expect, it, test } from "vitest";
import { ACTIONS, actionById, actionTitle, type ActionContext } from "./actions";
import { keyConflicts, keymapFromSettings, keyTextOf, matchesSearch, normalizeKeys } from "./keys";
import { shortcutForPress } from "./dispatcher";
import { SHORTCUTS } from "./shortcuts";

const press = (
  code: string,
  mods: { ctrl?: boolean; alt?: boolean; shift?: boolean; key?: string } = {},
) => ({
  code,
  key: mods.key ?? "x",
  ctrlKey: !!mods.ctrl,
  altKey: !!mods.alt,
  shiftKey: !!mods.shift,
});

describe("key text of a press", () => {
  test.each([
    [press("KeyK", { ctrl: true, shift: true, key: "ㅏ" }), "Ctrl+Shift+K"],
    [press("Digit3", { alt: true }), "Alt+3"],
    [press("Numpad7"), "7"],
    [press("F12"), "F12"],
    [press("F13"), ""],
    [press("Equal", { ctrl: true }), "Ctrl+="],
    [press("NumpadAdd", { ctrl: true }), "Ctrl+="],
    [press("NumpadSubtract"), "-"],
    [press("Backslash", { ctrl: true }), "Ctrl+\\"],
    [press("Escape"), "Esc"],
    [press("ArrowUp", { ctrl: true, alt: true }), "Ctrl+Alt+↑"],
    [press("ShiftLeft", { shift: true, key: "Shift" }), ""],
    [press("ControlLeft", { ctrl: true, key: "Control" }), ""],
    [press("AltLeft", { alt: true, key: "Alt" }), ""],
    [press("Semicolon"), ""],
  ])("%o gives %s", (e, text) => {
    expect(keyTextOf(e)).toBe(text);
  });

  test("Meta (the desktop's Super key) is not Ctrl", () => {
    expect(keyTextOf({ ...press("KeyS"), metaKey: true } as never)).toBe("S");
  });
});

test.each([
  ["shift+ctrl+k", "Ctrl+Shift+K"],
  [" Alt + shift + 1 ", "Alt+Shift+1"],
  ["SHIFT+ALT+CTRL+f5", "Ctrl+Alt+Shift+f5"],
  ["ctrl++", "ctrl"],
  ["", ""],
  ["Ctrl+Space", "Ctrl+Space"],
  ["ctrl+]", "Ctrl+]"],
])("normal form of %j is %j", (text, norm) => {
  expect(normalizeKeys(text)).toBe(norm);
});

describe("conflicts", () => {
  test("the default table has none", () => {
    expect(keyConflicts({})).toEqual([]);
  });

  test.each([
    [{ summary: "Ctrl+A" }, ["Ctrl+A: 요약 추가 · 모두 선택"]],
    [{ bold: "ctrl+k" }, ["Ctrl+K: 굵게 · 명령 찾기"]],
    [{ bold: "Ctrl+Z", italic: "ctrl+z" }, ["Ctrl+Z: 실행 취소 · 굵게", "ctrl+z: 실행 취소 · 기울임"]],
    [{ palette: "" }, []],
    [{ bold: "Ctrl+Shift+Z" }, ["Ctrl+Shift+Z: 다시 실행 · 굵게"]],
  ])("%o gives %o", (keymap, texts) => {
    expect(keyConflicts(keymap)).toEqual(texts);
  });
});

test("the table has 67 shortcuts with distinct ids, twelve of them the engine's", () => {
  expect(SHORTCUTS).toHaveLength(67);
  expect(new Set(SHORTCUTS.map((s) => s.id)).size).toBe(67);
  expect(SHORTCUTS.filter((s) => s.engine)).toHaveLength(12);
  expect(ACTIONS.map((a) => a.id)).toEqual(SHORTCUTS.map((s) => s.id));
  // Every shortcut the application dispatches, except the key tips, has an action.
  expect(ACTIONS.filter((a) => !a.engine && !a.run).map((a) => a.id)).toEqual(["keytips"]);
});

describe("which shortcut a press means", () => {
  test.each([
    ["Ctrl+S", {}, { editing: true, dialog: null }, "save"],
    ["Ctrl+B", {}, { editing: true, dialog: null }, null],
    ["Ctrl+B", {}, { editing: false, dialog: null }, "bold"],
    ["Ctrl+K", {}, { editing: true, dialog: "palette" }, "palette"],
    ["Ctrl+K", {}, { editing: false, dialog: "onboard" }, null],
    ["Ctrl+K", {}, { editing: false, dialog: "settings" }, null],
    ["Ctrl+S", {}, { editing: false, dialog: "palette" }, null],
    ["F4", {}, { editing: true, dialog: null }, null],
    // The dispatcher comes before the engine: a remapped key wins over the engine's own.
    ["Ctrl+A", { summary: "ctrl+a" }, { editing: false, dialog: null }, "summary"],
    ["Ctrl+Shift+K", { bold: "shift+ctrl+k" }, { editing: false, dialog: null }, "bold"],
    ["Ctrl+B", { bold: "Ctrl+Shift+K" }, { editing: false, dialog: null }, null],
    ["Enter", {}, { editing: false, dialog: null }, null],
    ["Alt+1", { level1: "Alt+Shift+9" }, { editing: false, dialog: null }, null],
    // With the map hidden under the outline, keys on its topics or view rest; the others act.
    ["F2", {}, { editing: false, dialog: null, mapHidden: true }, null],
    ["Ctrl+B", {}, { editing: false, dialog: null, mapHidden: true }, null],
    ["Ctrl+=", {}, { editing: false, dialog: null, mapHidden: true }, null],
    ["Ctrl+Shift+O", {}, { editing: true, dialog: null, mapHidden: true }, "outline"],
    ["Ctrl+S", {}, { editing: false, dialog: null, mapHidden: true }, "save"],
    ["F5", {}, { editing: false, dialog: null, mapHidden: true }, "present"],
  ] as const)("%s with %o where %o is %s", (keys, keymap, where, id) => {
    expect(shortcutForPress(keys, keymap, where)).toBe(id);
  });
});

describe("actions", () => {
  const ctx = (over: Partial<ActionContext>): ActionContext => ({
    engine: null,
    notify: () => {},
    hasMap: () => true,
    ...over,
  });

  test("an action is enabled only with its surface, and one needing a map only with a map", () => {
    const save = actionById("save")!;
    expect(save.enabled(ctx({}))).toBe(false);
    expect(save.enabled(ctx({ saveNow: () => {} }))).toBe(true);
    expect(save.enabled(ctx({ saveNow: () => {}, hasMap: () => false }))).toBe(false);
    expect(actionById("help")!.enabled(ctx({ openShortcutList: () => {}, hasMap: () => false }))).toBe(true);
    expect(actionById("undo")!.enabled(ctx({}))).toBe(false);
  });

  test("an action needing a map does nothing without one", () => {
    let saved = 0;
    actionById("save")!.run!(ctx({ saveNow: () => saved++, hasMap: () => false }));
    expect(saved).toBe(0);
    actionById("save")!.run!(ctx({ saveNow: () => saved++ }));
    expect(saved).toBe(1);
  });

  test("titles carry the current keys", () => {
    expect(actionTitle("bold", {})).toBe("굵게 (Ctrl+B)");
    expect(actionTitle("bold", { bold: "Ctrl+Shift+B" })).toBe("굵게 (Ctrl+Shift+B)");
    expect(actionTitle("bold", { bold: "" })).toBe("굵게");
  });
});

test.each([
  ["", "굵게 Ctrl+B", true],
  ["ctrl+b", "굵게 Ctrl+B", true],
  ["ㄱㄱ", "굵게 Ctrl+B", true],
  ["ㅁ ㅅ", "명령 찾기 Ctrl+K", false],
  ["ㅁㄹ ㅊ", "명령 찾기 Ctrl+K", true],
  ["ㅁㄹㅋ", "명령 찾기 Ctrl+K", false],
  ["ㄲ", "이 주제만 삭제", false],
  ["ㅂ", "F5", false],
])("search %j in %j: %s", (query, text, hit) => {
  expect(matchesSearch(query, text)).toBe(hit);
});

describe("the key map read from the settings", () => {
  it.each([
    [{}, null],
    [{ prefs: { keymap: "ctrl+b" } }, null],
    [{ prefs: { keymap: ["ctrl+b"] } }, null],
    [{ prefs: { keymap: { bold: "Ctrl+Shift+B", italic: 3 } } }, { bold: "Ctrl+Shift+B" }],
  ])("%j gives %j", (settings, expected) => {
    expect(keymapFromSettings(settings)).toEqual(expected);
  });
});
