// The editor's seven map themes, font choices, line styles and offered layouts.

export interface Palette {
  bg: string;
  rootFill: string;
  rootText: string;
  nodeText: string;
  branches: string[];
  dark?: boolean;
}

export interface MapTheme {
  id: string;
  name: string;
  desc: string;
  palette: Palette;
}

export const DEFAULT_FONT =
  "'Pretendard Variable', Pretendard, -apple-system, 'Malgun Gothic', '맑은 고딕', sans-serif";

export const fontChoices: Array<{ label: string; value: string }> = [
  { label: "프리텐다드", value: DEFAULT_FONT },
  { label: "맑은 고딕", value: "'Malgun Gothic', '맑은 고딕', sans-serif" },
  { label: "나눔고딕", value: "'NanumGothic', '나눔고딕', 'Malgun Gothic', sans-serif" },
  { label: "나눔명조", value: "'NanumMyeongjo', '나눔명조', 'Batang', serif" },
  { label: "바탕", value: "'Batang', '바탕', serif" },
  { label: "궁서", value: "'Gungsuh', '궁서', serif" },
];

export const lineStyles: Array<{ value: string; label: string }> = [
  { value: "curve", label: "곡선" },
  { value: "straight", label: "꺾은선" },
  { value: "direct", label: "직선" },
];

export const layoutChoices: Array<{ value: string; label: string }> = [
  { value: "mindMap", label: "마인드맵" },
  { value: "logicalStructure", label: "오른쪽 트리" },
  { value: "logicalStructureLeft", label: "왼쪽 트리" },
  { value: "catalogOrganization", label: "조직도" },
  { value: "organizationStructure", label: "가로 펼침 조직도" },
  { value: "timeline", label: "타임라인" },
  { value: "timeline2", label: "교차 타임라인" },
  { value: "verticalTimeline", label: "세로 타임라인" },
  { value: "fishbone", label: "피쉬본" },
  { value: "rightFishbone", label: "오른쪽 피쉬본" },
];

const theme = (id: string, name: string, desc: string, palette: Palette): MapTheme => ({
  id,
  name,
  desc,
  palette,
});

export const mapThemes: MapTheme[] = [
  theme("dancheong", "단청", "또렷한 전통 오방색", {
    bg: "#FAF8F4",
    rootFill: "#1F3A5F",
    rootText: "#FFFFFF",
    nodeText: "#3A3F48",
    branches: ["#C8553D", "#2E86AB", "#D99A00", "#3C8D5A", "#7A5BA8", "#D1495B", "#1F7A8C"],
  }),
  theme("saekdong", "색동", "밝고 경쾌한 무지개", {
    bg: "#FFFDF8",
    rootFill: "#2B2D42",
    rootText: "#FFFFFF",
    nodeText: "#40434F",
    branches: ["#E4572E", "#F3A712", "#4C9F70", "#2E86AB", "#7B4B94", "#E05780", "#0E9AA7"],
  }),
  theme("hanji", "한지", "따뜻한 종이와 흙빛", {
    bg: "#F3ECDF",
    rootFill: "#6B2F25",
    rootText: "#FFF8EE",
    nodeText: "#4A3F35",
    branches: ["#9C4A3A", "#8A7333", "#4E6E58", "#5B6C8F", "#8A5A7A", "#A0703A"],
  }),
  theme("bada", "바다", "시원한 청록 계열", {
    bg: "#F1F7F8",
    rootFill: "#0B4F5C",
    rootText: "#FFFFFF",
    nodeText: "#24444A",
    branches: ["#0E9AA7", "#3D7EB9", "#2A9D8F", "#5465C0", "#16798A", "#4BA3C3"],
  }),
  theme("beotkkot", "벚꽃", "부드러운 봄빛 파스텔", {
    bg: "#FFF8F9",
    rootFill: "#C94F72",
    rootText: "#FFFFFF",
    nodeText: "#5E4650",
    branches: ["#D9577A", "#E08A5C", "#A774C9", "#5E9ED6", "#5DAE8B", "#D99A2B"],
  }),
  theme("meok", "먹", "단정한 흑백 문서용", {
    bg: "#FFFFFF",
    rootFill: "#1A1A1A",
    rootText: "#FFFFFF",
    nodeText: "#333333",
    branches: ["#2B2B2B", "#5C5C5C"],
  }),
  theme("bamhaneul", "밤하늘", "눈이 편한 다크 모드", {
    bg: "#12151C",
    rootFill: "#F2B544",
    rootText: "#14161C",
    nodeText: "#C9CEDA",
    branches: ["#7AA2F7", "#F7768E", "#9ECE6A", "#E0AF68", "#BB9AF7", "#7DCFFF"],
    dark: true,
  }),
];

export function findMapTheme(id: string | undefined | null): MapTheme {
  return mapThemes.find((t) => t.id === id) ?? mapThemes[0];
}

/** The map's stored theme choice (`bmapTheme`). */
export interface MapThemeChoice {
  id: string;
  font: string;
  line?: string;
}

export const defaultThemeChoice = (): MapThemeChoice => ({ id: "dancheong", font: DEFAULT_FONT });

/** A stored choice laid over the default key by key. */
export function readThemeChoice(stored: unknown): MapThemeChoice {
  const out = defaultThemeChoice();
  if (stored && typeof stored === "object") {
    for (const [k, v] of Object.entries(stored as Record<string, unknown>))
      if (typeof v === "string" && v) (out as unknown as Record<string, string>)[k] = v;
  }
  return out;
}
