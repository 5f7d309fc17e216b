// Everyday uses of versions and the trash: Ctrl+S saves and keeps a version, an older version comes
// back as one undoable step, and a deleted map can be brought back at once from its message.
import type { MapSummary } from "../../bridge";
import type { NodeRecord } from "../../editor/engine";
import type { ToastAction, ToastKind } from "../ui/toast";
import { trashKeyOf } from "../../documents/trashKey";

export { trashKeyOf, type TrashEntry } from "../../documents/trashKey";

export interface VersionEntry {
  ts: number;
  nodeCount: number;
  title: string;
}

export interface StoredDoc {
  title?: string;
  mindMap?: { root?: NodeRecord } & Record<string, unknown>;
}

/** What these operations need of the document host. */
export interface HistoryHost {
  readonly snapshot: { openMap: { id: string; title: string } | null; openSerial: number };
  /** True when the open map's content is on disk. */
  saveCurrentMap(): Promise<boolean>;
  /** Saves what the window shows, the text being typed included (its field stays open); as `saveCurrentMap`. */
  saveAsShown(): Promise<boolean>;
  deleteMap(id: string): Promise<void>;
  /**
   * The trash entry `key` is back as the map `newId`: answers whether edits no save got in were
   * handed to it, or are in one of its versions only.
   */
  restoredFromTrash(key: string, newId: string): Promise<"handed" | "none" | "inVersion">;
  /** Keeps the open map `id` as a version as the window shows it; true when one was written. */
  keepVersionNow(id: string): Promise<boolean>;
  refreshMapList(): Promise<void>;
  openMap(id: string): Promise<void>;
  replaceTree(root: NodeRecord): boolean;
}

export interface HistoryBackend {
  snapshotMap(id: string): Promise<unknown>;
  listTrash(): Promise<unknown[]>;
  restoreTrash(key: string): Promise<string>;
}

export interface HistoryDeps {
  host: HistoryHost;
  backend: HistoryBackend;
  toast: (text: string, kind?: ToastKind, action?: ToastAction) => void;
}

export const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/**
 * Ctrl+S: saves what the window shows at once, the text being typed included, then keeps a version of
 * what was saved. A failed save keeps no version (the file holds the older content) and leaves its
 * own failure message.
 */
export async function saveAndSnapshot(deps: HistoryDeps): Promise<void> {
  if (!(await deps.host.saveAsShown())) return;
  const open = deps.host.snapshot.openMap;
  let kept = false;
  if (open) {
    try {
      kept = (await deps.backend.snapshotMap(open.id)) === true;
    } catch {
      // Reads as no version taken.
    }
  }
  deps.toast(kept ? "저장하고 버전을 남겼습니다 · 파일 › 버전 기록" : "저장했습니다");
}

export const RESTORE_FAILED_TEXT = "예전 버전으로 되돌리지 못했습니다: ";

/**
 * Puts a stored version's tree into the open map, only while that map is still the one the version
 * list was opened for (`openSerial` of that moment; a rename keeps it). What the map shows is saved
 * and that saved state kept as a version before anything replaces it: where either cannot be done (a
 * full disk), nothing is replaced and the user is told why. True when the tree was replaced.
 */
export async function restoreVersion(deps: HistoryDeps, doc: StoredDoc, forSerial: number): Promise<boolean> {
  const root = doc?.mindMap?.root;
  const target = () => (deps.host.snapshot.openSerial === forSerial ? deps.host.snapshot.openMap : null);
  if (!target() || !root) return false;
  let why: string | null = null;
  if (!(await deps.host.saveCurrentMap())) why = "지금 상태를 저장하지 못했습니다";
  else {
    // The id may have followed the title in that save.
    const open = target();
    if (!open) return false;
    try {
      if ((await deps.backend.snapshotMap(open.id)) !== true) why = "지금 상태를 버전으로 남기지 못했습니다";
    } catch (e) {
      why = errorText(e);
    }
  }
  if (why !== null) {
    deps.toast(RESTORE_FAILED_TEXT + why, "error");
    return false;
  }
  if (!target() || !deps.host.replaceTree(root)) return false;
  deps.toast("예전 버전으로 되돌렸습니다 · Ctrl+Z 로 취소");
  return true;
}

export const RESTORED_TEXT = "맵을 되살렸습니다";
/** Said where the map brought back has edits in a held version that could not be taken back. */
export const RESTORED_EDITS_IN_VERSION_TEXT =
  "맵을 되살렸습니다 · 저장하지 못했던 내 편집은 버전에 남아 있습니다 (파일 › 버전 기록)";

/**
 * Brings the trash entry `key` back and opens it: the deletion's undo and the trash dialog alike.
 * Edits the deletion kept in a version only are handed to the map brought back, under whatever id it
 * gets, and their save goes on, also after the editor was started again; where they cannot be, the
 * message says where they are. Answers the map's id; a failure is thrown.
 */
export async function restoreFromTrash(deps: HistoryDeps, key: string): Promise<string> {
  const id = await deps.backend.restoreTrash(key);
  const edits = await deps.host.restoredFromTrash(key, id).catch(() => "none" as const);
  await deps.host.refreshMapList();
  await deps.host.openMap(id);
  deps.toast(edits === "inVersion" ? RESTORED_EDITS_IN_VERSION_TEXT : RESTORED_TEXT);
  return id;
}

/**
 * Moves a map to the trash and offers to undo that. Answers the undo (also the message's action),
 * or null when the deletion failed. An undo once the map has left the trash says it cannot be done.
 */
export async function deleteMapWithUndo(
  deps: HistoryDeps,
  map: Pick<MapSummary, "id" | "title">,
): Promise<(() => Promise<void>) | null> {
  try {
    await deps.host.deleteMap(map.id);
  } catch (e) {
    deps.toast(errorText(e), "error");
    return null;
  }
  const undo = async () => {
    try {
      const key = trashKeyOf(await deps.backend.listTrash(), map.id);
      // Emptied from the trash (or deleted there) since: the undo can only say so.
      if (!key) {
        deps.toast("'" + map.title + "' 맵은 휴지통에서 영구 삭제되어 되살릴 수 없습니다", "error");
        return;
      }
      await restoreFromTrash(deps, key);
    } catch (e) {
      deps.toast(errorText(e), "error");
    }
  };
  deps.toast("'" + map.title + "' 맵을 휴지통으로 옮겼습니다", "info", {
    label: "되돌리기",
    run: () => void undo(),
  });
  return undo;
}
