import { describe, expect, it } from "vitest";
import { hexToRgb, mixColor, rgbToHex } from "./color";
import { DEFAULT_FONT, findMapTheme, mapThemes, readThemeChoice } from "./mapThemes";
import { branchColors, buildThemeConfig, lineColorOf } from "./themeConfig";

describe("colour arithmetic", () => {
  it.each([
    ["#abc", [170, 187, 204]],
    ["#C8553D", [200, 85, 61]],
    ["abcdef", [171, 205, 239]],
  ])("hexToRgb(%s)", (hex, rgb) => expect(hexToRgb(hex)).toEqual(rgb));

  it("rgbToHex clamps, rounds half up and writes lowercase", () => {
    expect(rgbToHex(-4, 300, 10.5)).toBe("#00ff0b");
    expect(mixColor("#000000", "#ffffff", 0.5)).toBe("#808080");
  });
});

describe("branch colours", () => {
  const dancheong = findMapTheme("dancheong").palette;
  it.each([
    ["dancheong", 0, { fillColor: "#f4e4de", borderColor: "#d78674", color: "#7c3526" }],
    ["dancheong", 7, { fillColor: "#f4e4de", borderColor: "#d78674", color: "#7c3526" }],
    ["bamhaneul", 1, { fillColor: "#402833", borderColor: "#be5e72", color: "#fccfd7" }],
  ])("%s node %i", (id, i, expected) => {
    expect(branchColors(findMapTheme(id).palette, i)).toEqual(expected);
  });

  it("meok alternates its two colours", () => {
    const p = findMapTheme("meok").palette;
    expect(branchColors(p, 2)).toEqual(branchColors(p, 0));
    expect(branchColors(p, 1)).not.toEqual(branchColors(p, 0));
  });

  it("line and relation-line colours", () => {
    expect(lineColorOf(dancheong)).toBe("#c0c1c0");
    expect(buildThemeConfig(findMapTheme("dancheong")).associativeLineColor).toBe("#87898d");
    expect(lineColorOf(findMapTheme("bamhaneul").palette)).toBe("#52565f");
  });
});

describe("theme configuration", () => {
  it("an unknown id with no font gives dancheong and the default font stack", () => {
    const choice = readThemeChoice({ id: "nope" });
    expect(findMapTheme(choice.id).id).toBe("dancheong");
    expect(choice.font).toBe(DEFAULT_FONT);
    expect(choice.line).toBeUndefined();
    expect(buildThemeConfig(findMapTheme(choice.id), choice.font, choice.line).lineStyle).toBe("curve");
  });

  it.each([
    ["mindMap", { fillColor: "transparent", borderWidth: 0, fontSize: 14.5, marginX: 40 }],
    ["catalogOrganization", { fillColor: "#FFFFFF", borderWidth: 1, fontSize: 13.5, marginX: 28 }],
  ])("deeper nodes in %s", (layout, expected) => {
    expect(buildThemeConfig(mapThemes[0], DEFAULT_FONT, "direct", layout).node).toMatchObject(expected);
  });

  it("the dark theme's white fills are mixed into its background", () => {
    const cfg = buildThemeConfig(findMapTheme("bamhaneul"), "serif", "straight", "organizationStructure");
    expect(cfg).toMatchObject({
      backgroundColor: "#12151C",
      lineStyle: "straight",
      associativeLineActiveColor: "#F7768E",
    });
    expect((cfg.node as Record<string, unknown>).fillColor).toBe(mixColor("#FFFFFF", "#12151C", 0.05));
    expect((cfg.root as Record<string, unknown>).fontFamily).toBe("serif");
  });
});
