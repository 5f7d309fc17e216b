import { describe, expect, it, vi } from "vitest";
import {
  createFolder,
  deleteFolder,
  moveMapsToFolder,
  renameFolder,
  togglePinned,
} from "../app/nav/navPrefs";
import { navState } from "../app/nav/navState";
import { SettingsStore, type Settings } from "../app/settings/settings";
import {
  describeAppAction,
  runAppActions,
  type AppActionHost,
  type Folder,
  type MapEntry,
  type OrganisingSettings,
} from "./appActions";

// A host whose folder and favourite operations are the map list's own, over a settings queue whose
// writes can be made to fail; deletions' messages are collected.
function makeHost(maps: MapEntry[], settings: OrganisingSettings, openId: string | null = null) {
  let stored = structuredClone(settings) as Settings;
  const backend = {
    failWrite: false,
    getSettings: async () => structuredClone(stored),
    setSettings: async (s: Settings) => {
      if (backend.failWrite) throw new Error("설정을 쓸 수 없습니다");
      stored = structuredClone(s);
    },
  };
  const store = new SettingsStore(backend);
  const said: string[] = [];
  let n = 0;
  const host = {
    maps: () => maps,
    openMapId: () => openId,
    currentSettings: () => stored,
    organising: {
      createFolder: (name: string) => createFolder(store, name, false, `f${++n}`),
      renameFolder: (id: string, name: string) => renameFolder(store, id, name),
      deleteFolder: (folder: Folder) => deleteFolder(store, folder, (t) => said.push(t)),
      moveMapsToFolder: (ids: string[], folderId: string | null) => moveMapsToFolder(store, ids, folderId),
      togglePinned: (id: string) => togglePinned(store, id),
    },
    setOpenMapTitle: vi.fn(),
    loadMap: vi.fn(async (_id: string) => ({
      mindMap: { root: { data: { text: "<b>옛</b>", richText: true } } },
    })),
    saveMap: vi.fn(async (..._a: unknown[]) => 1),
    openMap: vi.fn(async (_id: string) => null),
    createNewMap: vi.fn(async (..._a: unknown[]) => null),
    layouts: [{ value: "catalogOrganization", label: "조직도" }],
    applyLayoutChoice: vi.fn(),
    themes: [{ id: "classic", name: "클래식" }],
    changeMapTheme: vi.fn(),
    refreshMapList: vi.fn(async () => null),
  } satisfies AppActionHost;
  return { host, backend, said, settings: () => stored };
}

const maps: MapEntry[] = [
  { id: "new", title: "최근 회의" },
  { id: "plan", title: "2027 계획" },
  { id: "trip", title: "제주 여행" },
];

