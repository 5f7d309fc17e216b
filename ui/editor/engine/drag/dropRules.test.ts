import { describe, expect, it } from "vitest";
import { axisFor, decide, isReversed, type Candidate } from "./dropRules";

// A node 100 wide and 40 high at (0, 100); neighbours above and below as each case sets them.
const box = { left: 0, top: 100, right: 100, bottom: 140 };
const at = (top: number) => ({ left: 0, top, right: 100, bottom: top + 40 });
const cand = (o: Partial<Candidate> = {}): Candidate => ({
  box,
  isRoot: false,
  prev: null,
  next: null,
  reversed: false,
  ...o,
});

describe("vertical drop test", () => {
  it.each([
    ["middle of the node", cand({ prev: at(0), next: at(200) }), 120, "child"],
    ["gap below, towards the next sibling", cand({ prev: at(0), next: at(200) }), 165, "after"],
    ["gap above, towards the previous sibling", cand({ prev: at(0), next: at(200) }), 75, "before"],
    ["beyond the middle of the gap below", cand({ next: at(200) }), 175, null],
    // Siblings closer than 10 units leave no gap: the node's own quarters decide.
    ["bottom quarter, next sibling touching", cand({ prev: at(55), next: at(145) }), 135, "after"],
    ["top quarter, previous sibling touching", cand({ prev: at(55), next: at(145) }), 105, "before"],
    ["just under the middle, siblings touching", cand({ prev: at(55), next: at(145) }), 125, "child"],
    ["10 units below the last sibling", cand({ prev: at(0) }), 149, "after"],
    ["bottom quarter of the root", cand({ isRoot: true }), 138, "child"],
    ["gap below, order reversed", cand({ next: at(200), reversed: true }), 165, "before"],
  ])("%s", (_what, c, y, kind) => {
    expect(decide(c, "vertical", { x: 50, y }, 1)?.kind ?? null).toBe(kind);
  });

  it("applies only while the pointer lies across the node", () => {
    expect(decide(cand(), "vertical", { x: 101, y: 120 }, 1)).toBeNull();
  });

  it("scales the minimum gap with the view", () => {
    // At 200 % a 15-unit gap on screen is below the 20-pixel minimum: the quarter decides.
    const c = cand({ next: { left: 0, top: 155, right: 100, bottom: 195 } });
    expect(decide(c, "vertical", { x: 50, y: 145 }, 2)).toBeNull();
    expect(decide(c, "vertical", { x: 50, y: 135 }, 2)?.kind).toBe("after");
    expect(decide(c, "vertical", { x: 50, y: 145 }, 1)?.kind).toBe("after");
  });
});

describe("horizontal drop test", () => {
  const row = (left: number) => ({ left, top: 0, right: left + 100, bottom: 40 });
  const c = { box: row(200), isRoot: false, prev: row(0), next: row(400), reversed: false };
  it.each([
    [250, "child"],
    [330, "after"],
    [170, "before"],
  ])("x %d gives %s", (x, kind) => {
    expect(decide(c, "horizontal", { x, y: 20 }, 1)?.kind).toBe(kind);
    expect(decide({ ...c, reversed: true }, "horizontal", { x, y: 20 }, 1)?.kind).toBe(
      kind === "after" ? "before" : kind === "before" ? "after" : kind,
    );
  });
});

describe("per-layout rules", () => {
  it.each([
    ["logicalStructure", 1, "vertical"],
    ["mindMap", 1, "vertical"],
    ["verticalTimeline2", 1, "vertical"],
    ["organizationStructure", 3, "horizontal"],
    ["catalogOrganization", 1, "horizontal"],
    ["catalogOrganization", 2, "vertical"],
    ["timeline", 1, "horizontal"],
    ["fishbone", 1, "horizontal"],
    ["rightFishbone2", 2, "vertical"],
  ] as const)("%s level %d uses the %s test", (layout, level, axis) => {
    expect(axisFor(layout, level)).toBe(axis);
  });

  it.each([
    ["timeline2", 2, "top", true],
    ["timeline2", 2, "bottom", false],
    ["timeline2", 3, "top", false],
    ["fishbone", 2, "top", true],
    ["fishbone", 3, "bottom", true],
    ["rightFishbone", 1, "", true],
    ["fishbone", 1, "", false],
    ["logicalStructure", 2, "top", false],
  ] as const)("%s level %d growing %s: reversed %s", (layout, level, dir, reversed) => {
    expect(isReversed(layout, level, dir)).toBe(reversed);
  });
});
