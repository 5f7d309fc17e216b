import { describe, expect, it } from "vitest";
import { initialMenuPlace, placeFloating } from "./Menu";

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

  // At the pointer: the place found first, as an empty box, with the drawn size.
  const at = (left: number, top: number) => ({ left, top, right: left, bottom: top });
  it.each([
    ["fits", at(100, 100), { width: 248, height: 300 }, { left: 100, top: 100, maxHeight: 784 }],
    [
      "overflows at the bottom",
      at(100, 760),
      { width: 248, height: 300 },
      { left: 100, top: 492, maxHeight: 784 },
    ],
    [
      "taller than the window: capped",
      at(100, 760),
      { width: 248, height: 900 },
      { left: 100, top: 8, maxHeight: 784 },
    ],
    [
      "wider than the room on the right",
      at(1010, 100),
      { width: 300, height: 100 },
      { left: 972, top: 100, maxHeight: 784 },
    ],
  ])("once drawn: %s", (_name, anchor, menu, expected) => {
    expect(placeFloating(anchor, menu, win)).toEqual(expected);
  });

  // A drop-down under a trigger at (600, 50)-(650, 90), 4 px away, in a window of 800 × 520.
  const small = { width: 800, height: 520 };
  const trigger = { left: 600, top: 50, right: 650, bottom: 90 };
  const low = { left: 600, top: 440, right: 650, bottom: 480 };
  it.each([
    [
      "below, moved left by its measured width",
      trigger,
      { width: 243, height: 300 },
      {},
      { left: 549, top: 94, maxHeight: 418 },
    ],
    [
      "taller than the room below: capped there",
      trigger,
      { width: 360, height: 900 },
      {},
      { left: 432, top: 94, maxHeight: 418 },
    ],
    [
      "capped at a given height",
      trigger,
      { width: 210, height: 900 },
      { maxHeight: 364 },
      { left: 582, top: 94, maxHeight: 364 },
    ],
    [
      "no room below: above the trigger",
      low,
      { width: 210, height: 200 },
      {},
      { left: 582, top: 236, maxHeight: 428 },
    ],
    [
      "more than either room: on the larger side, capped",
      low,
      { width: 210, height: 900 },
      {},
      { left: 582, top: 8, maxHeight: 428 },
    ],
  ])("a drop-down: %s", (_name, anchor, menu, options, expected) => {
    expect(placeFloating(anchor, menu, small, { gap: 4, flip: true, ...options })).toEqual(expected);
  });
});
