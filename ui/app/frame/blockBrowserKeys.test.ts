import { describe, expect, it } from "vitest";
import { isBlockedKey } from "./blockBrowserKeys";

const key = (k: string, mods: { ctrl?: boolean; shift?: boolean; meta?: boolean } = {}) => ({
  key: k,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
});

describe("isBlockedKey", () => {
  // key, outside a text field, inside one
  it.each([
    ["F5", key("F5"), true, true],
    ["F12", key("F12"), true, true],
    ["F1 (the program's help)", key("F1"), false, false],
    ["Ctrl+R", key("r", { ctrl: true }), true, true],
    ["Ctrl+Shift+R", key("R", { ctrl: true, shift: true }), true, true],
    ["Ctrl+P", key("p", { ctrl: true }), true, false],
    ["Cmd+U", key("u", { meta: true }), true, false],
    ["Ctrl+F", key("f", { ctrl: true }), true, false],
    ["Ctrl+Shift+I", key("I", { ctrl: true, shift: true }), true, true],
    ["Ctrl+Shift+C", key("C", { ctrl: true, shift: true }), true, true],
    ["Ctrl+C (copy)", key("c", { ctrl: true }), false, false],
    ["Ctrl+=", key("=", { ctrl: true }), true, true],
    ["Ctrl+0", key("0", { ctrl: true }), true, true],
    ["Ctrl+Shift++", key("+", { ctrl: true, shift: true }), true, true],
    ["a plain letter", key("r"), false, false],
  ])("%s", (_name, e, outside, inside) => {
    expect(isBlockedKey(e, false)).toBe(outside);
    expect(isBlockedKey(e, true)).toBe(inside);
  });
});
