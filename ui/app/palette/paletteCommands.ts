// The command palette's rows: the fixed command list with hints from the user's key map, the
// generated layout, theme and sticker rows, and the filter that mixes in the maps.
import type { MapSummary } from "../../bridge";
import { layoutChoices, mapThemes } from "../../editor/themes/mapThemes";
import { stickerGroups } from "../../editor/stickers/stickers";
import { keysOf, matchesSearch, type Keymap } from "../actions/keys";

export interface PaletteEntry {
  label: string;
  /** The current keys of the entry's shortcut; absent when it has none. */
  hint?: string;
  run: () => void;
}

export type ExportKind = "png" | "pdf" | "docx" | "html" | "md";

/** What the palette's rows drive. Members may be absent while their surface is not built. */
export interface PaletteTargets {
  /** Runs an action of the shortcut table by id. */
  runAction(id: string): void;
  hasMap(): boolean;
  importFile?(): void;
  exportMap?(kind: ExportKind): void;
  openVersions?(): void;
  saveAsTemplate?(): void;
  openTrash?(): void;
  collapseAll(): void;
  startPresentation(): void;
  applyLayout(layout: string): void;
  applyTheme(themeId: string): void;
  toggleSticker(key: string): void;
  openSettings?(section?: string): void;
  showOnboarding?(): void;
}

export function paletteCommands(t: PaletteTargets, keymap: Keymap | null | undefined): PaletteEntry[] {
  const entries: PaletteEntry[] = [];
  const add = (label: string, run: () => void, shortcut?: string) => {
    const hint = shortcut ? keysOf(shortcut, keymap) : "";
    entries.push(hint ? { label, hint, run } : { label, run });
  };
  const action = (label: string, id: string) => add(label, () => t.runAction(id), id);
  // Exports and printing do nothing without an open map.
  const onMap = (fn: (() => void) | undefined) => () => {
    if (t.hasMap()) fn?.();
  };

  action("새 맵 (템플릿 선택)", "templates");
  action("빈 맵 바로 만들기", "newMap");
  action("AI로 맵 만들기", "ai");
  action("맵에서 찾기", "find");
  action("찾아 바꾸기", "replace");
  action("개요 보기 ↔ 맵 보기", "outline");
  action("선택한 가지만 보기", "focus");
  add("파일 가져오기", () => t.importFile?.());
  const exports: [string, ExportKind][] = [
    ["PNG 이미지로 내보내기", "png"],
    ["PDF로 내보내기", "pdf"],
    ["Word 문서로 내보내기", "docx"],
    ["HTML 한 파일로 내보내기 (공유용)", "html"],
    ["마크다운으로 내보내기", "md"],
  ];
  for (const [label, kind] of exports)
    add(
      label,
      onMap(() => t.exportMap?.(kind)),
    );
  action("인쇄", "print");
  add("버전 기록", onMap(t.openVersions));
  add("내 템플릿으로 저장", onMap(t.saveAsTemplate));
  add("휴지통", () => t.openTrash?.());
  action("모두 펼치기", "levelAll");
  add("모두 접기", onMap(t.collapseAll));
  action("화면에 맞추기", "fit");
  add("발표 모드", onMap(t.startPresentation), "present");
  action("리본 접기·펼치기", "ribbon");
  action("속성 패널 열기·닫기", "panel");
  action("탐색 창 접기·펼치기", "nav");
  for (const l of layoutChoices)
    add(
      `레이아웃 · ${l.label}`,
      onMap(() => t.applyLayout(l.value)),
    );
  for (const th of mapThemes)
    add(
      `테마 · ${th.name}`,
      onMap(() => t.applyTheme(th.id)),
    );
  for (const g of stickerGroups)
    for (const s of g.items)
      add(
        `스티커 · ${s.label}`,
        onMap(() => t.toggleSticker(s.key)),
      );
  add("설정", () => t.openSettings?.());
  add("설정 · Claude Code 연결", () => t.openSettings?.("claude"));
  add("설정 · 단축키 바꾸기", () => t.openSettings?.("keys"));
  action("단축키 안내", "help");
  add("처음 안내 다시 보기", () => t.showOnboarding?.());
  return entries;
}

export interface PaletteRow {
  kind: "command" | "map";
  label: string;
  hint?: string;
  run: () => void;
}

const MAX_MAP_ROWS = 20;

/**
 * The rows for a query: with a query, matching maps (at most 20) and then matching commands; with an
 * empty one, four commands, six maps, then the other commands.
 */
export function filterPalette(
  query: string,
  commands: readonly PaletteEntry[],
  maps: readonly MapSummary[],
  onOpenMap: (id: string) => void,
): PaletteRow[] {
  const commandRows: PaletteRow[] = commands
    .filter((c) => matchesSearch(query, c.label))
    .map((c) => ({ kind: "command", label: c.label, hint: c.hint, run: c.run }));
  const mapRows: PaletteRow[] = maps
    .filter((m) => matchesSearch(query, m.title))
    .slice(0, MAX_MAP_ROWS)
    .map((m) => ({ kind: "map", label: m.title, run: () => onOpenMap(m.id) }));
  if (query !== "") return [...mapRows, ...commandRows];
  return [...commandRows.slice(0, 4), ...mapRows.slice(0, 6), ...commandRows.slice(4)];
}