describe("runAppActions", () => {
  it("folders made earlier in a run are seen later, and every write builds on the one before", async () => {
    const { host, settings } = makeHost(maps, {
      pinned: ["x"],
      prefs: { folders: [{ id: "w", name: "업 무" }] },
    });
    const summary = await runAppActions(
      [
        { type: "create_folder", name: "업무" },
        { type: "move_maps", folder: "여행", maps: ["제주", "없는 맵"] },
        { type: "pin_map", map: "2027계획" },
        { type: "rename_folder", from: "여행", to: "휴가" },
        { type: "move_maps", folder: "", maps: "최근 회의" },
      ],
      host,
    );
    expect(summary).toBe(
      "완료: 폴더 '업무', 1개 맵 → '여행', '2027 계획' 즐겨찾기, 폴더 이름 '휴가', 1개 맵 폴더에서 뺌 · 못 한 것: 맵 '없는 맵' 없음",
    );
    expect(settings()).toEqual({
      pinned: ["x", "plan"],
      prefs: {
        folders: [
          { id: "w", name: "업 무" },
          { id: "f1", name: "휴가" },
        ],
        mapFolders: { trip: "f1" },
      },
    });
    expect(host.refreshMapList).toHaveBeenCalled();
  });

  it.each([
    ["an empty map name matches no map", { type: "rename_map", map: "", title: "X" }, "못 한 것: 맵 '' 없음"],
    [
      "an empty folder name matches no folder",
      { type: "delete_folder", name: " " },
      "못 한 것: 폴더 ' ' 없음",
    ],
    [
      "a blank new map name fails",
      { type: "rename_map", map: "제주 여행", title: "  " },
      "못 한 것: 새 이름이 비어 있음",
    ],
    [
      "a blank new folder name fails",
      { type: "rename_folder", from: "업무", to: "" },
      "못 한 것: 새 이름이 비어 있음",
    ],
    [
      "a blank folder to create fails",
      { type: "create_folder", name: "" },
      "못 한 것: 폴더 이름이 비어 있음",
    ],
    ["a number is an unknown action", 7, "못 한 것: 모르는 작업 7"],
    ["null is an unknown action", null, "못 한 것: 모르는 작업 null"],
    ["another type is not done", { type: "format_disk" }, "못 한 것: 모르는 작업 format_disk"],
    [
      "a layout outside the offered ones",
      { type: "set_layout", layout: "spiral" },
      "못 한 것: 레이아웃 'spiral' 없음",
    ],
  ])("%s", async (_name, action, summary) => {
    const { host } = makeHost(maps, { prefs: { folders: [{ id: "w", name: "업무" }] } });
    expect(await runAppActions([action], host)).toBe(summary);
    expect(host.saveMap).not.toHaveBeenCalled();
    expect(host.setOpenMapTitle).not.toHaveBeenCalled();
  });

  it("renames the open map through the engine and another map as plain text in its file", async () => {
    const { host } = makeHost(maps, {}, "plan");
    expect(
      await runAppActions(
        [
          { type: "rename_map", map: "2027 계획", title: "2028 계획" },
          { type: "rename_map", map: "여행", title: "<img src=x>" },
        ],
        host,
      ),
    ).toBe("완료: '2028 계획'(으)로 이름 바꿈, '<img src=x>'(으)로 이름 바꿈");
    expect(host.setOpenMapTitle).toHaveBeenCalledWith("2028 계획");
    expect(host.saveMap).toHaveBeenCalledWith("trip", "<img src=x>", {
      root: { data: { text: "<img src=x>", richText: false } },
    });
  });

  it("layouts and themes are found by label or value; a failing operation becomes a note and the run goes on", async () => {
    const { host } = makeHost(maps, {});
    host.openMap.mockRejectedValueOnce(new Error("파일을 읽지 못했습니다"));
    const summary = await runAppActions(
      [
        { type: "open_map", map: "회의" },
        { type: "set_layout", layout: "조직도" },
        { type: "set_layout", layout: "catalogOrganization" },
        { type: "set_theme", theme: "classic" },
        { type: "new_map", title: "", markdown: "# A" },
      ],
      host,
    );
    expect(summary).toBe(
      "완료: 레이아웃 조직도, 레이아웃 조직도, 테마 클래식, 새 맵 '' · 못 한 것: 파일을 읽지 못했습니다",
    );
    expect(host.applyLayoutChoice).toHaveBeenCalledTimes(2);
    expect(host.createNewMap).toHaveBeenCalledWith("새 맵", "# A");
  });

  it("folders go through the map list: a made folder's section opens, a deletion says so", async () => {
    const { host, said } = makeHost(maps, { prefs: { folders: [{ id: "w", name: "업무" }] } });
    expect(
      await runAppActions(
        [
          { type: "create_folder", name: "여행" },
          { type: "delete_folder", name: "업무" },
        ],
        host,
      ),
    ).toBe("완료: 폴더 '여행', 폴더 '업무' 지움");
    expect([navState.isOpen("f:f1"), navState.snapshot.renamingFolder]).toEqual([true, null]);
    expect(said).toEqual(["'업무' 폴더를 지웠습니다 · 안의 맵은 '정리 안 된 맵'으로 옮겼어요"]);
  });

  it("a failed settings write is a failure note, never a success", async () => {
    const { host, backend, said, settings } = makeHost(maps, {
      prefs: { folders: [{ id: "w", name: "업무" }] },
    });
    backend.failWrite = true;
    expect(
      await runAppActions(
        [
          { type: "delete_folder", name: "업무" },
          { type: "move_maps", folder: "업무", maps: ["제주"] },
        ],
        host,
      ),
    ).toBe("못 한 것: 설정을 쓸 수 없습니다, 설정을 쓸 수 없습니다");
    expect(said).toEqual([]);
    expect(settings()).toEqual({ prefs: { folders: [{ id: "w", name: "업무" }] } });
  });

  it("anything but a list does nothing", async () => {
    const { host } = makeHost(maps, {});
    expect(await runAppActions({ type: "create_folder", name: "a" }, host)).toBe("할 일이 없었습니다");
    expect(await runAppActions([], host)).toBe("할 일이 없었습니다");
  });
});

describe("describeAppAction", () => {
  it.each([
    [{ type: "move_maps", folder: "", maps: "하나" }, "폴더에서 빼기: 하나"],
    [{ type: "move_maps", folder: "업무", maps: ["가", "나"] }, "'업무' 폴더로: 가, 나"],
    [{ type: "delete_folder", name: "업무" }, "폴더 지우기: 업무 (맵은 그대로)"],
    [{ type: "zap" }, "알 수 없는 작업: zap"],
    ["문자", '알 수 없는 작업: "문자"'],
  ])("%j", (action, line) => expect(describeAppAction(action)).toBe(line));
});
