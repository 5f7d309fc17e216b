import { describe, expect, it } from "vitest";
import { ghostHintPlace, ghostPositions, toolbarPlace, type Box } from "./placement";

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
