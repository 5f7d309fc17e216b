import { describe, expect, it } from "vitest";
import { defaultTheme } from "./defaultTheme";
import { getShapePadding } from "./shape";
import { Style, type StyleTarget } from "./Style";
import { defineTheme, THEME_EXISTS_ERROR, themes } from "./themeRegistry";

function target(
  layerIndex: number,
  data: Record<string, unknown> = {},
  isGeneralization = false,
): StyleTarget {
  return { layerIndex, isGeneralization, getData: () => data, parent: null };
}

const style = (t: StyleTarget) => new Style(t, () => defaultTheme);

describe("style resolution", () => {
  it.each([
    [0, "fillColor", "#549688"],
    [1, "fillColor", "#fff"],
    [1, "fontSize", 16],
    [2, "fontSize", 14],
    [5, "color", "#6a6d6c"],
    [1, "borderWidth", 1],
  ])("layer %i resolves %s to %s", (layer, key, value) => {
    expect(style(target(layer)).merge(key)).toBe(value);
  });

  it("lets the node's own data win for that node only", () => {
    expect(style(target(1, { fillColor: "#123" })).merge("fillColor")).toBe("#123");
    expect(style(target(1)).merge("fillColor")).toBe("#fff");
  });

  it("resolves a summary through its own block whatever its layer", () => {
    expect(style(target(0, {}, true)).merge("fillColor")).toBe("#fff");
    expect(style(target(0, {}, true)).merge("fontWeight")).toBe("normal");
  });

  it("falls back to the top level and then to the empty text", () => {
    expect(style(target(0, {}, true)).merge("lineMarkerDir")).toBe("");
    expect(style(target(1)).merge("lineColor")).toBe("#549688");
    expect(style(target(1)).merge("noSuchKey")).toBe("");
    // Asked at the top level, a level block is not consulted.
    expect(style(target(0)).merge("fillColor", true)).toBe("");
  });

  it("inherits line keys from the nearest ancestor", () => {
    const parent = target(1, { lineColor: "#f00", lineWidth: 3 });
    const child = { ...target(2, { lineWidth: 2 }), parent };
    const s = style(child).lineStyle(true);
    expect(s).toEqual({ width: 2, color: "#f00", dasharray: "none" });
    expect(style(child).lineStyle(false).color).toBe("#549688");
  });
});

describe("shape padding", () => {
  it.each([
    ["rectangle", 100, 20, 15, 5, 0, 0],
    ["roundedRectangle", 10, 20, 15, 5, 5, 0],
    ["roundedRectangle", 40, 20, 15, 5, 0, 0],
    ["diamond", 100, 20, 15, 5, 50, 10],
    ["parallelogram", 100, 20, 0, 5, 15, 0],
    ["parallelogram", 100, 20, 15, 5, 0, 0],
    ["ellipse", 100, 20, 0, 0, 15, 5],
    ["circle", 120, 20, 15, 5, 0, 60],
    ["circle", 20, 120, 15, 5, 40, 0],
  ])("%s on %i×%i with padding %i×%i adds %i×%i", (shape, w, h, px, py, ex, ey) => {
    expect(getShapePadding(shape, w, h, px, py)).toEqual({ paddingX: ex, paddingY: ey });
  });

  it("makes a circle's box square", () => {
    const p = getShapePadding("circle", 120, 20, 15, 5);
    expect(120 + 2 * 15 + 2 * p.paddingX).toBe(150);
    expect(20 + 2 * 5 + 2 * p.paddingY).toBe(150);
  });
});

describe("theme registry", () => {
  it("refuses a name already taken and keeps the template", () => {
    const before = themes.default;
    expect(defineTheme("default", { lineColor: "#000" })?.message).toBe(THEME_EXISTS_ERROR);
    expect(themes.default).toBe(before);
    expect(defineTheme("testDark", { lineColor: "#000", root: { fillColor: "#111" } })).toBeUndefined();
    expect(themes.testDark).toMatchObject({ lineColor: "#000", root: { fillColor: "#111", color: "#fff" } });
  });
});
