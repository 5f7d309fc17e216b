// The map list's pure rules: search with Hangul initial consonants, the times shown on rows, tile
// colours, and which sections the pane shows with which maps.
import type { MapSummary } from "../../bridge";
import { hangulInitials, matchesSearch } from "../actions/keys";

export const TILE_COLORS = [
  "#C8553D",
  "#2E86AB",
  "#D99A00",
  "#3C8D5A",
  "#7A5BA8",
  "#D1495B",
  "#1F7A8C",
  "#5465C0",
] as const;

/** Each Hangul syllable replaced by its initial consonant; every other character stays. */
export const toHangulInitials = hangulInitials;

/** Whether a title matches the search box: a substring, or a run of initial consonants ("ㅎㄱ"). */
export function matchQuery(title: string, query: string): boolean {
  return matchesSearch(query, title);
}

function localDate(d: Date): string {
  return `${d.getFullYear()}. ${d.getMonth() + 1}. ${d.getDate()}.`;
}

/** "방금 전", minutes, hours or days ago, and the date after a week. */
export function relativeTime(t: number, now = Date.now()): string {
  const s = (now - t) / 1000;
  if (s < 60) return "방금 전";
  if (s < 3600) return `${Math.floor(s / 60)}분 전`;
  if (s < 86400) return `${Math.floor(s / 3600)}시간 전`;
  if (s < 604800) return `${Math.floor(s / 86400)}일 전`;
  return localDate(new Date(t));
}

/** The local date with hours and minutes, such as "2026. 3. 7. 09:05". */
export function absoluteTime(t: number): string {
  const d = new Date(t);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${localDate(d)} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** The same title always gets the same one of the eight tile colours. */
export function tileColor(title: string): string {
  let h = 0;
  for (const ch of title) h = (h * 31 + ch.charCodeAt(0)) >>> 0;
  return TILE_COLORS[h % TILE_COLORS.length];
}

/** The character a rail tile shows: the first of the trimmed title, or "?". */
export function railInitial(title: string): string {
  const first = [...title.trim()][0];
  return first ?? "?";
}

export interface Folder {
  id: string;
  name: string;
}

/** "f", the time in base 36 and three random base-36 characters. */
export function newFolderId(now = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 3; i++) tail += Math.floor(random() * 36).toString(36);
  return "f" + now.toString(36) + tail;
}

/** The folder records kept in `prefs.folders`, without malformed entries. */
export function foldersOf(prefs: unknown): Folder[] {
  const list = isRecord(prefs) && Array.isArray(prefs.folders) ? prefs.folders : [];
  return list.filter(
    (f): f is Folder => isRecord(f) && typeof f.id === "string" && typeof f.name === "string",
  );
}

/** `prefs.mapFolders`: map id to folder id. */
export function mapFoldersOf(prefs: unknown): Record<string, string> {
  const m = isRecord(prefs) && isRecord(prefs.mapFolders) ? prefs.mapFolders : {};
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(m)) if (typeof v === "string") out[k] = v;
  return out;
}

