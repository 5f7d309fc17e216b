import { describe, expect, it } from "vitest";
import type { MapSummary } from "../../bridge";
import {
  absoluteTime,
  buildSections,
  isSectionOpen,
  matchQuery,
  newFolderId,
  parseOpenSections,
  railInitial,
  railMaps,
  recentMapTarget,
  relativeTime,
  tileColor,
  TILE_COLORS,
  toHangulInitials,
} from "./navRules";

describe("matchQuery", () => {
  it.each([
    ["한국 여행", "ㅎㄱ", true],
    ["한국 여행", "ㅎ ㄱ", true],
    ["한국 여행", " ㄱㅇㅎ ", true],
    ["한국 여행", "한ㄱ", false],
    ["한국 여행", "ㅇㄱ", false],
    ["한국 여행", "국 여", true],
    ["Weekly Plan", "weekly p", true],
    ["weekly plan", "PLAN", true],
    ["아무 제목", "   ", true],
    ["아무 제목", "xyz", false],
    // Consonants match the initials of syllables only, not a consonant already in the title.
    ["ㅎ메모", "ㅎ", true],
  ])("%j with %j → %s", (title, query, expected) => {
    expect(matchQuery(title, query)).toBe(expected);
  });

  it("turns syllables into their initial consonants, keeping other characters", () => {
    expect(toHangulInitials("한국 여행 A1")).toBe("ㅎㄱ ㅇㅎ A1");
    expect(toHangulInitials("까따빠싸짜")).toBe("ㄲㄸㅃㅆㅉ");
    expect(toHangulInitials("가힣")).toBe("ㄱㅎ");
  });
});

describe("times", () => {
  const now = new Date(2026, 2, 14, 12, 0, 0).getTime();
  it.each([
    [0, "방금 전"],
    [59_000, "방금 전"],
    [60_000, "1분 전"],
    [3_599_000, "59분 전"],
    [3_600_000, "1시간 전"],
    [86_399_000, "23시간 전"],
    [86_400_000, "1일 전"],
    [604_799_000, "6일 전"],
    [604_800_000, "2026. 3. 7."],
  ])("%i ms ago → %s", (ago, text) => {
    expect(relativeTime(now - ago, now)).toBe(text);
  });

  it("absolute time is the date with two-digit hours and minutes", () => {
    expect(absoluteTime(new Date(2026, 2, 7, 9, 5).getTime())).toBe("2026. 3. 7. 09:05");
    expect(absoluteTime(new Date(2026, 11, 31, 23, 59).getTime())).toBe("2026. 12. 31. 23:59");
  });
});

describe("tiles", () => {
  it.each([
    ["", TILE_COLORS[0]],
    ["a", TILE_COLORS[97 % 8]],
    ["ab", TILE_COLORS[(97 * 31 + 98) % 8]],
    // Large sums wrap to 32 bits before the colour is taken.
    ["한국 여행 계획서", TILE_COLORS[7]],
  ])("%j → %s", (title, colour) => {
    expect(tileColor(title)).toBe(colour);
  });

  it("a character outside the basic plane counts once, by its first code unit", () => {
    expect(tileColor("😀")).toBe(TILE_COLORS[0xd83d % 8]);
  });

  it.each([
    ["  회의", "회"],
    ["", "?"],
    ["   ", "?"],
    ["😀 웃음", "😀"],
  ])("rail tile of %j shows %j", (title, ch) => {
    expect(railInitial(title)).toBe(ch);
  });
});

const map = (id: string, title = id): MapSummary => ({ id, title, updatedAt: 0, nodeCount: 1 });
const keysOf = (s: ReturnType<typeof buildSections>) => s.map((x) => x.key);
const idsOf = (s: ReturnType<typeof buildSections>, key: string) =>
  s.find((x) => x.key === key)?.rows.map((m) => m.id);
const none = { pinned: [], recent: [], folders: [], mapFolders: {}, query: "" };

