import { describe, expect, it } from "vitest";
import { noteBoxColumn, noteBoxRow } from "./noteBoxPlace";

// The smallest window is 800 × 520; the edge gap is 8 and the readable width 160.
describe("the note box's column", () => {
  it.each([
    // what, icon's left, unwrapped width, window width → left, width
    ["fits at its place", 300, 220, 800, { left: 300, width: 220 }],
    [
      "wraps at its place while the room right of the icon is readable",
      500,
      400,
      800,
      { left: 500, width: 292 },
    ],
    ["near the right edge moves left to the readable width", 718, 220, 800, { left: 632, width: 160 }],
    [
      "near the right edge, a narrow note moves only by its own width",
      760,
      90,
      800,
      { left: 702, width: 90 },
    ],
    ["an icon past the right edge keeps the box inside", 900, 220, 800, { left: 632, width: 160 }],
    ["a note wider than the window takes the window less its edges", 0, 2000, 800, { left: 0, width: 784 }],
    ["an icon past the left edge keeps the box inside", -40, 220, 800, { left: 0, width: 220 }],
    ["a window narrower than the readable width gives what it has", 50, 220, 150, { left: 8, width: 134 }],
  ])("%s", (_what, anchorX, naturalWidth, viewWidth, expected) => {
    expect(noteBoxColumn(anchorX, naturalWidth, viewWidth)).toEqual(expected);
  });
});

describe("the note box's row", () => {
  it.each([
    // what, icon's top + icon height, height at its width, window height → top, height it may take
    ["fits below the icon", 160, 222, 520, { top: 160, maxHeight: 504 }],
    ["near the bottom moves up just enough", 475, 222, 520, { top: 290, maxHeight: 504 }],
    ["taller than the window fills it and scrolls", 160, 1200, 520, { top: 8, maxHeight: 504 }],
    ["an icon above the window keeps the box inside", -30, 100, 520, { top: 0, maxHeight: 504 }],
  ])("%s", (_what, anchorY, height, viewHeight, expected) => {
    expect(noteBoxRow(anchorY, height, viewHeight)).toEqual(expected);
  });
});
