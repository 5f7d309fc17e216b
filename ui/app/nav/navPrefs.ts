// Favourites and folders in the settings. Each change is a function handed to the settings queue, so
// two quick star presses, or a folder drop while a map opens, each apply to the newest settings
// instead of overwriting one another. A failed settings write rejects: nothing here claims a change
// that was not stored.
import type { Settings, SettingsStore } from "../settings/settings";
import { isObject } from "../settings/settings";
import { showToast } from "../ui/toast";
import { foldersOf, mapFoldersOf, newFolderId, pinnedOf, type Folder } from "./navRules";
import { navState } from "./navState";

export type Prefs = Record<string, unknown>;

const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/** Applies `change` to a copy of `prefs` (empty when absent); rejects when the write fails. */
export function updatePrefs(store: SettingsStore, change: (prefs: Prefs) => Prefs): Promise<Settings> {
  return store.update((s) => {
    s.prefs = change(isObject(s.prefs) ? s.prefs : {});
  });
}

export const MOVE_FAILED = "맵을 폴더로 옮기지 못했습니다";
export const deleteFolderFailed = (folder: Folder): string =>
  "'" + folder.name + "' 폴더를 지우지 못했습니다";

/**
 * Starts a change from the map list: a failed write is shown as an error, `what` before its text,
 * instead of being thrown at the pane.
 */
export function fromList(change: Promise<unknown>, what = "맵 목록 정리를 저장하지 못했습니다"): void {
  change.catch((e) => showToast(what + ": " + errorText(e), "error"));
}

/**
 * Adds a folder, opens its section and, with `rename`, starts renaming it; answers its id. A caller
 * that needs the id at once (to file a map into the new folder) passes one in.
 */
export async function createFolder(
  store: SettingsStore,
  name = "새 폴더",
  rename = true,
  id = newFolderId(),
): Promise<string> {
  await updatePrefs(store, (p) => ({ ...p, folders: [...foldersOf(p), { id, name }] }));
  navState.setOpen("f:" + id, true);
  if (rename) navState.startRenamingFolder(id);
  return id;
}

/** A blank name keeps the old one. */
export async function renameFolder(store: SettingsStore, id: string, name: string): Promise<void> {
  const trimmed = name.trim();
  if (!trimmed) return;
  await updatePrefs(store, (p) => ({
    ...p,
    folders: foldersOf(p).map((f) => (f.id === id ? { ...f, name: trimmed } : f)),
  }));
}

/** Removes the folder; its maps become unfiled, the maps themselves are untouched. Says so once stored. */
export async function deleteFolder(
  store: SettingsStore,
  folder: Folder,
  notify: (text: string) => void,
): Promise<void> {
  await updatePrefs(store, (p) => {
    const mapFolders = Object.fromEntries(Object.entries(mapFoldersOf(p)).filter(([, f]) => f !== folder.id));
    return { ...p, folders: foldersOf(p).filter((f) => f.id !== folder.id), mapFolders };
  });
  notify("'" + folder.name + "' 폴더를 지웠습니다 · 안의 맵은 '정리 안 된 맵'으로 옮겼어요");
}

/** Files the maps in a folder, or unfiles them with null. */
export async function moveMapsToFolder(
  store: SettingsStore,
  ids: string[],
  folderId: string | null,
): Promise<void> {
  await updatePrefs(store, (p) => {
    const mapFolders = mapFoldersOf(p);
    for (const id of ids) {
      if (folderId === null) delete mapFolders[id];
      else mapFolders[id] = folderId;
    }
    return { ...p, mapFolders };
  });
}

/** Adds the map to the favourites (at the end) or removes it. */
export async function togglePinned(store: SettingsStore, id: string): Promise<void> {
  await store.update((s) => {
    const pinned = pinnedOf(s);
    s.pinned = pinned.includes(id) ? pinned.filter((p) => p !== id) : [...pinned, id];
  });
}
