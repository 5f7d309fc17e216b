import { describe, expect, it } from "vitest";
import { ghostHintPlace, ghostPositions, popupPlace, toolbarPlace, type Box } from "./placement";

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });
// The engine container: 800 × 600 at (100, 50) on the page.
const E = box(100, 50, 900, 650);
const W = 200;

describe("mini toolbar placement", () => {
  it.each([
    {
      what: "above when more than 60 px are free",
      boxes: [box(400, 300, 500, 330)],
      want: { x: 250, y: 202, below: false },
    },
    {
      what: "below a selection 50 px under the top",
      boxes: [box(400, 100, 500, 130)],
      want: { x: 250, y: 90, below: true },
    },
    {
      what: "below at exactly 60 px",
      boxes: [box(400, 110, 500, 140)],
      want: { x: 250, y: 100, below: true },
    },
    {
      what: "spanning several nodes",
      boxes: [box(150, 300, 250, 330), box(600, 400, 700, 430)],
      want: { x: 225, y: 202, below: false },
    },
    {
      what: "clamped to 8 px from the left",
      boxes: [box(103, 300, 103, 330)],
      want: { x: 8, y: 202, below: false },
    },
    {
      what: "clamped to 8 px from the right",
      boxes: [box(880, 300, 900, 330)],
      want: { x: 592, y: 202, below: false },
    },
    {
      what: "leaving out undrawn nodes",
      boxes: [null, box(400, 300, 500, 330)],
      want: { x: 250, y: 202, below: false },
    },
  ])("$what", ({ boxes, want }) => {
    expect(toolbarPlace(E, boxes, W)).toEqual(want);
  });

  it("lifts a toolbar wrapped onto two rows clear of the selection; one row sits as before", () => {
    const selection = [box(400, 300, 500, 330)];
    expect(toolbarPlace(E, selection, W, 38)?.y).toBe(202);
    // 70 px high: its bottom 10 px above the selection's top (250 in the container).
    expect(toolbarPlace(E, selection, W, 70)?.y).toBe(170);
    expect(toolbarPlace(E, [box(400, 100, 500, 130)], W, 70)?.y).toBe(90);
  });

  it.each([
    { what: "nothing drawn", boxes: [null] },
    { what: "scrolled above the stage", boxes: [box(400, 0, 500, 40)] },
    { what: "scrolled below the stage", boxes: [box(400, 660, 500, 700)] },
  ])("shows nothing with $what", ({ boxes }) => {
    expect(toolbarPlace(E, boxes, W)).toBeNull();
  });
});

describe("ghost buttons", () => {
  // The root's box relative to the container: centre (400, 300).
  const R = box(350, 283, 450, 317);
  it.each([
    {
      layout: "mindMap",
      want: [
        [530, 243],
        [530, 323],
        [160, 283],
      ],
    },
    {
      layout: "logicalStructure",
      want: [
        [530, 227],
        [530, 283],
        [530, 339],
      ],
    },
    {
      layout: "logicalStructureLeft",
      want: [
        [160, 227],
        [160, 283],
        [160, 339],
      ],
    },
    {
      layout: "organizationStructure",
      want: [
        [207, 373],
        [345, 373],
        [483, 373],
      ],
    },
    {
      layout: "catalogOrganization",
      want: [
        [207, 373],
        [345, 373],
        [483, 373],
      ],
    },
    {
      layout: "timeline",
      want: [
        [498, 237],
        [632, 329],
        [766, 237],
      ],
    },
    {
      layout: "verticalTimeline",
      want: [
        [530, 243],
        [530, 323],
        [160, 283],
      ],
    },
    {
      layout: "fishbone",
      want: [
        [498, 237],
        [632, 329],
        [766, 237],
      ],
    },
    {
      layout: "rightFishbone",
      want: [
        [498, 237],
        [632, 329],
        [766, 237],
      ],
    },
  ])("$layout", ({ layout, want }) => {
    expect(ghostPositions(layout, R).map((p) => [p.x, p.y])).toEqual(want);
  });

  it("puts the hint lower under an organisation chart", () => {
    expect(ghostHintPlace("organizationStructure", R)).toEqual({ x: 400, y: 427 });
    expect(ghostHintPlace("mindMap", R)).toEqual({ x: 400, y: 343 });
  });
});

describe("mini toolbar pop-up placement", () => {
  const WIN = { width: 1280, height: 800 };
  // A node in the middle of the window with the toolbar above it; the fill button on the toolbar.
  const node = box(752, 388, 834, 433);
  const bar = box(650, 340, 950, 378);
  const button = box(748, 344, 778, 374);
  const cases: { what: string; args: Parameters<typeof popupPlace>; want: { left: number; top: number } }[] =
    [
      {
        what: "a small grid above the toolbar, away from the node",
        args: [button, bar, node, { width: 150, height: 76 }, WIN],
        want: { left: 748, top: 258 },
      },
      {
        what: "a tall panel with no room above or below: beside node and toolbar, inside the window",
        args: [button, bar, node, { width: 268, height: 420 }, WIN],
        want: { left: 956, top: 340 },
      },
      {
        what: "the toolbar below a node near the top: under the toolbar",
        args: [
          box(748, 130, 778, 160),
          box(650, 126, 950, 164),
          box(752, 70, 834, 116),
          { width: 150, height: 76 },
          WIN,
        ],
        want: { left: 748, top: 170 },
      },
      {
        what: "a tall panel near the right edge: on the left of node and toolbar",
        args: [
          box(1098, 344, 1128, 374),
          box(1000, 340, 1272, 378),
          box(1100, 388, 1180, 433),
          { width: 268, height: 420 },
          WIN,
        ],
        want: { left: 726, top: 340 },
      },
      {
        what: "a window too small to spare the toolbar still spares the node",
        args: [
          box(298, 256, 328, 286),
          box(200, 252, 500, 290),
          box(300, 300, 380, 345),
          { width: 268, height: 420 },
          { width: 700, height: 520 },
        ],
        want: { left: 424, top: 92 },
      },
    ];
  it.each(cases)("$what", ({ args, want }) => {
    expect(popupPlace(...args)).toEqual(want);
  });
});
