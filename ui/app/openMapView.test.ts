import { describe, expect, it } from "vitest";
import { layoutLabelOf, selectionOfHost, themeInputsOf } from "./openMapView";
import { resolveUiTheme } from "./frame/uiTheme";

describe("what the frame shows of the settings and the open map", () => {
  const choice = (id: string) => ({ themeChoice: { id, font: "x" } });
  it.each([
    ["auto follows a dark map theme", {}, "bamhaneul", { dark: true, tone: null, accent: null }],
    ["auto follows a light map theme", {}, "dancheong", { dark: false, tone: null, accent: null }],
    ["a named theme ignores the map", { uiTheme: "navy" }, "dancheong", { dark: true, tone: "navy" }],
    ["the light theme ignores a dark map", { uiTheme: "light" }, "bamhaneul", { dark: false }],
    ["the accent is read from prefs", { prefs: { accent: "pink" } }, "dancheong", { accent: "pink" }],
    ["an accent at the top level is not the setting", { accent: "pink" }, "dancheong", { accent: null }],
    ["reduced motion from prefs", { prefs: { reduceMotion: true } }, "dancheong", { reduceMotion: true }],
    ["broken prefs count as none", { prefs: "x" }, "dancheong", { reduceMotion: false, accent: null }],
  ])("%s", (_name, settings, mapTheme, expected) => {
    const resolved = resolveUiTheme({ ...themeInputsOf(settings, choice(mapTheme)), systemDark: false });
    const got = { ...resolved, accent: resolved.accent?.id ?? null };
    expect(got).toMatchObject(expected);
  });

  it.each([
    ["mindMap", "마인드맵"],
    ["logicalStructure", "오른쪽 트리"],
    ["rightFishbone", "오른쪽 피쉬본"],
    ["radarLayout", null],
  ])("layout %s is labelled %s", (layout, label) => {
    expect(layoutLabelOf(layout)).toBe(label);
  });

  it.each([
    [0, "", { count: 0, text: "" }],
    [1, "중심 주제", { count: 1, text: "중심 주제" }],
    [3, "", { count: 3, text: "3개 주제" }],
  ])("a selection of %i", (selectionCount, selectionText, expected) => {
    expect(selectionOfHost({ selectionCount, selectionText })).toEqual(expected);
  });
});
