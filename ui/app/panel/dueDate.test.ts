import { describe, expect, it } from "vitest";
import { monthWeeks, parseDueDate } from "./dueDate";

describe("a typed due date", () => {
  it.each([
    ["2026-12-25", "2026-12-25"],
    ["20261225", "2026-12-25"],
    ["2026. 12. 25.", "2026-12-25"],
    ["2026.1.5", "2026-01-05"],
    ["2026/03/09", "2026-03-09"],
    ["  2026-12-25 ", "2026-12-25"],
    ["2028-02-29", "2028-02-29"],
  ])("%j is stored as %j", (typed, stored) => {
    expect(parseDueDate(typed)).toBe(stored);
  });

  it.each([
    "",
    "2026",
    "202612",
    "2026122",
    "2026-13-01",
    "2026-02-29",
    "2026-04-31",
    "12/25/2026",
    "내일",
    "2026-12-25 10:00",
    "0000-01-01",
  ])("%j is no date", (typed) => {
    expect(parseDueDate(typed)).toBeNull();
  });
});

describe("the picker's month", () => {
  it("starts on the right weekday and ends on the month's last day", () => {
    // December 2026 begins on a Tuesday and has 31 days.
    const weeks = monthWeeks(2026, 12);
    expect(weeks[0]).toEqual([null, null, 1, 2, 3, 4, 5]);
    expect(weeks.at(-1)).toEqual([27, 28, 29, 30, 31, null, null]);
    expect(monthWeeks(2027, 2).flat().filter(Boolean)).toHaveLength(28);
  });
});