describe("sections", () => {
  it("three maps and no folders: favourites and recent only, recent lists all three", () => {
    const s = buildSections({ ...none, maps: [map("c"), map("b"), map("a")] });
    expect(keysOf(s)).toEqual(["pinned", "recent"]);
    expect(idsOf(s, "recent")).toEqual(["c", "b", "a"]);
    expect(s[0].empty).toBe("☆ 를 눌러 자주 쓰는 맵을 고정하세요");
  });

  it("six maps and no folders add 모든 맵, sorted, and recent keeps six without favourites", () => {
    const maps = ["바", "가", "마", "다", "라", "나"].map((t, i) => map("m" + i, t));
    const s = buildSections({ ...none, maps, pinned: ["m1"], recent: ["m4", "gone", "m0"] });
    expect(keysOf(s)).toEqual(["pinned", "recent", "all"]);
    const all = s[2];
    expect([all.title, all.drop]).toEqual(["모든 맵", null]);
    expect(all.rows.map((m) => m.title)).toEqual(["가", "나", "다", "라", "마", "바"]);
    expect(idsOf(s, "recent")).toEqual(["m4", "m0", "m2", "m3", "m5"]);
  });

  it("with no maps the list says so", () => {
    const s = buildSections({ ...none, maps: [] });
    expect(s.map((x) => [x.key, x.empty])).toEqual([
      ["pinned", "☆ 를 눌러 자주 쓰는 맵을 고정하세요"],
      ["recent", "최근에 연 맵이 없습니다"],
      ["all", "아직 맵이 없습니다"],
    ]);
  });

  it("folders: filed maps in their section, a missing folder counts as unfiled", () => {
    const folders = [
      { id: "f1", name: "업무" },
      { id: "f2", name: "빈 폴더" },
    ];
    const s = buildSections({
      ...none,
      maps: [map("a", "나"), map("b", "가"), map("c", "다")],
      folders,
      mapFolders: { a: "f1", b: "f1", c: "gone" },
    });
    expect(keysOf(s)).toEqual(["pinned", "recent", "f:f1", "f:f2", "all"]);
    expect(idsOf(s, "f:f1")).toEqual(["b", "a"]);
    expect(s[2].drop).toEqual(folders[0]);
    expect(s[3].empty).toBe("맵을 여기로 끌어다 놓으세요");
    const all = s[4];
    expect([all.title, all.drop, all.rows.map((m) => m.id)]).toEqual(["정리 안 된 맵", "unfile", ["c"]]);
  });

  it("every map filed: the unfiled section says so", () => {
    const s = buildSections({
      ...none,
      maps: [map("a")],
      folders: [{ id: "f", name: "x" }],
      mapFolders: { a: "f" },
    });
    expect(s.at(-1)!.empty).toBe("모두 폴더에 정리했어요");
  });

  it("a search hides recent and folder sections and lists matches sorted, favourites still first", () => {
    const s = buildSections({
      ...none,
      maps: [map("a", "한국 여행"), map("b", "가족 행사"), map("c", "회의")],
      pinned: ["a"],
      folders: [{ id: "f", name: "폴더" }],
      mapFolders: { b: "f" },
      query: "ㅎ",
    });
    expect(keysOf(s)).toEqual(["pinned", "all"]);
    expect(s[1].title).toBe("검색 결과");
    expect(idsOf(s, "pinned")).toEqual(["a"]);
    expect(s[1].rows.map((m) => m.title)).toEqual(["가족 행사", "한국 여행", "회의"]);
    expect(buildSections({ ...none, maps: [map("a")], query: "없음" })[1].empty).toBe("검색 결과가 없습니다");
  });

  it("the rail shows favourites first, at most nine", () => {
    const maps = Array.from({ length: 12 }, (_, i) => map("m" + i));
    expect(railMaps(maps, ["m10", "m3"]).map((m) => m.id)).toEqual([
      "m3",
      "m10",
      "m0",
      "m1",
      "m2",
      "m4",
      "m5",
      "m6",
      "m7",
    ]);
  });
});

describe("stored values", () => {
  it("open sections default to the three fixed ones; a folder without a key is closed", () => {
    const open = parseOpenSections("broken");
    expect(["pinned", "recent", "all", "f:x"].map((k) => isSectionOpen(open, k))).toEqual([
      true,
      true,
      true,
      false,
    ]);
    const stored = parseOpenSections({ recent: false, "f:x": true, bad: 1 });
    expect(["pinned", "recent", "f:x", "bad"].map((k) => isSectionOpen(stored, k))).toEqual([
      true,
      false,
      true,
      false,
    ]);
  });

  it("a folder id is f, the time in base 36 and three base-36 characters", () => {
    const seq = [0, 0.5, 0.999];
    expect(newFolderId(1_700_000_000_000, () => seq.shift()!)).toBe(
      "f" + (1_700_000_000_000).toString(36) + "0iz",
    );
    expect(newFolderId()).toMatch(/^f[0-9a-z]+[0-9a-z]{3}$/);
  });
});

describe("recentMapTarget", () => {
  const maps = [map("a"), map("b"), map("c")];
  it.each([
    [["a", "gone", "c"], "a", "c"],
    [["b", "a"], "b", "a"],
    [[], "a", "b"],
    [["a"], "a", "b"],
    [[], null, "a"],
  ])("recent %j, open %s → %s", (recent, open, target) => {
    expect(recentMapTarget(recent, maps, open)).toBe(target);
  });

  it("with only the open map listed there is nowhere to go", () => {
    expect(recentMapTarget(["a"], [map("a")], "a")).toBeNull();
  });
});
