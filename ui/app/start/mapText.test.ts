import { describe, expect, it } from "vitest";
import { matchQuery, relativeTime, tileColor } from "./mapText";

describe("search match", () => {
  it.each([
    ["새 마인드맵", "", true],
    ["새 마인드맵", "  ", true],
    ["Weekly 보고", "weekly", true],
    ["새 마인드맵", "ㅅㅁ", true],
    ["새 맵 (템플릿 선택)", "ㅅ ㅁ", true],
    ["빈 맵 바로 만들기", "ㅅㅁ", false],
    // Initials only for a query of consonants alone.
    ["새 마인드맵", "ㅅ마", false],
  ])("%s / %s → %s", (title, query, want) => {
    expect(matchQuery(title, query)).toBe(want);
  });
});

it("relative time steps from moments to dates", () => {
  const now = new Date(2026, 2, 20, 12, 0, 0).getTime();
  expect([59e3, 60e3, 3599e3, 3600e3, 86400e3, 604799e3].map((d) => relativeTime(now - d, now))).toEqual([
    "방금 전",
    "1분 전",
    "59분 전",
    "1시간 전",
    "1일 전",
    "6일 전",
  ]);
  expect(relativeTime(new Date(2026, 2, 7, 9).getTime(), now)).toBe("2026. 3. 7.");
});

it("the tile colour hashes the title over unsigned 32 bits", () => {
  // A long title overflows 32 bits; the colour must still be one of the eight.
  expect(tileColor("")).toBe("#C8553D");
  expect(tileColor("a")).toBe("#2E86AB"); // 97 mod 8 = 1
  expect(tileColor("새 마인드맵 ".repeat(20))).toMatch(/^#[0-9A-F]{6}$/);
});
