// The ribbon's state: the chosen tab and the expanded flag (kept across restarts), and the one open
// drop-down menu (in memory only).
import { useSyncExternalStore } from "react";
import { readStored, writeStored } from "../frame/layoutPrefs";

export const RIBBON_TABS = [
  { id: "home", label: "홈", tip: "H" },
  { id: "insert", label: "삽입", tip: "N" },
  { id: "format", label: "서식", tip: "O" },
  { id: "view", label: "보기", tip: "W" },
  { id: "ai", label: "AI", tip: "A" },
  { id: "file", label: "파일", tip: "F" },
] as const;

export type RibbonTab = (typeof RIBBON_TABS)[number]["id"];

export type RibbonMenuId =
  | "prio"
  | "progress"
  | "sticker"
  | "tpl"
  | "layout"
  | "theme"
  | "line"
  | "font"
  | "textColor"
  | "fill"
  | "shape"
  | "level"
  | "filter"
  | "export";

/** The tabs that work with no map open. */
export const NO_MAP_TABS: ReadonlySet<RibbonTab> = new Set(["ai", "file"]);

export interface RibbonState {
  tab: RibbonTab;
  expanded: boolean;
  menu: RibbonMenuId | null;
}

const isTab = (v: unknown): v is RibbonTab => RIBBON_TABS.some((t) => t.id === v);
const isBool = (v: unknown): v is boolean => typeof v === "boolean";

let state: RibbonState = {
  tab: readStored<RibbonTab>("bmap.tab", "home", isTab),
  expanded: readStored("bmap.ribbon", true, isBool),
  menu: null,
};
const listeners = new Set<() => void>();

function set(patch: Partial<RibbonState>): void {
  const next = { ...state, ...patch };
  if (next.tab !== state.tab) writeStored("bmap.tab", next.tab);
  if (next.expanded !== state.expanded) writeStored("bmap.ribbon", next.expanded);
  state = next;
  for (const l of [...listeners]) l();
}

export const ribbon = {
  get snapshot(): RibbonState {
    return state;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** A tab press: the chosen tab of a collapsed ribbon expands it, another tab is chosen. */
  pressTab(tab: RibbonTab): void {
    if (tab === state.tab) set({ expanded: true, menu: null });
    else set({ tab, menu: null });
  },
  toggleExpanded(): void {
    set({ expanded: !state.expanded, menu: null });
  },
  /** Chooses a tab and expands the ribbon (key tips, and the other ways into a menu). */
  showTab(tab: RibbonTab): void {
    set({ tab, expanded: true, menu: null });
  },
  /** Chooses a tab, expands the ribbon and opens one of its menus. */
  showMenu(tab: RibbonTab, menu: RibbonMenuId): void {
    set({ tab, expanded: true, menu });
  },
  toggleMenu(menu: RibbonMenuId): void {
    set({ menu: state.menu === menu ? null : menu });
  },
  closeMenu(): void {
    if (state.menu) set({ menu: null });
  },
};

export function useRibbonState(): RibbonState {
  return useSyncExternalStore(ribbon.subscribe, () => state);
}

export function isRibbonTab(v: unknown): v is RibbonTab {
  return isTab(v);
}
