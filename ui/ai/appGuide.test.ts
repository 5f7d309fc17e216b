import { describe, expect, it } from "vitest";
import { buildAppGuide, type GuideState } from "./appGuide";

const base: GuideState = {
  layouts: [
    { value: "mindMap", label: "마인드맵" },
    { value: "catalogOrganization", label: "조직도" },
  ],
  themes: [
    { id: "classic", name: "클래식" },
    { id: "dark", name: "다크" },
  ],
  builtInTemplateCount: 39,
  shortcuts: [
    { label: "하위 주제", keys: "Tab" },
    { label: "저장", keys: "Ctrl+S" },
  ],
  openMapTitle: "계획",
  currentLayout: "spiral",
  currentTheme: "nope",
  folders: [{ id: "f1", name: "업무" }],
  mapFolders: { a: "f1", b: "gone" },
  pinned: ["b"],
  maps: [
    { id: "a", title: "계획", nodeCount: 5, updatedAt: 1 },
    { id: "b", title: "여행", nodeCount: 2, updatedAt: 2 },
  ],
  relativeTime: (ms) => `${ms}분 전`,
};

describe("buildAppGuide", () => {
  it("lists the state lines and the maps with folder, favourite, size and age", () => {
    const lines = buildAppGuide(base).split("\n");
    expect(lines[2]).toContain(
      " · 레이아웃 마인드맵·조직도 · 테마 클래식·다크 · 템플릿 39종과 내 템플릿 저장 · ",
    );
    expect(lines.slice(3)).toEqual([
      "단축키: 하위 주제: Tab / 저장: Ctrl+S",
      "지금 열린 맵: 계획 · 레이아웃 레이아웃 · 테마 클래식",
      "폴더: 업무",
      "맵 목록:",
      "- 계획 (폴더: 업무) · 주제 5개 · 1분 전",
      "- 여행 ★ · 주제 2개 · 2분 전",
    ]);
  });

  it("says (없음) for no open map, folders or maps, and lists at most 200 maps", () => {
    expect(
      buildAppGuide({ ...base, openMapTitle: null, folders: [], maps: [] })
        .split("\n")
        .slice(4),
    ).toEqual([
      "지금 열린 맵: (없음) · 레이아웃 레이아웃 · 테마 클래식",
      "폴더: (없음)",
      "맵 목록:",
      "(없음)",
    ]);
    const maps = Array.from({ length: 250 }, (_, i) => ({
      id: `m${i}`,
      title: `맵${i}`,
      nodeCount: 1,
      updatedAt: 0,
    }));
    const lines = buildAppGuide({ ...base, maps }).split("\n");
    expect(lines.filter((l) => l.startsWith("- 맵"))).toHaveLength(200);
    expect(lines.at(-1)).toMatch(/^- 맵199 /);
  });
});
