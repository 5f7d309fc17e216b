// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { applyUiTheme, resolveUiTheme } from "./uiTheme";

describe("resolveUiTheme", () => {
  // mode, accent, system dark, map dark -> dark, tone, accent id
  const cases: Array<[unknown, unknown, boolean, boolean, boolean, string | null, string | null]> = [
    [undefined, undefined, true, false, false, null, null], // absent means "auto": the map decides
    ["auto", undefined, false, true, true, null, null],
    ["auto", undefined, true, false, false, null, null], // the desktop is not asked in "auto"
    ["system", undefined, true, false, true, null, null],
    ["system", undefined, false, true, false, null, null], // nor the map in "system"
    ["light", undefined, true, true, false, null, null],
    ["dark", "", false, false, true, null, null],
    ["navy", "pink", false, false, true, "navy", "pink"],
    ["cream", "blue", true, true, false, "cream", "blue"],
    ["forest", "nonsense", false, false, false, "forest", null],
    ["lavender", undefined, false, false, false, "lavender", null],
    ["bogus", "teal", true, true, true, null, "teal"], // unknown modes act as "auto"
  ];
  it.each(cases)(
    "uiTheme %j accent %j (system dark %s, map dark %s)",
    (uiTheme, accent, systemDark, mapDark, dark, tone, accentId) => {
      const r = resolveUiTheme({ uiTheme, accent, systemDark, mapDark });
      expect({ dark: r.dark, tone: r.tone, accent: r.accent?.id ?? null }).toEqual({
        dark,
        tone,
        accent: accentId,
      });
    },
  );

  it("turns reduced motion on only for true", () => {
    expect(resolveUiTheme({ reduceMotion: true, systemDark: false, mapDark: false }).reduceMotion).toBe(true);
    expect(resolveUiTheme({ reduceMotion: "true", systemDark: false, mapDark: false }).reduceMotion).toBe(
      false,
    );
  });
});

describe("applyUiTheme", () => {
  it("sets and then removes tone, accent and reduced motion on the root element", () => {
    const root = document.createElement("html");
    const inputs = { systemDark: false, mapDark: false };
    applyUiTheme(root, resolveUiTheme({ ...inputs, uiTheme: "navy", accent: "pink", reduceMotion: true }));
    expect(root.dataset.theme).toBe("dark");
    expect(root.dataset.tone).toBe("navy");
    expect(root.dataset.accent).toBe("pink");
    expect(root.style.getPropertyValue("--acc-l")).toBe("#c2185b");
    expect(root.style.getPropertyValue("--acc-d")).toBe("#ff8fb8");
    expect(root.classList.contains("reduce-motion")).toBe(true);

    // "테마 기본" is the empty accent.
    applyUiTheme(root, resolveUiTheme({ ...inputs, uiTheme: "light", accent: "" }));
    expect(root.dataset.theme).toBe("light");
    expect(root.hasAttribute("data-tone")).toBe(false);
    expect(root.hasAttribute("data-accent")).toBe(false);
    expect(root.style.getPropertyValue("--acc-l")).toBe("");
    expect(root.classList.contains("reduce-motion")).toBe(false);
  });
});
