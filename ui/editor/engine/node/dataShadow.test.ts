import { describe, expect, it } from "vitest";
import { dataChanged, shadowOf } from "./dataShadow";

describe("reuse comparison", () => {
  const base = { text: "a", uid: "u", expand: true, isActive: false, tag: ["x"], fillColor: "#fff" };
  it.each([
    ["nothing", {}, false],
    ["selection and expansion", { isActive: true, expand: false }, false],
    ["the text", { text: "b" }, true],
    ["a list item", { tag: ["y"] }, true],
    ["a new key", { color: "#000" }, true],
    ["a key set to nothing", { fillColor: undefined }, true],
    ["a new key holding nothing", { note: undefined }, false],
  ])("changing %s: %s", (_label, change, changed) => {
    const shadow = shadowOf(base);
    expect(dataChanged(shadow, { ...base, ...change })).toBe(changed);
  });

  it("notices a removed key", () => {
    const { fillColor: _drop, ...rest } = base;
    expect(dataChanged(shadowOf(base), rest)).toBe(true);
    expect(dataChanged(null, base)).toBe(true);
  });
});
