import { describe, expect, it } from "vitest";
import {
  deleteMapWithUndo,
  restoreFromTrash,
  restoreVersion,
  saveAndSnapshot,
  type HistoryDeps,
  type TrashEntry,
} from "./mapHistory";

const entry = (key: string, deletedAt: number): TrashEntry => ({ key, title: key, deletedAt, nodeCount: 1 });

// A back end and host over an in-memory folder and trash, recording what they were asked.
function world(
  maps: string[],
  open: string | null = null,
  saves = true,
  edits: "handed" | "none" | "inVersion" = "none",
) {
  const docs = new Set(maps);
  const trash: TrashEntry[] = [];
  const calls: string[] = [];
  const toasts: Array<[string, string | undefined, { label: string; run: () => void } | undefined]> = [];
  let clock = 1000;
  let replaced: unknown = null;
  const snapshot = { openMap: open ? { id: open, title: open } : null, openSerial: 1 };
  const deps: HistoryDeps = {
    host: {
      snapshot,
      async saveCurrentMap() {
        calls.push("save");
        return saves;
      },
      async saveAsShown() {
        calls.push("save");
        return saves;
      },
      async deleteMap(id) {
        if (!docs.has(id)) throw "문서를 찾을 수 없습니다: " + id;
        docs.delete(id);
        trash.unshift(entry(`${id}-${(clock += 10)}`, clock));
        if (snapshot.openMap?.id === id) snapshot.openMap = null;
      },
      async restoredFromTrash(key, id) {
        calls.push(`edits of ${key} to ${id}`);
        return edits;
      },
      async keepVersionNow() {
        return true;
      },
      async refreshMapList() {
        calls.push("list");
      },
      async openMap(id) {
        calls.push("open " + id);
      },
      replaceTree(root) {
        calls.push("replace");
        replaced = root;
        return true;
      },
    },
    backend: {
      async snapshotMap(id) {
        calls.push("snapshot " + id);
        return docs.has(id);
      },
      async listTrash() {
        return [...trash];
      },
      async restoreTrash(key) {
        const i = trash.findIndex((e) => e.key === key);
        const id = key.replace(/-\d+$/, "");
        trash.splice(i, 1);
        docs.add(id);
        calls.push("restore " + key);
        return id;
      },
    },
    toast: (text, kind, action) => toasts.push([text, kind, action]),
  };
  return { deps, docs, calls, toasts, snapshot, replaced: () => replaced };
}

describe("deleteMapWithUndo", () => {
  it("undoing the deletion of 회의 after 회의-2 was deleted brings back 회의", async () => {
    const w = world(["회의", "회의-2"], "회의");
    const undoFirst = await deleteMapWithUndo(w.deps, { id: "회의", title: "회의" });
    expect(w.snapshot.openMap).toBeNull();
    expect(w.toasts[0][0]).toBe("'회의' 맵을 휴지통으로 옮겼습니다");
    expect(w.toasts[0][2]?.label).toBe("되돌리기");
    await deleteMapWithUndo(w.deps, { id: "회의-2", title: "회의-2" });
    await undoFirst!();
    expect(w.calls.filter((c) => c.startsWith("restore") || c.startsWith("open"))).toEqual([
      "restore 회의-1010",
      "open 회의",
    ]);
    expect(w.toasts.at(-1)?.[0]).toBe("맵을 되살렸습니다");
    expect([...w.docs].sort()).toEqual(["회의"]);
  });

  it("a failed deletion shows its text as an error and offers no undo", async () => {
    const w = world([]);
    expect(await deleteMapWithUndo(w.deps, { id: "없음", title: "없음" })).toBeNull();
    expect(w.toasts).toEqual([["문서를 찾을 수 없습니다: 없음", "error", undefined]]);
  });

  it("undo restores nothing when the map is no longer in the trash, and says it cannot", async () => {
    const w = world(["a"]);
    const undo = await deleteMapWithUndo(w.deps, { id: "a", title: "회의 a" });
    await undo!();
    await undo!();
    expect(w.calls.filter((c) => c.startsWith("restore"))).toHaveLength(1);
    expect(w.toasts.at(-1)?.slice(0, 2)).toEqual([
      "'회의 a' 맵은 휴지통에서 영구 삭제되어 되살릴 수 없습니다",
      "error",
    ]);
  });
});

