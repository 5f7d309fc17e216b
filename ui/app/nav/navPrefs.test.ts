import { describe, expect, it, vi } from "vitest";
import { SettingsStore, type Settings } from "../settings/settings";
import { getToastState, resetToasts } from "../ui/toast";
import {
  createFolder,
  deleteFolder,
  fromList,
  MOVE_FAILED,
  moveMapsToFolder,
  renameFolder,
  togglePinned,
} from "./navPrefs";
import { navState } from "./navState";

// A back end whose reads are slow, so two changes made together overlap unless they are queued.
function slowBackend(initial: Settings, readMs = 20) {
  let stored = structuredClone(initial);
  return {
    get stored() {
      return stored;
    },
    failWrite: false,
    getSettings: () => new Promise<Settings>((r) => setTimeout(() => r(structuredClone(stored)), readMs)),
    setSettings(s: Settings) {
      return new Promise((resolve, reject) =>
        setTimeout(() => {
          if (this.failWrite) return reject("쓰기 실패");
          stored = structuredClone(s);
          resolve(null);
        }, 1),
      );
    },
  };
}

describe("favourites and folders through the settings queue", () => {
  it("two quick star presses both stay pinned, and a second press unpins", async () => {
    const backend = slowBackend({ pinned: ["old"], apiKey: "k" });
    const store = new SettingsStore(backend);
    await Promise.all([togglePinned(store, "회의"), togglePinned(store, "계획")]);
    expect(backend.stored).toEqual({ pinned: ["old", "회의", "계획"], apiKey: "k" });
    await togglePinned(store, "old");
    expect(backend.stored.pinned).toEqual(["회의", "계획"]);
  });

  it("a folder drop while a map opens keeps both the folder and the last map", async () => {
    const backend = slowBackend({
      lastMap: null,
      prefs: { accent: "blue", folders: [{ id: "f1", name: "업무" }] },
    });
    const store = new SettingsStore(backend);
    await Promise.all([
      store.update((s) => {
        s.lastMap = "회의";
      }),
      moveMapsToFolder(store, ["회의"], "f1"),
      togglePinned(store, "회의"),
    ]);
    expect(backend.stored).toEqual({
      lastMap: "회의",
      prefs: { accent: "blue", folders: [{ id: "f1", name: "업무" }], mapFolders: { 회의: "f1" } },
      pinned: ["회의"],
    });
  });

  it("creates, renames and deletes folders; deleting unfiles only that folder's maps", async () => {
    const backend = slowBackend({ prefs: { mapFolders: { x: "other" } } }, 1);
    const store = new SettingsStore(backend);
    const id = await createFolder(store);
    expect(backend.stored.prefs).toEqual({ mapFolders: { x: "other" }, folders: [{ id, name: "새 폴더" }] });
    expect([navState.isOpen("f:" + id), navState.snapshot.renamingFolder]).toEqual([true, id]);
    const quiet = await createFolder(store, "채팅에서", false);
    expect([navState.isOpen("f:" + quiet), navState.snapshot.renamingFolder]).toEqual([true, id]);
    await deleteFolder(store, { id: quiet, name: "채팅에서" }, () => undefined);
    await renameFolder(store, id, "   ");
    await renameFolder(store, id, "  업무 ");
    await moveMapsToFolder(store, ["a", "b"], id);
    await moveMapsToFolder(store, ["b"], null);
    expect(backend.stored.prefs).toEqual({
      mapFolders: { x: "other", a: id },
      folders: [{ id, name: "업무" }],
    });
    const said: string[] = [];
    await deleteFolder(store, { id, name: "업무" }, (t) => said.push(t));
    expect(backend.stored.prefs).toEqual({ mapFolders: { x: "other" }, folders: [] });
    expect(said).toEqual(["'업무' 폴더를 지웠습니다 · 안의 맵은 '정리 안 된 맵'으로 옮겼어요"]);
  });

  it("a failed write rejects, claims nothing, and reaches the pane as an error", async () => {
    const backend = slowBackend({ pinned: [], prefs: { folders: [{ id: "f", name: "업무" }] } }, 1);
    backend.failWrite = true;
    const store = new SettingsStore(backend);
    await expect(togglePinned(store, "a")).rejects.toBe("쓰기 실패");
    await expect(moveMapsToFolder(store, ["a"], "f")).rejects.toBe("쓰기 실패");
    const said: string[] = [];
    await expect(deleteFolder(store, { id: "f", name: "업무" }, (t) => said.push(t))).rejects.toBe(
      "쓰기 실패",
    );
    expect(said).toEqual([]);
    resetToasts();
    fromList(moveMapsToFolder(store, ["a"], "f"), MOVE_FAILED);
    await vi.waitFor(() => expect(getToastState().error).toBe("맵을 폴더로 옮기지 못했습니다: 쓰기 실패"));
  });
});
