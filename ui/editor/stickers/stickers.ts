// The editor's 60 stickers: the table of keys, labels and colours, the engine icon group that draws
// them, and the SVG text that the picker and the properties panel show.
import { glyphFiles } from "./glyphFiles";

const COLORS = {
  green: "#2E9E5B",
  red: "#D64545",
  amber: "#E39B12",
  blue: "#2F6FDE",
  purple: "#7B55C7",
  teal: "#159A9C",
  pink: "#D94C8A",
  grey: "#6B7280",
  brown: "#9A6A3A",
  orange: "#E8622C",
};

export interface Sticker {
  key: string;
  label: string;
  color: string;
}

export interface StickerGroup {
  name: string;
  items: Sticker[];
}

/** Stored in a node's icon list as this prefix and the key. */
export const STICKER_PREFIX = "st_";

/** The sticker groups in display order; the keys are unique across all groups. */
export const stickerGroups: StickerGroup[] = [
  {
    name: "상태",
    items: [
      { key: "ok", label: "완료", color: COLORS.green },
      { key: "no", label: "안 됨", color: COLORS.red },
      { key: "ask", label: "질문", color: COLORS.blue },
      { key: "alert", label: "주의", color: COLORS.amber },
      { key: "warn", label: "위험", color: COLORS.amber },
      { key: "info", label: "정보", color: COLORS.blue },
      { key: "play", label: "진행", color: COLORS.teal },
      { key: "pause", label: "보류", color: COLORS.grey },
      { key: "plus", label: "추가", color: COLORS.green },
      { key: "minus", label: "빼기", color: COLORS.red },
      { key: "up", label: "상승", color: COLORS.green },
      { key: "down", label: "하락", color: COLORS.red },
      { key: "next", label: "다음", color: COLORS.blue },
      { key: "lock", label: "잠금", color: COLORS.grey },
      { key: "shield", label: "검증됨", color: COLORS.teal },
    ],
  },
  {
    name: "표시",
    items: [
      { key: "star", label: "별", color: COLORS.amber },
      { key: "heart", label: "하트", color: COLORS.pink },
      { key: "flag", label: "깃발", color: COLORS.red },
      { key: "pin", label: "고정", color: COLORS.red },
      { key: "idea", label: "아이디어", color: COLORS.amber },
      { key: "fire", label: "긴급", color: COLORS.orange },
      { key: "target", label: "목표", color: COLORS.red },
      { key: "trophy", label: "성과", color: COLORS.amber },
      { key: "like", label: "좋아요", color: COLORS.blue },
      { key: "dislike", label: "별로", color: COLORS.grey },
      { key: "rocket", label: "출시", color: COLORS.purple },
      { key: "search", label: "조사", color: COLORS.blue },
      { key: "bug", label: "버그", color: COLORS.red },
      { key: "gift", label: "선물", color: COLORS.pink },
      { key: "leaf", label: "환경", color: COLORS.green },
    ],
  },
  {
    name: "업무",
    items: [
      { key: "clock", label: "시간", color: COLORS.blue },
      { key: "cal", label: "일정", color: COLORS.blue },
      { key: "person", label: "담당자", color: COLORS.purple },
      { key: "people", label: "팀", color: COLORS.purple },
      { key: "money", label: "돈", color: COLORS.green },
      { key: "trend", label: "추세", color: COLORS.teal },
      { key: "chart", label: "지표", color: COLORS.teal },
      { key: "brief", label: "업무", color: COLORS.brown },
      { key: "doc", label: "문서", color: COLORS.blue },
      { key: "link", label: "링크", color: COLORS.blue },
      { key: "mail", label: "메일", color: COLORS.blue },
      { key: "call", label: "전화", color: COLORS.green },
      { key: "chat", label: "대화", color: COLORS.teal },
      { key: "code", label: "개발", color: COLORS.grey },
      { key: "building", label: "회사", color: COLORS.grey },
    ],
  },
  {
    name: "생활·학습",
    items: [
      { key: "home", label: "집", color: COLORS.brown },
      { key: "book", label: "책", color: COLORS.brown },
      { key: "grad", label: "공부", color: COLORS.purple },
      { key: "lab", label: "실험", color: COLORS.teal },
      { key: "cart", label: "쇼핑", color: COLORS.pink },
      { key: "food", label: "음식", color: COLORS.orange },
      { key: "car", label: "이동", color: COLORS.blue },
      { key: "plane", label: "여행", color: COLORS.blue },
      { key: "sun", label: "날씨", color: COLORS.amber },
      { key: "music", label: "음악", color: COLORS.pink },
      { key: "camera", label: "사진", color: COLORS.grey },
      { key: "video", label: "영상", color: COLORS.red },
      { key: "smile", label: "좋음", color: COLORS.amber },
      { key: "laugh", label: "재미", color: COLORS.amber },
      { key: "sad", label: "아쉬움", color: COLORS.grey },
    ],
  },
];

const byKey = new Map(stickerGroups.flatMap((g) => g.items.map((s) => [s.key, s] as const)));

// Path data only: numbers, commands and separators. Anything else in a glyph file is not drawn.
const PATH_DATA = /^[MmLlHhVvCcSsQqTtAaZz0-9eE.,+\-\s]+$/;

/** The path data of a glyph file's one path, or an empty text. */
export function glyphPath(svgText: string): string {
  const d = /<path\b[^>]*\bd="([^"]*)"/.exec(svgText)?.[1] ?? "";
  return PATH_DATA.test(d) ? d : "";
}

const paths = new Map<string, string>();

/** A sticker's glyph as path data on a 20 by 20 grid and its colour; nothing for an unknown key. */
export function stickerGlyph(key: string): { path: string; color: string } | null {
  const s = byKey.get(key);
  if (!s) return null;
  let path = paths.get(key);
  if (path === undefined) paths.set(key, (path = glyphPath(glyphFiles[key] ?? "")));
  return path ? { path, color: s.color } : null;
}

/** The SVG text of a sticker, or an empty text for a key outside the table. */
export function stickerSvg(key: string): string {
  const g = stickerGlyph(key);
  if (!g) return "";
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" width="1em" height="1em" fill="${g.color}">` +
    `<path fill="${g.color}" d="${g.path}"/></svg>`
  );
}

export interface StickerIconGroup {
  name: string;
  type: string;
  list: Array<{ name: string; icon: string; path: string; color: string }>;
}

let iconGroup: StickerIconGroup | null = null;

/**
 * The engine icon group of the stickers, built on first call. Besides the SVG text each entry
 * carries its path data and colour, which the engine draws directly.
 */
export function stickerIconList(): StickerIconGroup {
  iconGroup ??= {
    name: "스티커",
    type: "st",
    list: stickerGroups.flatMap((g) =>
      g.items.map((s) => ({ name: s.key, icon: stickerSvg(s.key), ...stickerGlyph(s.key)! })),
    ),
  };
  return iconGroup;
}
