// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { dragNav, dragPanel, readFrameSizes } from "./layoutPrefs";

afterEach(() => localStorage.clear());

describe("readFrameSizes", () => {
  const cases: Array<[string, Record<string, string>, { nav: string; navW: number; panelW: number }]> = [
    ["nothing stored", {}, { nav: "full", navW: 272, panelW: 300 }],
    [
      "values in range",
      { "bmap.nav": '"compact"', "bmap.navW": "320", "bmap.panelW": "400" },
      { nav: "compact", navW: 320, panelW: 400 },
    ],
    ["too small", { "bmap.navW": "20", "bmap.panelW": "-5" }, { nav: "full", navW: 200, panelW: 260 }],
    ["too large", { "bmap.navW": "5000", "bmap.panelW": "1e9" }, { nav: "full", navW: 440, panelW: 520 }],
    [
      "broken JSON and wrong types",
      { "bmap.nav": "{", "bmap.navW": '"300"', "bmap.panelW": "null" },
      { nav: "full", navW: 272, panelW: 300 },
    ],
    ["unknown mode", { "bmap.nav": '"hidden"' }, { nav: "full", navW: 272, panelW: 300 }],
  ];
  it.each(cases)("%s", (_name, stored, expected) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    expect(readFrameSizes()).toEqual(expected);
  });
});

describe("splitter drags", () => {
  it.each([
    [272, -100, { nav: "full", navW: 200 }], // 172: clamped up, not folded
    [272, -123, { nav: "compact", navW: null }], // 149: folds into the rail
    [56, 94, { nav: "full", navW: 200 }], // out of the rail from 56 px
    [56, 300, { nav: "full", navW: 356 }],
    [300, 400, { nav: "full", navW: 440 }],
  ])("navigation from %i moved %i", (start, dx, expected) => {
    expect(dragNav(start, dx)).toEqual(expected);
  });

  it.each([
    [300, 50, 260], // the panel grows leftwards: moving right shrinks it
    [300, -100, 400],
    [300, -500, 520],
  ])("side panel from %i moved %i", (start, dx, expected) => {
    expect(dragPanel(start, dx)).toBe(expected);
  });
});
