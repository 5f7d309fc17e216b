import { describe, expect, it } from "vitest";
import { initialMenuPlace, settleMenuPlace } from "./Menu";

const win = { width: 1280, height: 800 };

describe("menu placement", () => {
  it.each([
    ["at the pointer", 100, 100, { left: 100, top: 100 }],
    ["near the right edge: 270 px kept", 1200, 100, { left: 1010, top: 100 }],
    ["near the bottom: 40 px kept", 100, 790, { left: 100, top: 760 }],
    ["above the top", 100, -20, { left: 100, top: 8 }],
  ])("%s", (_name, x, y, expected) => {
    expect(initialMenuPlace(x, y, win)).toEqual(expected);
  });

  it.each([
    ["fits", { left: 100, top: 100 }, { width: 248, height: 300 }, { left: 100, top: 100 }],
    [
      "overflows at the bottom",
      { left: 100, top: 760 },
      { width: 248, height: 300 },
      { left: 100, top: 492 },
    ],
    ["taller than the window", { left: 100, top: 760 }, { width: 248, height: 900 }, { left: 100, top: 8 }],
    [
      "wider than the room on the right",
      { left: 1010, top: 100 },
      { width: 300, height: 100 },
      { left: 972, top: 100 },
    ],
  ])("once drawn: %s", (_name, place, menu, expected) => {
    expect(settleMenuPlace(place, menu, win)).toEqual(expected);
  });
});
