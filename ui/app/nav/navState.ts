// The pane's own state that other surfaces also change: which sections are open (kept in local
// storage) and which folder or map row is being renamed, so a folder made from a menu or the chat
// opens its section and a menu's "이름 바꾸기" starts renaming just as the pane's own keys do.
import { useSyncExternalStore } from "react";
import { readStored, writeStored } from "../frame/layoutPrefs";
import { isSectionOpen, parseOpenSections, type Folder, type OpenSections } from "./navRules";

const SECTIONS_KEY = "bmap.sections";
const anyValue = (_v: unknown): _v is unknown => true;

/** A map row being renamed: the map, and the section whose row the user acted on (a map can be
 * listed twice, under "최근 연 맵" and in its folder); without one, its first row. */
export interface RenamingRow {
  id: string;
  section: string | null;
}

interface NavState {
  open: OpenSections;
  renamingFolder: string | null;
  renamingMap: RenamingRow | null;
}

let state: NavState | null = null;
const listeners = new Set<() => void>();

function current(): NavState {
  state ??= {
    open: parseOpenSections(readStored(SECTIONS_KEY, null, anyValue)),
    renamingFolder: null,
    renamingMap: null,
  };
  return state;
}

function set(patch: Partial<NavState>): void {
  state = { ...current(), ...patch };
  if (patch.open) writeStored(SECTIONS_KEY, patch.open);
  for (const l of [...listeners]) l();
}

export const navState = {
  get snapshot(): NavState {
    return current();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  isOpen: (key: string) => isSectionOpen(current().open, key),
  setOpen(key: string, open: boolean): void {
    set({ open: { ...current().open, [key]: open } });
  },
  toggle(key: string): void {
    navState.setOpen(key, !navState.isOpen(key));
  },
  /** Opens or closes every section: the three fixed ones and each existing folder's. */
  setAllSectionsOpen(open: boolean, folders: Folder[]): void {
    const next: OpenSections = { ...current().open, pinned: open, recent: open, all: open };
    for (const f of folders) next["f:" + f.id] = open;
    set({ open: next });
  },
  startRenamingFolder: (id: string) => set({ renamingFolder: id }),
  endRenamingFolder: () => set({ renamingFolder: null }),
  startRenamingMap: (id: string, section: string | null) => set({ renamingMap: { id, section } }),
  endRenamingMap: () => set({ renamingMap: null }),
  /** Back to the stored state (tests). */
  reset(): void {
    state = null;
  },
};

export function useNavState(): NavState {
  return useSyncExternalStore(navState.subscribe, () => navState.snapshot);
}