export function pinnedOf(settings: Record<string, unknown>): string[] {
  return Array.isArray(settings.pinned)
    ? settings.pinned.filter((x): x is string => typeof x === "string")
    : [];
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

// Sections -----------------------------------------------------------------------------------------

export type SectionIcon = "star" | "history" | "search" | "folder" | "library";

/** Where a dropped map goes: nowhere, out of its folder, or into a folder. */
export type DropRole = null | "unfile" | Folder;

export interface SectionModel {
  key: string;
  title: string;
  icon: SectionIcon;
  rows: MapSummary[];
  empty: string;
  drop: DropRole;
}

export interface SectionInputs {
  maps: MapSummary[];
  pinned: string[];
  recent: string[];
  folders: Folder[];
  mapFolders: Record<string, string>;
  query: string;
}

export const RECENT_MAX = 6;
/** Above this many maps the full list shows even without folders. */
const ALL_SECTION_FROM = 5;

const collator = new Intl.Collator("ko");
const byTitle = (a: MapSummary, b: MapSummary) => collator.compare(a.title, b.title);

/** The full pane's sections, top to bottom. */
export function buildSections(inp: SectionInputs): SectionModel[] {
  const pinned = new Set(inp.pinned);
  const matching = inp.maps.filter((m) => matchQuery(m.title, inp.query));
  const sections: SectionModel[] = [
    {
      key: "pinned",
      title: "즐겨찾기",
      icon: "star",
      rows: matching.filter((m) => pinned.has(m.id)),
      empty: "☆ 를 눌러 자주 쓰는 맵을 고정하세요",
      drop: null,
    },
  ];
  if (inp.query.trim()) {
    sections.push({
      key: "all",
      title: "검색 결과",
      icon: "search",
      rows: [...matching].sort(byTitle),
      empty: "검색 결과가 없습니다",
      drop: null,
    });
    return sections;
  }
  const byId = new Map(inp.maps.map((m) => [m.id, m]));
  const recentFirst = inp.recent.flatMap((id) => byId.get(id) ?? []);
  const seen = new Set(recentFirst.map((m) => m.id));
  const recent = [...recentFirst, ...inp.maps.filter((m) => !seen.has(m.id))]
    .filter((m) => !pinned.has(m.id))
    .slice(0, RECENT_MAX);
  sections.push({
    key: "recent",
    title: "최근 연 맵",
    icon: "history",
    rows: recent,
    empty: "최근에 연 맵이 없습니다",
    drop: null,
  });
  const folderIds = new Set(inp.folders.map((f) => f.id));
  const folderOf = (m: MapSummary) => {
    const f = inp.mapFolders[m.id];
    return f !== undefined && folderIds.has(f) ? f : null;
  };
  for (const f of inp.folders) {
    sections.push({
      key: "f:" + f.id,
      title: f.name,
      icon: "folder",
      rows: inp.maps.filter((m) => folderOf(m) === f.id).sort(byTitle),
      empty: "맵을 여기로 끌어다 놓으세요",
      drop: f,
    });
  }
  const hasFolders = inp.folders.length > 0;
  if (hasFolders || inp.maps.length > ALL_SECTION_FROM || inp.maps.length === 0) {
    sections.push({
      key: "all",
      title: hasFolders ? "정리 안 된 맵" : "모든 맵",
      icon: "library",
      rows: (hasFolders ? inp.maps.filter((m) => folderOf(m) === null) : [...inp.maps]).sort(byTitle),
      empty: inp.maps.length ? "모두 폴더에 정리했어요" : "아직 맵이 없습니다",
      drop: hasFolders ? "unfile" : null,
    });
  }
  return sections;
}

export const RAIL_MAX = 9;

/** The rail's map buttons: favourites first, then the others, each in list order. */
export function railMaps(maps: MapSummary[], pinned: string[]): MapSummary[] {
  const set = new Set(pinned);
  return [...maps.filter((m) => set.has(m.id)), ...maps.filter((m) => !set.has(m.id))].slice(0, RAIL_MAX);
}

// Open sections ------------------------------------------------------------------------------------

export type OpenSections = Record<string, boolean>;
export const DEFAULT_OPEN: OpenSections = { pinned: true, recent: true, all: true };

/** The stored open flags; a folder section whose key is missing is closed. */
export function isSectionOpen(open: OpenSections, key: string): boolean {
  return open[key] ?? DEFAULT_OPEN[key] ?? false;
}

export function parseOpenSections(v: unknown): OpenSections {
  if (!isRecord(v)) return { ...DEFAULT_OPEN };
  const out: OpenSections = {};
  for (const [k, b] of Object.entries(v)) if (typeof b === "boolean") out[k] = b;
  return out;
}

/**
 * The map Ctrl+Tab goes to: the most recent one still listed that is not open, else the first listed
 * map other than the open one.
 */
export function recentMapTarget(recent: string[], maps: MapSummary[], openId: string | null): string | null {
  const listed = new Set(maps.map((m) => m.id));
  const fromRecent = recent.find((id) => id !== openId && listed.has(id));
  return fromRecent ?? maps.find((m) => m.id !== openId)?.id ?? null;
}
