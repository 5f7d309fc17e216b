import { describe, expect, it } from "vitest";
import { clampDialogMove } from "./modalDrag";

const viewport = { width: 1280, height: 800 };
const box = { left: 400, top: 200, width: 480 };

describe("clampDialogMove", () => {
  it.each([
    ["a small move", 30, -20, 30, -20],
    ["far left keeps 80 px inside", -5000, 0, 80 - 400 - 480, 0],
    ["far right keeps 80 px inside", 5000, 0, 1280 - 80 - 400, 0],
    ["above the window stops at its top", 0, -900, 0, -200],
    ["below stops 48 px above the bottom", 0, 900, 0, 800 - 48 - 200],
  ])("%s", (_name, dx, dy, wantX, wantY) => {
    expect(clampDialogMove(box, dx, dy, viewport)).toEqual({ dx: wantX, dy: wantY });
  });
});
