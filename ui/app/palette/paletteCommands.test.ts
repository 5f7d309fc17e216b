import { describe, expect, it, vi } from "vitest";
import type { MapSummary } from "../../bridge";
import { filterPalette, paletteCommands, type PaletteTargets } from "./paletteCommands";

function targets(hasMap = true): PaletteTargets & { calls: string[] } {
  const calls: string[] = [];
  const log =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args].join(":"));
  return {
    calls,
    hasMap: () => hasMap,
    runAction: log("action"),
    exportMap: log("export"),
    openVersions: log("versions"),
    collapseAll: log("collapse"),
    startPresentation: log("present"),
    applyLayout: log("layout"),
    applyTheme: log("theme"),
    toggleSticker: log("sticker"),
    openSettings: log("settings"),
  };
}

const maps = (titles: string[]): MapSummary[] =>
  titles.map((title, i) => ({ id: `m${i}`, title, updatedAt: 0, nodeCount: 1 }));

describe("palette commands", () => {
  it("lists the fixed commands, then ten layouts, seven themes and sixty stickers, then settings", () => {
    const labels = paletteCommands(targets(), null).map((e) => e.label);
    expect(labels.slice(0, 3)).toEqual(["새 맵 (템플릿 선택)", "빈 맵 바로 만들기", "AI로 맵 만들기"]);
    expect(labels.filter((l) => l.startsWith("레이아웃 · "))).toHaveLength(10);
    expect(labels.filter((l) => l.startsWith("테마 · "))).toEqual(
      ["단청", "색동", "한지", "바다", "벚꽃", "먹", "밤하늘"].map((n) => `테마 · ${n}`),
    );
    expect(labels.filter((l) => l.startsWith("스티커 · "))).toHaveLength(60);
    expect(labels.slice(-2)).toEqual(["단축키 안내", "처음 안내 다시 보기"]);
  });

  it.each([
    [null, "빈 맵 바로 만들기", "Ctrl+N"],
    [{ newMap: "Ctrl+Alt+M" }, "빈 맵 바로 만들기", "Ctrl+Alt+M"],
    [{ newMap: "" }, "빈 맵 바로 만들기", undefined],
    [null, "파일 가져오기", undefined],
    [null, "발표 모드", "F5"],
  ])("with key map %j, %s shows the hint %s", (keymap, label, hint) => {
    const entry = paletteCommands(targets(), keymap).find((e) => e.label === label)!;
    expect(entry.hint).toBe(hint);
  });

  it("runs shortcut rows through the action table and map-only rows only with a map open", () => {
    const open = targets(true);
    const byLabel = (t: ReturnType<typeof targets>, label: string) =>
      paletteCommands(t, null)
        .find((e) => e.label === label)!
        .run();
    byLabel(open, "찾아 바꾸기");
    byLabel(open, "PDF로 내보내기");
    byLabel(open, "레이아웃 · 조직도");
    byLabel(open, "설정 · 단축키 바꾸기");
    expect(open.calls).toEqual([
      "action:replace",
      "export:pdf",
      "layout:catalogOrganization",
      "settings:keys",
    ]);

    const none = targets(false);
    for (const label of ["PDF로 내보내기", "버전 기록", "모두 접기", "테마 · 먹"]) byLabel(none, label);
    expect(none.calls).toEqual([]);
  });
});

describe("palette filter", () => {
  const commands = paletteCommands(targets(), null);
  const labels = (query: string, list: MapSummary[]) =>
    filterPalette(query, commands, list, vi.fn()).map((r) => `${r.kind}:${r.label}`);

  it("with an empty query shows four commands, six maps, then the other commands", () => {
    const rows = labels("", maps(["가", "나", "다", "라", "마", "바", "사", "아"]));
    expect(rows.slice(0, 4).every((r) => r.startsWith("command:"))).toBe(true);
    expect(rows.slice(4, 10)).toEqual(["map:가", "map:나", "map:다", "map:라", "map:마", "map:바"]);
    expect(rows[10]).toBe("command:찾아 바꾸기");
    expect(rows).toHaveLength(commands.length + 6);
    expect(labels("", maps(["하나"])).slice(4, 6)).toEqual(["map:하나", "command:찾아 바꾸기"]);
  });

  it("finds maps and commands by Hangul initials, maps first", () => {
    const rows = labels("ㅅㅁ", maps(["새 마인드맵", "회의록", "수목원"]));
    expect(rows.slice(0, 2)).toEqual(["map:새 마인드맵", "map:수목원"]);
    expect(rows).toContain("command:새 맵 (템플릿 선택)");
    expect(rows).not.toContain("command:빈 맵 바로 만들기");
    expect(rows).not.toContain("map:회의록");
  });

  it("treats a query of blanks as non-empty: every row, maps first", () => {
    const rows = labels("  ", maps(["가", "나"]));
    expect(rows.slice(0, 2)).toEqual(["map:가", "map:나"]);
    expect(rows).toHaveLength(commands.length + 2);
  });

  it("shows at most twenty maps", () => {
    const many = maps(Array.from({ length: 30 }, (_, i) => `회의 ${i + 1}`));
    expect(labels("회의", many)).toHaveLength(20);
  });

  it("opens a map row by its id", () => {
    const open = vi.fn();
    filterPalette("나", [], maps(["가", "나"]), open)[0]!.run();
    expect(open).toHaveBeenCalledWith("m1");
  });
});