describe("restoreFromTrash", () => {
  // After a restart the page holds no edit of the entry: a held version of the map's may.
  it.each([
    ["handed back", "handed", "맵을 되살렸습니다"],
    ["none", "none", "맵을 되살렸습니다"],
    [
      "left in a version",
      "inVersion",
      "맵을 되살렸습니다 · 저장하지 못했던 내 편집은 버전에 남아 있습니다 (파일 › 버전 기록)",
    ],
  ] as const)(
    "edits %s: the map opens after they are handed over, and the message says where they are",
    async (_, edits, said) => {
      const w = world(["a"], null, true, edits);
      await w.deps.host.deleteMap("a");
      const key = (await w.deps.backend.listTrash())[0] as TrashEntry;
      expect(await restoreFromTrash(w.deps, key.key)).toBe("a");
      expect(w.calls).toEqual([`restore ${key.key}`, `edits of ${key.key} to a`, "list", "open a"]);
      expect(w.toasts.map((t) => t[0])).toEqual([said]);
    },
  );
});

describe("saveAndSnapshot", () => {
  it.each([
    [["m"], "m", "저장하고 버전을 남겼습니다 · 파일 › 버전 기록"],
    // The file does not exist yet: no version.
    [[], "m", "저장했습니다"],
    [["m"], null, "저장했습니다"],
  ])("files %j, open %s → %s", async (maps, open, message) => {
    const w = world(maps, open);
    await saveAndSnapshot(w.deps);
    expect(w.calls[0]).toBe("save");
    expect(w.toasts.map((t) => t[0])).toEqual([message]);
  });

  it("a failing snapshot reads as no version", async () => {
    const w = world(["m"], "m");
    w.deps.backend.snapshotMap = () => Promise.reject("디스크 가득");
    await saveAndSnapshot(w.deps);
    expect(w.toasts.map((t) => t[0])).toEqual(["저장했습니다"]);
  });

  it("a save that fails keeps no version of the older file and claims nothing", async () => {
    const w = world(["m"], "m", false);
    await saveAndSnapshot(w.deps);
    expect(w.calls).toEqual(["save"]);
    expect(w.toasts).toEqual([]);
  });
});

describe("restoreVersion", () => {
  const version = { mindMap: { root: { data: { text: "예전" }, children: [] } } };

  it("saves what the map shows and keeps that as a version before it replaces the tree", async () => {
    const w = world(["m"], "m");
    expect(await restoreVersion(w.deps, version, 1)).toBe(true);
    expect(w.calls).toEqual(["save", "snapshot m", "replace"]);
    expect(w.replaced()).toBe(version.mindMap.root);
    expect(w.toasts.map((t) => t[0])).toEqual(["예전 버전으로 되돌렸습니다 · Ctrl+Z 로 취소"]);
  });

  it.each([
    ["the save fails", world(["m"], "m", false), "지금 상태를 저장하지 못했습니다"],
    ["no version is written (no file)", world([], "m"), "지금 상태를 버전으로 남기지 못했습니다"],
    [
      "the version cannot be written",
      (() => {
        const w = world(["m"], "m");
        w.deps.backend.snapshotMap = () => Promise.reject("No space left on device");
        return w;
      })(),
      "No space left on device",
    ],
  ])("replaces nothing and says why when %s", async (_why, w, why) => {
    expect(await restoreVersion(w.deps, version, 1)).toBe(false);
    expect(w.replaced()).toBeNull();
    expect(w.toasts).toEqual([["예전 버전으로 되돌리지 못했습니다: " + why, "error", undefined]]);
  });

  it.each([
    ["another map opened since", (s: { openSerial: number }) => (s.openSerial = 2)],
    ["the map was closed", (s: { openMap: unknown }) => (s.openMap = null)],
  ])("does nothing when %s", async (_why, change) => {
    const w = world(["m"], "m");
    change(w.snapshot as never);
    expect(await restoreVersion(w.deps, version, 1)).toBe(false);
    expect([w.replaced(), w.calls, w.toasts]).toEqual([null, [], []]);
  });

  it("a rename keeps the target: the restore lands in the renamed map", async () => {
    const w = world(["새 이름"], "옛 이름");
    w.snapshot.openMap = { id: "새 이름", title: "새 이름" };
    expect(await restoreVersion(w.deps, version, 1)).toBe(true);
  });
});
