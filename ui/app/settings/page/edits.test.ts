import { describe, expect, it } from "vitest";
import { applyEdit, type SettingsEdit } from "./edits";
import { settingsTarget } from "./sections";

describe("a settings page change", () => {
  const base = {
    docsDir: "",
    uiTheme: "dark",
    pinned: ["a"],
    prefs: { accent: "teal", keymap: { x: "F9" } },
  };
  const cases: Array<[string, SettingsEdit, Record<string, unknown>]> = [
    ["sets a top-level key", { key: "uiTheme", value: "cream" }, { ...base, uiTheme: "cream" }],
    [
      "sets one key of prefs and keeps the others",
      { pref: "reduceMotion", value: false },
      { ...base, prefs: { ...base.prefs, reduceMotion: false } },
    ],
    [
      "removes the accent for the theme's own",
      { pref: "accent", value: undefined },
      { ...base, prefs: { keymap: { x: "F9" } } },
    ],
    ["removes a key chosen as an empty text", { pref: "newLayout", value: "" }, base],
  ];
  it.each(cases)("%s", (_name, edit, want) => {
    const before = structuredClone(base);
    expect(applyEdit(base, edit)).toEqual(want);
    expect(base).toEqual(before);
  });

  it("starts a prefs object when the settings have none (or a broken one)", () => {
    expect(applyEdit({ prefs: [1] }, { pref: "startup", value: "none" })).toEqual({
      prefs: { startup: "none" },
    });
  });
});

describe("where opening the settings page lands", () => {
  it.each([
    [undefined, "general", "providers"],
    ["keys", "keys", "providers"],
    ["ai", "ai", "providers"],
    ["claude", "ai", "agents"],
    ["nonsense", "general", "providers"],
  ])("%s opens %s on the AI tab %s", (id, section, aiTab) => {
    expect(settingsTarget(id)).toEqual({ section, aiTab });
  });
});
