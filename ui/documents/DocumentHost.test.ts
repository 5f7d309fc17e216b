// @vitest-environment jsdom
// The host over a real engine (fake measurer) and a recording back end whose answers the test
// releases, so the order of saves, deletes and opens is visible.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMindMapEngine } from "../editor/createMindMapEngine";
import { FakeMeasurer, type AssociativeLine, type MindMap, type NodeRecord } from "../editor/engine";
import { makeContainer } from "../editor/engine/testing/engineFixture";
import { findMapTheme } from "../editor/themes/mapThemes";
import { buildThemeConfig } from "../editor/themes/themeConfig";
import { SettingsStore, type Settings } from "../app/settings/settings";
import { isPresenting, startPresentation } from "../editor/presentation";
import { SAVE_REFUSED } from "../bridge/commands";
import { MAX_REFUSED_SAVES } from "./saveSchedule";
import { JsonText } from "../bridge/jsonText";
import { holdPendingEdit, tellHeldTyping } from "../editor/pendingEdits";
import {
  DocumentHost,
  OUTSIDE_CHANGE_TEXT,
  OUTSIDE_CONFLICT_TEXT,
  OUTSIDE_KEPT_TEXT,
  HELD_BACK_TEXT,
  UNKEPT_DELETE_TEXT,
  SAVE_RETRY_MAX_MS,
  SAVE_RETRY_MS,
  VIEW_STILL_MS,
  VIEW_WAIT_LIMIT_MS,
  type HostBackend,
} from "./DocumentHost";

type Call = [string, ...unknown[]];

function doc(id: string, text = id, extra: Record<string, unknown> = {}) {
  return {
    id,
    title: text,
    mtime: undefined as number | undefined,
    mindMap: { layout: "mindMap", root: { data: { text, uid: "root" }, children: [] }, ...extra },
  };
}

// Each call is recorded; `hold` makes the named command wait until released.
function recordingBackend(files: Record<string, ReturnType<typeof doc>>) {
  const calls: Call[] = [];
  const versions: Array<ReturnType<typeof doc>> = [];
  const trash: Record<string, ReturnType<typeof doc>> = {};
  const failing = new Set<string>();
  /** The stamp (a place in `versions`, from 1) of each map's held version, as its folder marks it. */
  const heldStamp: Record<string, number> = {};
  let clock = 1000;
  const held = new Map<string, Array<() => void>>();
  const holding = new Set<string>();
  const gate = async (name: string) => {
    if (!holding.has(name)) return;
    await new Promise<void>((r) => held.set(name, [...(held.get(name) ?? []), r]));
  };
  const backend: HostBackend = {
    async listMaps() {
      calls.push(["list_maps"]);
      return Object.values(files).map((f) => ({ id: f.id, title: f.title, updatedAt: 1, nodeCount: 1 }));
    },
    async loadMap(id) {
      calls.push(["load_map", id]);
      await gate("load_map");
      if (!files[id]) throw `문서를 찾을 수 없습니다: ${id}`;
      // As JSON text, as the bridge brings it (Node 22's structuredClone runs out of stack on the
      // deep maps below in a test worker).
      return JSON.parse(JSON.stringify(files[id]));
    },
    async saveMap(id, title, mindMap, baseMtime) {
      calls.push(["save_map", id, title]);
      await gate("save_map");
      if (failing.has("save_map")) throw "디스크가 가득 찼습니다";
      if (baseMtime !== undefined && files[id] && files[id].mtime !== baseMtime) throw SAVE_REFUSED;
      const mtime = ++clock;
      // The host sends the map as its JSON text, as it goes to the back end.
      const value = mindMap instanceof JsonText ? JSON.parse(mindMap.text) : structuredClone(mindMap);
      files[id] = { id, title, mtime, mindMap: value as ReturnType<typeof doc>["mindMap"] };
      delete heldStamp[id];
      return mtime;
    },
    async createMap(title) {
      calls.push(["create_map", title]);
      await gate("create_map");
      files[title] = doc(title);
      return title;
    },
    async renameMap(id, title) {
      calls.push(["rename_map", id, title]);
      files[title] = { ...files[id], id: title, title };
      delete files[id];
      return title;
    },
    async deleteMap(id) {
      calls.push(["delete_map", id]);
      if (files[id]) trash[id] = files[id];
      delete files[id];
      return null;
    },
    async listTrash() {
      // One entry a map id, deleted at 1.
      return Object.keys(trash).map((id) => ({ key: id + "-1", title: id, deletedAt: 1, nodeCount: 1 }));
    },
    async snapshotMap(id, title, mindMap) {
      calls.push(["snapshot_map", id]);
      if (failing.has("snapshot_map")) throw "No space left on device";
      if (!files[id]) return false;
      // With content: that content is the version, the file stays.
      if (mindMap instanceof JsonText)
        versions.push({ ...files[id], title: title ?? id, mindMap: JSON.parse(mindMap.text) });
      else if (mindMap)
        versions.push({ ...files[id], title: title ?? id, mindMap: JSON.parse(JSON.stringify(mindMap)) });
      else versions.push(structuredClone(files[id]));
      if (mindMap) heldStamp[id] = versions.length;
      return true;
    },
    async listVersions(id) {
      calls.push(["list_versions", id]);
      return versions
        .map((v, i) => ({ v, ts: i + 1 }))
        .filter(({ v }) => v.id === id)
        .reverse()
        .map(({ v, ts }) => ({
          ts,
          nodeCount: 1,
          title: v.title,
          ...(heldStamp[id] === ts ? { held: true } : {}),
        }));
    },
    async readVersion(id, ts) {
      calls.push(["read_version", id]);
      if (failing.has("read_version") || versions[ts - 1]?.id !== id) throw "버전을 찾을 수 없습니다";
      return structuredClone(versions[ts - 1]);
    },
  };
  return {
    backend,
    calls,
    files,
    versions,
    heldStamp,
    trash,
    failing,
    hold: (name: string) => holding.add(name),
    release: (name: string) => {
      holding.delete(name);
      for (const r of held.get(name) ?? []) r();
      held.delete(name);
    },
  };
}

function settingsOver(initial: Settings) {
  let stored = structuredClone(initial);
  const store = new SettingsStore({
    getSettings: async () => structuredClone(stored),
    setSettings: async (s) => {
      stored = structuredClone(s);
      return null;
    },
  });
  return { store, stored: () => stored };
}

let engine: MindMap;
let cleanup: Array<() => void> = [];

beforeEach(() => {
  vi.useFakeTimers();
  engine = createMindMapEngine(makeContainer(), buildThemeConfig(findMapTheme("dancheong")), {
    measurer: new FakeMeasurer(),
  });
  cleanup.push(() => engine.destroy());
});

afterEach(() => {
  cleanup.forEach((f) => f());
  cleanup = [];
  vi.useRealTimers();
});

function makeHost(
  files: Record<string, ReturnType<typeof doc>>,
  initialSettings: Settings = {},
  attach = true,
) {
  const be = recordingBackend(files);
  const settings = settingsOver(initialSettings);
  const toasts: string[] = [];
  const storage = new Map<string, string>();
  const host = new DocumentHost({
    backend: be.backend,
    settings: settings.store,
    toast: (t) => toasts.push(t),
    openUrl: () => undefined,
    storage: { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => void storage.set(k, v) },
  });
  if (attach) cleanup.push(host.attachEngine(engine));
  return { host, ...be, settings, toasts, storage };
}

/** Runs timers until `p` has settled (the host may wait on the engine's own timers). */
async function finish<T>(p: Promise<T>): Promise<T> {
  let settled = false;
  void p.finally(() => (settled = true)).catch(() => undefined);
  for (let i = 0; i < 200 && !settled; i++) await vi.advanceTimersByTimeAsync(20);
  return p;
}

/** Runs timers and answers until the host has nothing left to do. */
async function settle(host: DocumentHost) {
  for (let i = 0; i < 200 && !host.idle; i++) await vi.advanceTimersByTimeAsync(20);
  await vi.advanceTimersByTimeAsync(0);
}

function addChild(text: string) {
  const root = engine.renderer.root!;
  engine.execCommand("INSERT_CHILD_NODE", false, [root], { text });
}

const saves = (calls: Call[]) => calls.filter((c) => c[0] === "save_map");

/** Resolves in a task of its own, after the tasks already queued. */
async function aTaskLater() {
  await new Promise<void>((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => (port1.close(), resolve());
    port2.postMessage(null);
  });
  await vi.advanceTimersByTimeAsync(0);
}

describe("autosave", () => {
  it("saves once, 500 ms after the last of several edits", async () => {
    const t = makeHost({ a: doc("a", "가") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("하나");
    await vi.advanceTimersByTimeAsync(300);
    addChild("둘");
    await vi.advanceTimersByTimeAsync(400);
    expect(saves(t.calls)).toEqual([]);
    expect(t.host.snapshot.saveState).toBe("saving");
    await settle(t.host);
    expect(saves(t.calls)).toEqual([["save_map", "a", "가"]]);
    expect(t.files.a.mindMap.root.children.map((c: NodeRecord) => c.data.text)).toEqual(["하나", "둘"]);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  it("waits while the view moves, but not for long", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    const pan = async (ms: number) => {
      for (let i = 0; i < ms; i += 20) {
        engine.view.translateXY(4, 2);
        await vi.advanceTimersByTimeAsync(20);
      }
    };
    addChild("하나");
    // The save falls due at about 600 ms, in the middle of a pan.
    await pan(1000);
    expect(saves(t.calls)).toEqual([]);
    await vi.advanceTimersByTimeAsync(VIEW_STILL_MS);
    await settle(t.host);
    expect(saves(t.calls)).toHaveLength(1);
    // A pan that goes on and on: the edit is saved all the same, a second after it was recorded.
    const edited = Date.now();
    addChild("둘");
    while (saves(t.calls).length < 2 && Date.now() - edited < 5000) await pan(20);
    // The engine records the edit first (100 ms), and the pan is sampled every 20 ms.
    expect(Date.now() - edited).toBeLessThanOrEqual(VIEW_WAIT_LIMIT_MS + 150);
    expect(t.files.a.mindMap.root.children.map((c: NodeRecord) => c.data.text)).toEqual(["하나", "둘"]);
  });

  it("an edit undone before the wait ends writes nothing", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("잠깐");
    await vi.advanceTimersByTimeAsync(150);
    engine.execCommand("BACK");
    await settle(t.host);
    expect(saves(t.calls)).toEqual([]);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  it("a layout or theme changed right after opening is saved, though the tree is as it was", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("a"));
    t.host.applyLayoutChoice("logicalStructure");
    await settle(t.host);
    expect(t.files.a.mindMap.layout).toBe("logicalStructure");
    await finish(t.host.openMap("b"));
    t.host.changeMapTheme({ ...t.host.snapshot.themeChoice, id: "bamhaneul" });
    await settle(t.host);
    expect(saves(t.calls).map((c) => c[1])).toEqual(["a", "b"]);
    expect((t.files.b.mindMap as { bmapTheme?: { id: string } }).bmapTheme?.id).toBe("bamhaneul");
  });

  const selectChild = () => engine.renderer.selectOnly(engine.renderer.root!.children[0]);
  const editUndone = async () => {
    addChild("잠깐");
    await vi.advanceTimersByTimeAsync(150);
    engine.execCommand("BACK");
  };
  it.each<[string, Record<string, unknown>, () => Promise<void> | void, number]>([
    ["a node selected, then an edit undone: no save", {}, () => (selectChild(), editUndone()), 0],
    [
      "a node selected in a map whose file holds selection marks, then an edit undone: no save",
      { isActive: true },
      () => (selectChild(), editUndone()),
      0,
    ],
    [
      "a node and a summary selected, then an edit: one save",
      {},
      () => {
        selectChild();
        engine.renderer.renderTree!.data.generalization = [{ text: "요약", uid: "s", isActive: true }];
        engine.execCommand("SET_NODE_TEXT", engine.renderer.root!, "바뀜");
      },
      1,
    ],
  ])("%s, and no selection is written", async (_what, rootData, act, count) => {
    const file = doc("a");
    Object.assign(file.mindMap.root.data, rootData);
    file.mindMap.root.children = [{ data: { text: "하나", uid: "1" }, children: [] }] as never[];
    const t = makeHost({ a: file });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    await act();
    await settle(t.host);
    expect(saves(t.calls)).toHaveLength(count);
    expect(t.host.snapshot.saveState).toBe("saved");
    if (count) expect(JSON.stringify(t.files.a.mindMap)).not.toContain('"isActive":true');
  });

  /** Map "a" open, with the texts of the root's children in each save written, in order. */
  async function openRecordingWrites() {
    const t = makeHost({ a: doc("a", "가") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    const written: string[][] = [];
    const save = t.backend.saveMap;
    t.backend.saveMap = (id, title, mindMap, base) => {
      const sent = JSON.parse((mindMap as JsonText).text) as { root: NodeRecord };
      written.push(sent.root.children!.map((c) => String(c.data.text)));
      return save(id, title, mindMap, base);
    };
    return { t, written };
  }

  it("an edit made while a save is being made goes into the next save, in order", async () => {
    const { t, written } = await openRecordingWrites();
    // Once the save has taken its copy and waits for its next task, the user inserts another node,
    // recorded at once.
    const copy = engine.getDataInParts.bind(engine);
    const states: string[] = [];
    vi.spyOn(engine, "getDataInParts").mockImplementationOnce(async (pause) => {
      const taken = await copy(pause);
      queueMicrotask(() => {
        addChild("둘");
        engine.command.flushPendingHistory();
        states.push(t.host.snapshot.saveState);
      });
      return taken;
    });
    addChild("하나");
    await settle(t.host);
    expect(written).toEqual([["하나"], ["하나", "둘"]]);
    expect(states).toEqual(["saving"]);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  it("a step that changes nothing, taken while a save is on its way, leaves the state 'saved'", async () => {
    const { t, written } = await openRecordingWrites();
    addChild("하나");
    t.hold("save_map");
    for (let i = 0; i < 200 && !written.length; i++) await vi.advanceTimersByTimeAsync(20);
    expect(written).toEqual([["하나"]]);
    // A topic's text box closed on its text as it was, as the save waits for the disk: a step is
    // recorded that finds the map as it is.
    engine.execCommand("SET_NODE_TEXT", engine.renderer.root!.children[0], "하나");
    t.release("save_map");
    await settle(t.host);
    await vi.advanceTimersByTimeAsync(3000);
    expect(t.host.snapshot.saveState).toBe("saved");
    expect(written).toEqual([["하나"]]);
  });

  it("an edit made while a save copies the map in parts is in what that save writes", async () => {
    const { t, written } = await openRecordingWrites();
    // The copy pauses after every node; once it has copied the new node, the user renames it.
    const copy = engine.getDataInParts.bind(engine);
    vi.spyOn(engine, "getDataInParts").mockImplementationOnce((pause) => {
      let edited = false;
      return copy(async () => {
        if (!edited) engine.execCommand("SET_NODE_TEXT", engine.renderer.root!.children[0], "둘");
        edited = true;
        await pause();
      }, -1);
    });
    addChild("하나");
    await settle(t.host);
    expect(written).toEqual([["둘"]]);
    expect(t.files.a.mindMap.root.children.map((c: NodeRecord) => c.data.text)).toEqual(["둘"]);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  // No later task comes once the page unloads: a save must go out in the task of the unload.
  it.each<[string, (host: DocumentHost) => void]>([
    [
      "a save paused between its parts",
      (host) => {
        const copy = engine.getDataInParts.bind(engine);
        vi.spyOn(engine, "getDataInParts").mockImplementationOnce(async (pause) => {
          const taken = await copy(pause);
          queueMicrotask(() => host.startWaitingSave());
          return taken;
        });
        addChild("하나");
      },
    ],
    [
      "an edit waiting for its save",
      (host) => {
        addChild("하나");
        engine.command.flushPendingHistory();
        host.startWaitingSave();
      },
    ],
  ])("when the page unloads, %s is sent without waiting for a later task", async (_what, act) => {
    const t = makeHost({ a: doc("a", "가") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    // A channel whose messages never arrive: the page's last task.
    vi.stubGlobal(
      "MessageChannel",
      class {
        port1 = { onmessage: null, close() {} };
        port2 = { postMessage() {} };
      },
    );
    try {
      act(t.host);
      await settle(t.host);
    } finally {
      vi.unstubAllGlobals();
    }
    expect(saves(t.calls)).toEqual([["save_map", "a", "가"]]);
    expect(t.files.a.mindMap.root.children.map((c: NodeRecord) => c.data.text)).toEqual(["하나"]);
  });

  it("keeps a layout name it does not know as the engine reports it", async () => {
    const t = makeHost({ a: doc("a", "a", { layout: "rightFishbone" }) });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("x");
    await settle(t.host);
    expect(t.files.a.mindMap.layout).toBe(engine.getLayout());
  });
});

describe("text being typed, as the window shows it", () => {
  /** "a" open: 숙소, with a relation line to 선크림 whose text is "연결". */
  async function openWithLine() {
    const file = doc("a", "여행");
    file.mindMap.root.children = [
      {
        data: { text: "숙소", uid: "x", associativeLineTargets: ["y"], associativeLineText: { y: "연결" } },
        children: [],
      },
      { data: { text: "선크림", uid: "y" }, children: [] },
    ] as never[];
    const t = makeHost({ a: file });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    return t;
  }
  const x = (root: NodeRecord) => root.children![0].data as Record<string, unknown>;
  const lines = () => engine["associativeLine"] as AssociativeLine;

  // Each box: opened and typed in (without leaving), what the map then holds of it, and whether it is open.
  const BOXES: Array<[string, () => Promise<void>, (root: NodeRecord) => unknown, string, () => boolean]> = [
    [
      "a relation line's text",
      async () => {
        lines().showEditTextBox(lines().lineList[0]);
        document.querySelector(".associative-line-text-edit-warp")!.append(" 오늘");
      },
      (root) => (x(root).associativeLineText as Record<string, string>).y,
      "연결 오늘",
      () =>
        (document.querySelector(".associative-line-text-edit-warp") as HTMLElement).style.display !== "none",
    ],
    [
      "a topic's text, the last key within the live drawing's pause",
      async () => {
        await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
        const box = document.querySelector<HTMLElement>(".mm-node-edit-wrap")!;
        box.textContent = "숙소 바다";
        box.dispatchEvent(new Event("input"));
      },
      (root) => x(root).text,
      "숙소 바다",
      () => engine.textEdit.isShowTextEdit(),
    ],
  ];

  it.each(BOXES)(
    "%s: the save asked for (Ctrl+S) writes it, the box staying open",
    async (_w, typeIn, held, text, open) => {
      const t = await openWithLine();
      await typeIn();
      expect(await finish(t.host.saveAsShown())).toBe(true);
      expect(held(t.files.a.mindMap.root as NodeRecord)).toBe(text);
      expect(open()).toBe(true);
    },
  );

  // Typed in, and nothing else done: the status says "saving" until the file holds the text.
  const TYPED: Array<[string, () => () => void, (root: NodeRecord) => unknown]> = [
    [
      "a relation line's text",
      () => {
        lines().showEditTextBox(lines().lineList[0]);
        const box = document.querySelector<HTMLElement>(".associative-line-text-edit-warp")!;
        box.append(" 오늘");
        box.dispatchEvent(new Event("input"));
        return () => lines().hideEditTextBox();
      },
      (root) => (x(root).associativeLineText as Record<string, string>).y,
    ],
    [
      "a panel field's text (the note)",
      () => {
        let typed = "";
        const release = holdPendingEdit({ holdsTyped: () => typed !== "" });
        typed = "바다 전망";
        tellHeldTyping();
        return () => {
          release();
          engine.execCommand("SET_NODE_DATA", engine.renderer.findNodeByUid("x")!, { note: typed + " 오늘" });
          tellHeldTyping();
        };
      },
      (root) => x(root).note ?? "",
    ],
  ];
  it.each(TYPED)("%s: no 'saved' while it is typed and not in the file", async (_w, typeIn, held) => {
    const t = await openWithLine();
    expect(t.host.snapshot.saveState).toBe("saved");
    const leave = typeIn();
    await vi.advanceTimersByTimeAsync(6000);
    await settle(t.host);
    expect(held(t.files.a.mindMap.root as NodeRecord)).not.toMatch(/오늘$/);
    expect(t.host.snapshot.saveState).toBe("saving");
    leave();
    await settle(t.host);
    expect(held(t.files.a.mindMap.root as NodeRecord)).toMatch(/오늘$/);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  // The close (the window's, whatever asked for it) and 지금 버전 남기기: what each wrote, from the
  // back end's record.
  const LEAVING: Array<
    [
      string,
      (t: ReturnType<typeof makeHost>) => Promise<unknown>,
      (t: ReturnType<typeof makeHost>) => NodeRecord,
    ]
  > = [
    ["the close", (t) => t.host.flush(), (t) => t.files.a.mindMap.root as NodeRecord],
    [
      "a version kept now",
      (t) => t.host.keepVersionNow("a"),
      (t) => t.versions[0].mindMap.root as NodeRecord,
    ],
  ];
  it.each(
    BOXES.flatMap(([w, ...box]) => LEAVING.map(([how, ...way]) => [`${w}: ${how}`, ...box, ...way] as const)),
  )("%s takes it", async (_w, typeIn, held, text, open, act, written) => {
    const t = await openWithLine();
    await typeIn();
    await finish(act(t));
    expect(held(written(t))).toBe(text);
    expect(open()).toBe(false);
  });
});

describe("what the page hears", () => {
  it("an undo is told once, after the engine has drawn, with the map and the selection as they now are", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("하나");
    await settle(t.host);
    engine.renderer.selectOnly(engine.renderer.root!.children[0]);
    await settle(t.host);
    const heard: Array<{ nodes: number; selected: number; drawnChildren: number }> = [];
    cleanup.push(
      t.host.subscribe(() =>
        heard.push({
          nodes: t.host.snapshot.nodeCount,
          selected: t.host.snapshot.selectionCount,
          drawnChildren: engine.renderer.root!.children.length,
        }),
      ),
    );
    engine.execCommand("BACK");
    expect(t.host.idle).toBe(false);
    // Well inside the autosave's wait, which is told apart when it has written.
    await vi.advanceTimersByTimeAsync(100);
    expect(heard).toEqual([{ nodes: 1, selected: 0, drawnChildren: 0 }]);
  });

  /** Frames run by hand: each runs every callback asked for so far, as a frame's start would. */
  function framesByHand() {
    const asked: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => asked.push(cb));
    cleanup.push(() => vi.unstubAllGlobals());
    return () => {
      for (const cb of asked.splice(0)) cb(performance.now());
    };
  }

  /** Time enough for the engine to draw, short of the wait for a frame that does not come. */
  const whileDrawing = async () => {
    for (let i = 0; i < 20; i++) await vi.advanceTimersByTimeAsync(1);
  };

  /** A host with its map open, frames run by hand, and how often the page has heard of it. */
  async function hearing() {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    const frame = framesByHand();
    const heard = { times: 0 };
    cleanup.push(t.host.subscribe(() => heard.times++));
    return { frame, heard };
  }

  it("a change is told after the frame that paints the engine's drawing, not in it", async () => {
    const { frame, heard } = await hearing();
    addChild("하나");
    await whileDrawing();
    // The frame's own callbacks run before it paints: the page's changes would join the map's.
    frame();
    expect(heard.times).toBe(0);
    await aTaskLater();
    expect(heard.times).toBe(1);
  });

  it("a drawing that ends after the frame has begun is waited for too, with its own frame", async () => {
    const { frame, heard } = await hearing();
    addChild("하나");
    await whileDrawing();
    frame();
    // The next step of a quick run, drawn after this frame began: painted only by the next one.
    engine.emit("node_tree_render_end");
    await aTaskLater();
    expect(heard.times).toBe(0);
    frame();
    await aTaskLater();
    expect(heard.times).toBe(1);
  });
});

describe("one map operation at a time", () => {
  it("a new map keeps the host busy from its file's creation until it is open", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.hold("create_map");
    const created = t.host.createNewMap("새 계획");
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.host.idle).toBe(false);
    t.release("create_map");
    // Busy through the gap between the file made and the map opened.
    for (let i = 0; i < 50 && !t.host.snapshot.openMap?.id.startsWith("새"); i++) {
      expect(t.host.idle).toBe(false);
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(await finish(created)).toBe("새 계획");
    expect(t.host.snapshot.openMap).toEqual({ id: "새 계획", title: "새 계획" });
  });

  it("only the last of several open requests is opened", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b"), c: doc("c") });
    void t.host.openMap("a");
    void t.host.openMap("b");
    await finish(t.host.openMap("c"));
    await settle(t.host);
    expect(t.calls.filter((c) => c[0] === "load_map")).toEqual([["load_map", "c"]]);
    expect(t.host.snapshot.openMap).toEqual({ id: "c", title: "c" });
  });

  it("a map read ahead before the engine exists is opened from that read, and only once", async () => {
    const t = makeHost({ a: doc("a") }, {}, false);
    t.host.readMapAhead("a");
    await t.host.openMap("a");
    cleanup.push(t.host.attachEngine(engine));
    await settle(t.host);
    expect(t.host.snapshot.openMap).toEqual({ id: "a", title: "a" });
    expect(t.calls.filter((c) => c[0] === "load_map")).toEqual([["load_map", "a"]]);
    t.files.a = doc("a", "나중");
    await finish(t.host.closeCurrentMap());
    await finish(t.host.openMap("a"));
    await settle(t.host);
    expect(engine.renderer.root?.getData("text")).toBe("나중");
  });

  it("nothing is read ahead while another map opens, so a later opening reads the file", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    t.hold("load_map");
    void t.host.openMap("b");
    await vi.advanceTimersByTimeAsync(0);
    t.host.readMapAhead("a");
    t.release("load_map");
    await settle(t.host);
    t.files.a = doc("a", "나중");
    await finish(t.host.openMap("a"));
    await settle(t.host);
    expect(engine.renderer.root?.getData("text")).toBe("나중");
  });

  it("opening the map already open reads nothing and keeps its text box and undo history", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("내 것");
    await settle(t.host);
    const root = engine.renderer.root!;
    await engine.textEdit.show({ node: root });
    const steps = [engine.command.history.length, engine.command.activeHistoryIndex];
    const loads = t.calls.filter((c) => c[0] === "load_map").length;
    // Also while another map was asked for: the last request, the open map, wins.
    void t.host.openMap("b");
    await finish(t.host.openMap("a"));
    await settle(t.host);
    expect(t.calls.filter((c) => c[0] === "load_map")).toHaveLength(loads);
    expect(t.host.snapshot.openMap).toEqual({ id: "a", title: "a" });
    expect(engine.textEdit.isShowTextEdit()).toBe(true);
    expect([engine.command.history.length, engine.command.activeHistoryIndex]).toEqual(steps);
  });

  it("an opened map is drawn before the page's next timer", async () => {
    const t = makeHost({ a: doc("a", "가") });
    await t.host.openMap("a");
    expect(engine.renderer.root?.getData("text")).toBe("가");
  });

  it("a map asked for before the engine exists is opened once it is attached", async () => {
    const t = makeHost({ a: doc("a") }, {}, false);
    await t.host.openMap("a");
    expect(t.calls).toEqual([]);
    cleanup.push(t.host.attachEngine(engine));
    await settle(t.host);
    expect(t.host.snapshot.openMap).toEqual({ id: "a", title: "a" });
  });

  it("a delete waits for the save on its way, and the deleted map's waiting edit is saved before it goes", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.hold("save_map");
    addChild("하나");
    await vi.advanceTimersByTimeAsync(700);
    // The save has left; another edit arms the next one; then the map is deleted.
    addChild("둘");
    await vi.advanceTimersByTimeAsync(150);
    const deleted = t.host.deleteMap("a");
    await vi.advanceTimersByTimeAsync(100);
    expect(t.calls.map((c) => c[0]).filter((n) => n !== "list_maps")).toEqual(["load_map", "save_map"]);
    t.release("save_map");
    await finish(deleted);
    await settle(t.host);
    await vi.advanceTimersByTimeAsync(2000);
    const order = t.calls.map((c) => c[0]).filter((n) => n !== "list_maps");
    expect(order).toEqual(["load_map", "save_map", "save_map", "delete_map"]);
    expect(t.files.a).toBeUndefined();
    // What its undo brings back holds every edit the user saw.
    expect(t.trash.a.mindMap.root.children.map((c) => (c as NodeRecord).data.text)).toEqual(["하나", "둘"]);
    expect(t.host.snapshot.openMap).toBeNull();
  });

  it.each([
    ["the save fails: the edit is kept in a version, then the map goes", ["save_map"], "version"],
    [
      "neither the save nor a version can be written: the map stays, and says why",
      ["save_map", "snapshot_map"],
      "stays",
    ],
  ] as const)("deleting the open map with an edit waiting, where %s", async (_, failing, outcome) => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    for (const f of failing) t.failing.add(f);
    addChild("지우기 직전");
    const deleted = t.host.deleteMap("a");
    if (outcome === "stays") {
      await expect(finish(deleted)).rejects.toThrow(UNKEPT_DELETE_TEXT);
      expect(t.files.a).toBeDefined();
      expect(t.host.snapshot.openMap?.id).toBe("a");
      // The save goes on trying: a disk with room again gets the edit.
      t.failing.clear();
      await vi.advanceTimersByTimeAsync(SAVE_RETRY_MAX_MS);
      await settle(t.host);
      expect((t.files.a.mindMap.root.children as NodeRecord[]).map((c) => c.data.text)).toEqual([
        "지우기 직전",
      ]);
      return;
    }
    await finish(deleted);
    expect(t.trash.a).toBeDefined();
    const kept = t.versions.at(-1)!.mindMap.root.children as NodeRecord[];
    expect(kept.map((c) => c.data.text)).toEqual(["지우기 직전"]);
    // No save of the deleted map is left to bring its file back.
    t.failing.clear();
    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MAX_MS);
    expect(t.files.a).toBeUndefined();
  });

  it("a new documents folder takes effect only after the open map's waiting edit is saved and the map closed", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("옛 폴더의 가지");
    const serial = t.host.snapshot.openSerial;
    const order: string[] = [];
    await finish(
      t.host.changeDocsFolder(async () => {
        order.push(
          `folder changed after ${saves(t.calls).length} save(s), open: ${t.host.snapshot.openMap?.id}`,
        );
      }),
    );
    expect(order).toEqual(["folder changed after 1 save(s), open: undefined"]);
    // A version dialog bound to the closed map sees it go.
    expect(t.host.snapshot.openSerial).toBe(serial + 1);
    expect(t.files.a.mindMap.root.children).toHaveLength(1);
    // The engine still shows the old map; an edit there writes nothing into the new folder.
    addChild("새 폴더에 가면 안 되는 가지");
    await vi.advanceTimersByTimeAsync(2000);
    expect(saves(t.calls)).toHaveLength(1);
    expect(t.calls.at(-1)?.[0]).toBe("list_maps");
  });

  it("opening another map saves the waiting edit of the previous one under its own id first", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("a의 가지");
    await finish(t.host.openMap("b"));
    await settle(t.host);
    expect(t.calls.filter((c) => c[0] !== "list_maps").map((c) => c.slice(0, 2))).toEqual([
      ["load_map", "a"],
      ["load_map", "b"],
      ["save_map", "a"],
    ]);
    expect(t.files.a.mindMap.root.children).toHaveLength(1);
    expect(t.files.b.mindMap.root.children).toHaveLength(0);
  });

  it("a map brought in is created, filled and opened; the open map's waiting edit is kept under its own id", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    addChild("a의 가지");
    await vi.advanceTimersByTimeAsync(150);
    const layout = "timeline";
    const made = t.host.createMapFrom("가져온 맵", (created) => ({
      ...created.mindMap,
      layout,
      root: { data: { text: "가져온 맵", uid: "n" }, children: [{ data: { text: "x" }, children: [] }] },
    }));
    await finish(made);
    await settle(t.host);
    expect(t.calls.filter((c) => c[0] !== "list_maps").map((c) => c.slice(0, 2))).toEqual([
      ["load_map", "a"],
      ["create_map", "가져온 맵"],
      ["load_map", "가져온 맵"],
      ["save_map", "가져온 맵"],
      ["load_map", "가져온 맵"],
      ["save_map", "a"],
    ]);
    expect(t.host.snapshot.openMap).toEqual({ id: "가져온 맵", title: "가져온 맵" });
    expect(t.host.snapshot.layout).toBe(layout);
    expect(t.files.a.mindMap.root.children).toHaveLength(1);
  });

  it("a map brought in whose filling fails goes to the trash instead of staying empty in the list", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    const made = t.host.createMapFrom("깨진 맵", () => {
      throw new Error("읽을 수 없는 내용");
    });
    await expect(finish(made)).rejects.toThrow("읽을 수 없는 내용");
    expect(t.calls.map((c) => c[0])).toContain("delete_map");
    expect(Object.keys(t.files)).toEqual(["a"]);
    expect(t.host.snapshot.openMap?.id).toBe("a");
  });

  it("a theme chosen for a map that is no longer open is not applied", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("b"));
    await settle(t.host);
    t.host.changeMapTheme({ ...t.host.snapshot.themeChoice, id: "bamhaneul" }, true, "a");
    await settle(t.host);
    expect(t.host.snapshot.themeChoice.id).toBe("dancheong");
    expect(saves(t.calls)).toEqual([]);
  });
});

describe("id follows a default title", () => {
  it("a saved '새 마인드맵' takes its title's id, and recent ids, pinned, lastMap and the folder follow", async () => {
    const t = makeHost(
      { "새 마인드맵": doc("새 마인드맵"), other: doc("other") },
      { lastMap: "other", pinned: ["새 마인드맵"], prefs: { mapFolders: { "새 마인드맵": "f1" } } },
    );
    const renamed: string[][] = [];
    t.host.onMapRenamed((from, to) => renamed.push([from, to]));
    await finish(t.host.openMap("other"));
    await finish(t.host.openMap("새 마인드맵"));
    await settle(t.host);
    engine.execCommand("SET_NODE_TEXT", engine.renderer.root!, "분기 계획");
    await settle(t.host);
    expect(renamed).toEqual([["새 마인드맵", "분기 계획"]]);
    expect(t.calls.filter((c) => c[0] === "save_map" || c[0] === "rename_map")).toEqual([
      ["save_map", "새 마인드맵", "분기 계획"],
      ["rename_map", "새 마인드맵", "분기 계획"],
    ]);
    expect(t.host.snapshot.openMap).toEqual({ id: "분기 계획", title: "분기 계획" });
    expect(t.host.snapshot.recentIds).toEqual(["분기 계획", "other"]);
    expect(JSON.parse(t.storage.get("bmap.tabs")!)).toEqual(["분기 계획", "other"]);
    expect(t.settings.stored()).toEqual({
      lastMap: "분기 계획",
      pinned: ["분기 계획"],
      prefs: { mapFolders: { "분기 계획": "f1" } },
    });
  });

  it("a title that is itself a default name keeps the id", async () => {
    const t = makeHost({ "새 마인드맵": doc("새 마인드맵") });
    await finish(t.host.openMap("새 마인드맵"));
    await settle(t.host);
    engine.execCommand("SET_NODE_TEXT", engine.renderer.root!, "중심 주제 (3)");
    await settle(t.host);
    expect(t.calls.some((c) => c[0] === "rename_map")).toBe(false);
    expect(t.host.snapshot.openMap?.id).toBe("새 마인드맵");
  });
});

describe("outside changes and links", () => {
  it("an outside change is one undoable step whose undo is saved like an edit", async () => {
    const t = makeHost({ a: doc("a", "원래") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.files.a = doc("a", "밖에서 고침");
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(engine.renderer.root!.nodeData.data.text).toBe("밖에서 고침");
    expect(t.toasts).toContain("외부(Claude)에서 바뀐 내용을 반영했습니다 · Ctrl+Z 로 되돌리기");
    expect(saves(t.calls)).toEqual([]);
    engine.execCommand("BACK");
    await settle(t.host);
    expect(saves(t.calls)).toEqual([["save_map", "a", "원래"]]);
    expect(t.files.a.mindMap.root.data.text).toBe("원래");
  });

  it("an outside change ends a presentation before it is taken in, so its expansion stays as changed", async () => {
    const withBranch = (text: string, expand: boolean) =>
      doc("a", text, {
        root: {
          data: { text, uid: "root" },
          children: [
            {
              data: { text: "가지", uid: "b", expand },
              children: [{ data: { text: "잎", uid: "c" }, children: [] }],
            },
          ],
        },
      }) as ReturnType<typeof doc>;
    const t = makeHost({ a: withBranch("원래", false) });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    startPresentation(engine);
    await vi.waitFor(() => expect(isPresenting(engine)).toBe(true));
    t.files.a = withBranch("밖에서 고침", true);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(isPresenting(engine)).toBe(false);
    const root = engine.renderer.root!.nodeData;
    expect(root.data.text).toBe("밖에서 고침");
    expect(root.children?.[0].data.expand).toBe(true);
  });

  it.each([
    ["recorded before it starts", true],
    ["still waiting for its undo step", false],
  ])(
    "an edit %s is saved while a presentation runs, with the map's own expansion",
    async (_what, recorded) => {
      const file = doc("a", "원래", {
        root: {
          data: { text: "원래", uid: "root" },
          children: [
            {
              data: { text: "가지", uid: "b" },
              children: [{ data: { text: "잎", uid: "c" }, children: [] }],
            },
            {
              data: { text: "접힘", uid: "d", expand: false },
              children: [{ data: { text: "e", uid: "e" }, children: [] }],
            },
          ],
        },
      }) as ReturnType<typeof doc>;
      const t = makeHost({ a: file });
      await finish(t.host.openMap("a"));
      await settle(t.host);
      engine.execCommand("SET_NODE_TEXT", engine.renderer.root!, "바뀜");
      if (recorded) engine.command.flushPendingHistory();
      const expansion = (root: NodeRecord) => root.children!.map((c) => [c.data.text, c.data.expand]);
      const own = expansion(engine.getData()!);
      expect(own.map(([, e]) => e)).toEqual([true, false]);
      // The presentation collapses the map and opens it step by step.
      startPresentation(engine);
      await vi.waitFor(() => expect(isPresenting(engine)).toBe(true));
      await settle(t.host);
      expect(isPresenting(engine)).toBe(true);
      expect(t.host.snapshot.saveState).toBe("saved");
      const root = t.files.a.mindMap.root as NodeRecord;
      expect(root.data.text).toBe("바뀜");
      expect(expansion(root)).toEqual(own);
    },
  );

  it("an older tree put back is saved, and its undo is saved like an edit", async () => {
    const t = makeHost({ a: doc("a", "지금") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    expect(t.host.replaceTree({ data: { text: "예전", uid: "root" }, children: [] })).toBe(true);
    await settle(t.host);
    expect(saves(t.calls)).toEqual([["save_map", "a", "예전"]]);
    engine.execCommand("BACK");
    await settle(t.host);
    expect(t.files.a.mindMap.root.data.text).toBe("지금");
  });

  it("renaming a map that is not open keeps what another program wrote between the read and the write", async () => {
    const t = makeHost({ a: doc("a"), b: { ...doc("b"), mtime: 1 } });
    await finish(t.host.openMap("a"));
    t.hold("save_map");
    const renaming = t.host.renameMapById({ id: "b", title: "b", updatedAt: 0, nodeCount: 1 }, "새 이름");
    await vi.waitFor(() => expect(saves(t.calls)).toHaveLength(1));
    // An agent's write lands after the rename read the file.
    const agents = doc("b", "b", {
      root: {
        data: { text: "b", uid: "root" },
        children: [{ data: { text: "에이전트", uid: "ag" }, children: [] }],
      },
    }) as ReturnType<typeof doc>;
    t.files.b = { ...agents, mtime: 5000 };
    t.release("save_map");
    await finish(renaming);
    const renamed = t.files["새 이름"].mindMap.root as NodeRecord;
    expect(renamed.data.text).toBe("새 이름");
    expect(renamed.children!.map((c) => c.data.text)).toEqual(["에이전트"]);
    expect(t.files.b).toBeUndefined();
  });

  it.each([
    ["open", "a"],
    ["not open", "b"],
  ])("a rename that fails leaves the %s map's title and central topic as they were", async (_, id) => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.backend.renameMap = () => Promise.reject("저장 실패: No space left on device");
    await finish(t.host.renameMapById({ id, title: id, updatedAt: 0, nodeCount: 1 }, "새 이름"));
    await settle(t.host);
    expect(t.toasts.at(-1)).toBe("이름을 바꾸지 못했습니다: 저장 실패: No space left on device");
    expect([t.files[id].title, t.files[id].mindMap.root.data.text]).toEqual([id, id]);
    expect(engine.renderer.root?.getData("text")).toBe("a");
    expect(t.host.snapshot.openMap).toEqual({ id: "a", title: "a" });
  });

  it("a copy whose content cannot be written goes to the trash instead of staying in the list", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.failing.add("save_map");
    await finish(t.host.duplicateMap({ id: "a", title: "a", updatedAt: 0, nodeCount: 1 }));
    expect(t.calls).toContainEqual(["delete_map", "a 사본"]);
    expect(Object.keys(t.files)).toEqual(["a"]);
    expect(t.host.snapshot.mapList.map((m) => m.id)).toEqual(["a"]);
    expect(t.toasts.at(-1)).toBe("사본을 만들지 못했습니다: 디스크가 가득 찼습니다");
  });

  it("the open-map serial changes when another map opens or the map closes, not on a rename", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") });
    await finish(t.host.openMap("a"));
    const first = t.host.snapshot.openSerial;
    await finish(t.host.renameMapById({ id: "a", title: "a", updatedAt: 0, nodeCount: 1 }, "새 이름"));
    await settle(t.host);
    expect(t.host.snapshot.openMap?.id).toBe("새 이름");
    expect(t.host.snapshot.openSerial).toBe(first);
    await finish(t.host.openMap("b"));
    expect(t.host.snapshot.openSerial).toBe(first + 1);
    await finish(t.host.closeCurrentMap());
    expect(t.host.snapshot.openSerial).toBe(first + 2);
    expect(t.host.replaceTree({ data: { text: "x" }, children: [] })).toBe(false);
  });

  it("a malformed or dangling map link shows the not-found message", async () => {
    const t = makeHost({ a: doc("a") });
    await finish(t.host.refreshMapList());
    t.host.followMapLink("brellowmarsh://map/%E0%A4%A");
    t.host.followMapLink("brellowmarsh://map/gone");
    t.host.followMapLink("brellowmarsh://map/a");
    await settle(t.host);
    expect(t.toasts).toEqual([
      "연결된 맵을 찾을 수 없습니다 (지워졌거나 이름이 바뀜)",
      "연결된 맵을 찾을 수 없습니다 (지워졌거나 이름이 바뀜)",
    ]);
    expect(t.host.snapshot.openMap?.id).toBe("a");
  });
});

describe("the map remembered for the next start", () => {
  it("is the opened map only once it has drawn", async () => {
    const t = makeHost({ a: doc("a"), b: doc("b") }, { lastMap: "a" });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    // The next map's drawing never ends, as when a map hangs the page: the last map stays.
    const render = engine.renderer.render;
    engine.renderer.render = () => undefined;
    await finish(t.host.openMap("b"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.host.snapshot.openMap?.id).toBe("b");
    expect(t.settings.stored().lastMap).toBe("a");
    engine.renderer.render = render;
    engine.reRender();
    await settle(t.host);
    expect(t.settings.stored().lastMap).toBe("b");
  });
});

describe("edits made while an outside program edits the map", () => {
  // A map whose root has the children given as [uid, text] pairs.
  const withKids = (text: string, kids: Array<[string, string]>) =>
    doc("a", text, {
      root: {
        data: { text, uid: "root" },
        children: kids.map(([uid, t]) => ({ data: { text: t, uid }, children: [] })),
      },
    }) as ReturnType<typeof doc>;
  const fileKids = (t: { files: Record<string, ReturnType<typeof doc>> }) =>
    (t.files.a.mindMap.root.children as NodeRecord[]).map((c) => c.data.text);
  const shownKids = () => engine.getData()!.children!.map((c) => c.data.text);
  const setText = (uid: string, text: string) =>
    engine.execCommand("SET_NODE_TEXT", engine.renderer.findNodeByUid(uid)!, text);

  async function opened(kids: Array<[string, string]> = [["x", "가"]]) {
    const t = makeHost({ a: withKids("맵", kids) });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    return t;
  }

  it.each([
    ["still waiting for its save", 0, ["가", "내 것", "에이전트"]],
    ["made 50 ms after the outside change was taken in", 50, ["가", "에이전트", "내 것"]],
  ])("an edit %s reaches the file with the outside change", async (_when, after, both) => {
    const t = await opened();
    if (after === 0) addChild("내 것");
    t.files.a = withKids("맵", [
      ["x", "가"],
      ["agent", "에이전트"],
    ]);
    const reload = t.host.reloadChangedMap("a");
    if (after > 0) {
      await finish(reload);
      await vi.advanceTimersByTimeAsync(after);
      addChild("내 것");
    }
    // Nothing is claimed saved while the edit is only on screen.
    await vi.advanceTimersByTimeAsync(after > 0 ? 120 : 0);
    if (t.host.snapshot.saveState === "saved") expect(fileKids(t)).toContain("내 것");
    await settle(t.host);
    expect(shownKids()).toEqual(both);
    expect(fileKids(t)).toEqual(both);
    expect(t.host.snapshot.saveState).toBe("saved");
  });

  it("an edit inside the engine's grouping window just before an outside change is kept and undoable", async () => {
    const t = await opened();
    setText("x", "고친 가");
    expect(engine.command.hasPendingHistory).toBe(true);
    t.files.a = withKids("맵", [
      ["x", "가"],
      ["agent", "에이전트"],
    ]);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(fileKids(t)).toEqual(["고친 가", "에이전트"]);
    // Undo takes back the outside change, then the edit.
    engine.execCommand("BACK");
    await settle(t.host);
    expect(shownKids()).toEqual(["고친 가"]);
    engine.execCommand("BACK");
    await settle(t.host);
    expect(shownKids()).toEqual(["가"]);
  });

  // A box typed in, then closed (Enter, Tab, a click: each ends in the same commit) while an agent's
  // change is taken in: before the file is read back, and in the moments after the taken-in tree is
  // drawn, while its undo step still waits (about 100 ms) and after it is recorded.
  const BOXES: Array<[string, () => Promise<void>, () => void, (root: NodeRecord) => unknown]> = [
    [
      "a topic's text",
      async () => {
        await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
        typeInto(".mm-node-edit-wrap", "가 오늘");
      },
      () => engine.textEdit.hideEditTextBox(),
      (root) => root.children![0].data.text,
    ],
    [
      "a summary's text",
      async () => {
        const summary = engine.renderer.findNodeByUid("s")!;
        await finish(engine.textEdit.show({ node: summary }));
        typeInto(".mm-node-edit-wrap", "요약 오늘");
      },
      () => engine.textEdit.hideEditTextBox(),
      (root) => (root.children![0].data.generalization as Array<{ text: string }>)[0].text,
    ],
    [
      "a relation line's text",
      async () => {
        const lines = engine["associativeLine"] as AssociativeLine;
        lines.showEditTextBox(lines.lineList[0]);
        typeInto(".associative-line-text-edit-warp", "연결 오늘");
      },
      () => (engine["associativeLine"] as AssociativeLine).hideEditTextBox(),
      (root) => (root.children![0].data.associativeLineText as Record<string, string>).y,
    ],
  ];
  const typeInto = (selector: string, text: string) => {
    const box = document.querySelector<HTMLElement>(selector)!;
    box.textContent = text;
    box.dispatchEvent(new Event("input"));
  };
  const MOMENTS: Array<[string, number]> = [
    ["before the file is read back", -1],
    ["in the first task after the taken-in tree is put, before it is drawn", -2],
    ["as the taken-in tree is drawn", 0],
    ["20 ms after", 20],
    ["60 ms after", 60],
    ["once its step is recorded", 200],
  ];
  it.each(
    BOXES.flatMap(([box, ...rest]) => MOMENTS.map(([when, ms]) => [`${box}, ${when}`, ...rest, ms] as const)),
  )(
    "%s: a box committed while an agent's change is taken in is in the map, the file and an undo step",
    async (_box, typeIn, commit, typed, ms) => {
      const withBoxes = (kids: Array<[string, string]>) => {
        const file = withKids("맵", kids);
        const x = file.mindMap.root.children[0] as NodeRecord;
        Object.assign(x.data, {
          generalization: [{ text: "요약", uid: "s" }],
          associativeLineTargets: ["y"],
          associativeLineText: { y: "연결" },
        });
        return file;
      };
      const t = makeHost({
        a: withBoxes([
          ["x", "가"],
          ["y", "나"],
        ]),
      });
      await finish(t.host.openMap("a"));
      await settle(t.host);
      await typeIn();
      // The live drawing shows the typed text in the topic.
      await vi.advanceTimersByTimeAsync(800);
      t.files.a = withBoxes([
        ["x", "가"],
        ["y", "나"],
        ["agent", "에이전트"],
      ]);
      t.files.a.mtime = 5000;
      t.hold("load_map");
      const reload = t.host.reloadChangedMap("a");
      await vi.advanceTimersByTimeAsync(0);
      if (ms === -1) commit();
      // A key is a task of its own: after the put and its microtasks, before the drawing's timer.
      if (ms === -2)
        engine.on("update_data", function once() {
          engine.off("update_data", once);
          const { port1, port2 } = new MessageChannel();
          port1.onmessage = () => (port1.close(), commit());
          port2.postMessage(null);
        });
      t.release("load_map");
      if (ms >= 0) {
        await vi.advanceTimersByTimeAsync(ms);
        commit();
      }
      await finish(reload);
      await settle(t.host);
      const root = t.files.a.mindMap.root as NodeRecord;
      const text = typed(root);
      expect(text).toMatch(/오늘$/);
      expect(root.children!.map((c) => c.data.text)).toEqual([expect.any(String), "나", "에이전트"]);
      expect(typed(engine.getData()!)).toBe(text);
      expect(t.host.snapshot.saveState).toBe("saved");
      // Undo takes back the later of the two steps alone: the commit, or the agent's change taken in
      // after it.
      engine.execCommand("BACK");
      await settle(t.host);
      const shown = engine.getData()!;
      expect(typed(shown) === text).toBe(ms === -1);
      expect(shown.children!.map((c) => c.data.text).includes("에이전트")).toBe(ms !== -1);
    },
  );

  it("where both changed the same text the user's stays and the outside text is kept in a version first", async () => {
    const t = await opened();
    setText("x", "내 글");
    t.files.a = withKids("맵", [["x", "에이전트 글"]]);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(shownKids()).toEqual(["내 글"]);
    expect(fileKids(t)).toEqual(["내 글"]);
    expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text)).toEqual([
      "에이전트 글",
    ]);
    const order = t.calls.map((c) => c[0]).filter((c) => c === "snapshot_map" || c === "save_map");
    expect(order).toEqual(["snapshot_map", "save_map"]);
    expect(t.toasts.at(-1)).toBe(OUTSIDE_CONFLICT_TEXT);
  });

  it.each<[string, string | null, string | null, string, string[]]>([
    [
      "the user's layout stays under the agent's node",
      "organizationStructure",
      null,
      "organizationStructure",
      [],
    ],
    ["the agent's layout is taken in with the user's node", null, "logicalStructure", "logicalStructure", []],
    [
      "both changed the layout: the user's stays, the agent's goes to a version",
      "organizationStructure",
      "timeline",
      "organizationStructure",
      ["timeline"],
    ],
  ])("%s", async (_name, mine, theirs, layout, versions) => {
    const t = await opened();
    if (mine) t.host.applyLayoutChoice(mine);
    else addChild("내 것");
    t.files.a = withKids("맵", [
      ["x", "가"],
      ["agent", "에이전트"],
    ]);
    if (theirs) t.files.a.mindMap.layout = theirs;
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect([engine.getLayout(), t.host.snapshot.layout, t.files.a.mindMap.layout]).toEqual([
      layout,
      layout,
      layout,
    ]);
    expect(fileKids(t)).toEqual(mine ? ["가", "에이전트"] : ["가", "내 것", "에이전트"]);
    expect(t.versions.map((v) => v.mindMap.layout)).toEqual(versions);
    expect(t.toasts.at(-1)).toBe(versions.length ? OUTSIDE_CONFLICT_TEXT : OUTSIDE_CHANGE_TEXT);
  });

  it("an undo past an outside change keeps the outside file as a version and says so", async () => {
    const t = await opened();
    t.files.a = withKids("맵", [
      ["x", "가"],
      ["agent", "에이전트"],
    ]);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    engine.execCommand("BACK");
    await settle(t.host);
    expect(fileKids(t)).toEqual(["가"]);
    expect((t.versions[0].mindMap.root.children as NodeRecord[]).map((c) => c.data.text)).toEqual([
      "가",
      "에이전트",
    ]);
    expect(t.toasts.at(-1)).toBe(OUTSIDE_KEPT_TEXT);
    // Kept once: the next edit saves without another version.
    addChild("다음");
    await settle(t.host);
    expect(t.versions).toHaveLength(1);
  });

  it.each<[string, boolean, number, string[]]>([
    // The outside step falls off the front of the history: still in the map, nothing was undone.
    ["edits past the history's limit after an outside change keep it, without a version", false, 310, []],
    // The undone outside step is cut from the history by the next edit: it left the map.
    ["an undo past an outside change and a new edit keep it in a version", true, 1, ["에이전트"]],
  ])("%s", async (_what, undo, edits, kept) => {
    const t = await opened();
    t.files.a = withKids("맵", [
      ["x", "가"],
      ["agent", "에이전트"],
    ]);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    const told = t.toasts.length;
    if (undo) engine.execCommand("BACK");
    for (let i = 0; i < edits; i++) {
      addChild("내 것 " + i);
      engine.command.flushPendingHistory();
    }
    await settle(t.host);
    expect(fileKids(t).includes("에이전트")).toBe(!undo);
    expect(fileKids(t)).toHaveLength((undo ? 1 : 2) + edits);
    expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[]).at(-1)?.data.text)).toEqual(kept);
    expect(t.toasts.slice(told)).toEqual(kept.length ? [OUTSIDE_KEPT_TEXT] : []);
  });

  it.each([
    ["the user", false],
    ["an outside program while an edit of the user's waits", true],
  ])(
    "topics deleted by %s: what pointed at them is left as the user's own deletion leaves it",
    async (_who, outside) => {
      // Root › A, with a summary spanning its two children; B, with a relation line to Y; Y.
      const leaf = (uid: string, text: string): NodeRecord => ({ data: { text, uid }, children: [] });
      const map = (deleted: boolean) => {
        const a = leaf("a", "A");
        a.data.generalization = [{ text: "요약", uid: "g", range: [0, 1] }];
        a.children = deleted ? [leaf("a1", "A1")] : [leaf("a1", "A1"), leaf("a2", "A2")];
        const b = leaf("b", "B");
        b.data.associativeLineTargets = ["y"];
        const root = {
          data: { text: "맵", uid: "root" },
          children: deleted ? [a, b] : [a, b, leaf("y", "Y")],
        };
        return doc("a", "맵", { root }) as ReturnType<typeof doc>;
      };
      const t = makeHost({ a: map(false) });
      await finish(t.host.openMap("a"));
      await settle(t.host);
      if (outside) {
        setText("b", "B 고침");
        t.files.a = map(true);
        await finish(t.host.reloadChangedMap("a"));
      } else
        engine.execCommand(
          "REMOVE_NODE",
          ["y", "a2"].map((u) => engine.renderer.findNodeByUid(u)!),
        );
      await settle(t.host);
      const pointers = (root: NodeRecord) => [
        root.children!.map((c) => c.data.uid),
        root.children![0].data.generalization,
        root.children![1].data.associativeLineTargets,
      ];
      // The summary reaching past A's last child is gone; the line to Y is kept but draws nothing.
      const expected = [["a", "b"], [], ["y"]];
      expect(pointers(t.files.a.mindMap.root as NodeRecord)).toEqual(expected);
      expect(pointers(engine.getData()!)).toEqual(expected);
    },
  );

  describe("right after opening, while the frames that show the map are still to come", () => {
    beforeEach(() => vi.stubGlobal("requestAnimationFrame", () => 0));
    afterEach(() => vi.unstubAllGlobals());
    const themeOf = (t: { files: Record<string, ReturnType<typeof doc>> }) =>
      (t.files.a.mindMap as { bmapTheme?: { id: string } }).bmapTheme?.id;

    it.each<[string, (t: ReturnType<typeof makeHost>) => void, string[], string | undefined, string | null]>([
      ["an edit", () => addChild("내 것"), ["가", "내 것"], "dancheong", null],
      ["an outside change alone", () => undefined, ["가", "에이전트"], undefined, OUTSIDE_CHANGE_TEXT],
      [
        "an edit and an outside change",
        () => addChild("내 것"),
        ["가", "내 것", "에이전트"],
        "dancheong",
        OUTSIDE_CHANGE_TEXT,
      ],
      [
        "a theme chosen and an outside change",
        (t) => t.host.changeMapTheme({ ...t.host.snapshot.themeChoice, id: "bamhaneul" }),
        ["가", "에이전트"],
        "bamhaneul",
        OUTSIDE_CHANGE_TEXT,
      ],
    ])(
      "%s: the file ends with each change once, and no conflict is found",
      async (_what, act, kids, theme, told) => {
        const t = makeHost({ a: withKids("맵", [["x", "가"]]) });
        await finish(t.host.openMap("a"));
        await vi.advanceTimersByTimeAsync(200);
        // The opened map's own undo step is still to be taken.
        expect(engine.command.history).toHaveLength(0);
        act(t);
        if (told) {
          t.files.a = withKids("맵", [
            ["x", "가"],
            ["agent", "에이전트"],
          ]);
          t.files.a.mtime = 5;
          await finish(t.host.reloadChangedMap("a"));
        }
        await vi.advanceTimersByTimeAsync(6000);
        expect(shownKids()).toEqual(kids);
        expect(fileKids(t)).toEqual(kids);
        expect(themeOf(t)).toBe(theme);
        expect(t.versions).toEqual([]);
        expect(t.toasts.at(-1) ?? null).toBe(told);
        expect(t.host.snapshot.saveState).toBe("saved");
        // An undo goes back to the map as the file held it when opened.
        for (let i = engine.command.activeHistoryIndex; i > 0; i--) engine.execCommand("BACK");
        await vi.advanceTimersByTimeAsync(6000);
        expect(fileKids(t)).toEqual(["가"]);
      },
    );
  });

  describe("a save that lands over an agent's write before its notice", () => {
    async function openedAt(mtime: number) {
      const t = makeHost({ a: { ...withKids("맵", [["x", "가"]]), mtime } });
      await finish(t.host.openMap("a"));
      await settle(t.host);
      return t;
    }
    const agentWrites = (
      t: { files: Record<string, ReturnType<typeof doc>> },
      kids: Array<[string, string]>,
      mtime: number,
    ) => (t.files.a = { ...withKids("맵", kids), mtime });
    /**
     * An agent that adds a node of its own before each read of the page's, while its map is in the
     * folder, until `stop`; `kids` are its file's children so far.
     */
    const agentBeforeEveryRead = (t: Awaited<ReturnType<typeof openedAt>>) => {
      const agent = { kids: [["x", "가"]] as Array<[string, string]>, busy: true, stop: () => {} };
      agent.stop = () => void (agent.busy = false);
      const load = t.backend.loadMap;
      t.backend.loadMap = async (id) => {
        const read = await load(id);
        if (agent.busy && t.files.a) {
          agent.kids.push([`a${agent.kids.length}`, `에이전트 ${agent.kids.length}`]);
          agentWrites(t, agent.kids, 900 + agent.kids.length);
        }
        return read;
      };
      return agent;
    };

    it("is refused, and the page takes the write in under its edit and saves both", async () => {
      const t = await openedAt(500);
      addChild("내 것");
      agentWrites(
        t,
        [
          ["x", "가"],
          ["agent", "에이전트"],
        ],
        900,
      );
      t.hold("load_map");
      for (let i = 0; i < 100 && t.calls.filter((c) => c[0] === "load_map").length < 2; i++)
        await vi.advanceTimersByTimeAsync(20);
      // Refused and not yet merged: nothing is claimed saved.
      expect(fileKids(t)).toEqual(["가", "에이전트"]);
      expect(t.host.snapshot.saveState).toBe("saving");
      t.release("load_map");
      await settle(t.host);
      expect(saves(t.calls)).toHaveLength(2);
      expect(fileKids(t)).toEqual(shownKids());
      expect(fileKids(t)).toEqual(expect.arrayContaining(["가", "에이전트", "내 것"]));
      expect(t.host.snapshot.saveState).toBe("saved");
      expect(t.versions).toEqual([]);
      expect(t.toasts).toEqual([OUTSIDE_CHANGE_TEXT]);
      // The agent's write is one undoable step; undoing it keeps it in a version.
      engine.execCommand("BACK");
      await settle(t.host);
      expect(shownKids()).toEqual(["가", "내 것"]);
      expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[]).length)).toEqual([3]);
    });

    it.each([
      ["the save is refused", false],
      ["the change notice comes first", true],
    ])(
      "is taken in under a node's open text editor, which stays open with its typed text: %s",
      async (_how, notice) => {
        const t = await openedAt(500);
        addChild("내 것");
        await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
        const box = document.querySelector<HTMLElement>(".mm-node-edit-wrap")!;
        box.textContent = "치는 중";
        box.dispatchEvent(new Event("input"));
        await vi.advanceTimersByTimeAsync(200);
        agentWrites(
          t,
          [
            ["x", "가"],
            ["agent", "에이전트"],
          ],
          900,
        );
        if (notice) await finish(t.host.reloadChangedMap("a"));
        await settle(t.host);
        // The committed edit is saved with the agent's; the typed text is not committed yet, and
        // not claimed saved.
        expect(fileKids(t)).toEqual(["가", "내 것", "에이전트"]);
        expect(t.host.snapshot.saveState).toBe("saving");
        expect(engine.textEdit.isShowTextEdit()).toBe(true);
        expect(box.textContent).toBe("치는 중");
        engine.textEdit.hideEditTextBox();
        await settle(t.host);
        expect(fileKids(t)).toEqual(["치는 중", "내 것", "에이전트"]);
        expect(t.host.snapshot.saveState).toBe("saved");
        expect(t.versions).toEqual([]);
        // Undo takes back the typed text, then the agent's write.
        engine.execCommand("BACK");
        await settle(t.host);
        expect(shownKids()).toEqual(["가", "내 것", "에이전트"]);
      },
    );

    it.each([
      ["a new text", "새 글"],
      ["the text it had", "가"],
    ])(
      "text typed in an open text box is not claimed saved until the box closes with %s",
      async (_what, typed) => {
        const t = await openedAt(500);
        await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
        const box = document.querySelector<HTMLElement>(".mm-node-edit-wrap")!;
        box.textContent = typed;
        box.dispatchEvent(new Event("input"));
        await settle(t.host);
        expect(t.host.snapshot.saveState).toBe("saving");
        engine.textEdit.hideEditTextBox();
        await settle(t.host);
        expect(t.host.snapshot.saveState).toBe("saved");
        expect(fileKids(t)).toEqual([typed]);
      },
    );

    it("where both changed the same text, keeps the user's in the file and the agent's in a version", async () => {
      const t = await openedAt(500);
      setText("x", "내 글");
      agentWrites(t, [["x", "에이전트 글"]], 900);
      await settle(t.host);
      expect(fileKids(t)).toEqual(["내 글"]);
      expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text)).toEqual([
        "에이전트 글",
      ]);
      expect(t.toasts).toEqual([OUTSIDE_CONFLICT_TEXT]);
    });

    it.each([
      ["the change notice comes first", true],
      ["the save is refused", false],
    ])(
      "where both changed the same text and the version cannot be written, the user's text waits until it is: %s",
      async (_how, notice) => {
        const t = await openedAt(500);
        setText("x", "내 글");
        t.failing.add("snapshot_map");
        agentWrites(t, [["x", "에이전트 글"]], 900);
        if (notice) await finish(t.host.reloadChangedMap("a"));
        for (let i = 0; i < 100 && t.host.snapshot.saveState !== "error"; i++)
          await vi.advanceTimersByTimeAsync(20);
        // Nothing written over the agent's text, nothing claimed kept: the failure is told.
        expect(t.host.snapshot.saveState).toBe("error");
        expect(fileKids(t)).toEqual(["에이전트 글"]);
        expect(t.toasts).toContain("저장하지 못했습니다: No space left on device");
        expect(t.toasts).not.toContain(OUTSIDE_CONFLICT_TEXT);
        // Tried again as a failed save is, each time keeping the version first.
        await vi.advanceTimersByTimeAsync(3 * SAVE_RETRY_MS + 50);
        expect(fileKids(t)).toEqual(["에이전트 글"]);
        expect(saves(t.calls).length).toBeLessThanOrEqual(1);
        t.failing.delete("snapshot_map");
        await vi.advanceTimersByTimeAsync(4 * SAVE_RETRY_MS + 50);
        await settle(t.host);
        expect(fileKids(t)).toEqual(["내 글"]);
        expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text)).toEqual([
          "에이전트 글",
        ]);
        expect(t.toasts.at(-1)).toBe(OUTSIDE_CONFLICT_TEXT);
        expect(t.host.snapshot.saveState).toBe("saved");
      },
    );

    it("against an agent that writes again before every try, never writes over its file: the user's edit waits in a version", async () => {
      const t = await openedAt(500);
      const agent = agentBeforeEveryRead(t);
      const agentKids = agent.kids;
      const bases: unknown[] = [];
      const save = t.backend.saveMap;
      t.backend.saveMap = (...args) => (bases.push(args[3]), save(...args));
      addChild("내 것");
      agentWrites(t, agentKids, 900);
      const agentTexts = () => agentKids.map(([, text]) => text);
      for (let i = 0; i < 100 && !t.toasts.includes(HELD_BACK_TEXT); i++)
        await vi.advanceTimersByTimeAsync(20);
      expect(t.toasts).toEqual([HELD_BACK_TEXT]);
      expect(fileKids(t)).toEqual(agentTexts());
      expect(t.host.snapshot.saveState).toBe("saving");
      const kept = t.versions.at(-1)!.mindMap.root.children as NodeRecord[];
      expect(kept.map((c) => c.data.text)).toContain("내 것");
      // The next try waits; every later try, until the agent pauses, waits longer and keeps no
      // further version while the user changes nothing.
      const tries = saves(t.calls).length;
      await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS - 100);
      expect(saves(t.calls).length).toBe(tries);
      await vi.advanceTimersByTimeAsync(3 * SAVE_RETRY_MS);
      expect(saves(t.calls).length).toBe(3 * tries);
      expect(t.versions).toHaveLength(1);
      agent.stop();
      await vi.advanceTimersByTimeAsync(4 * SAVE_RETRY_MS);
      await settle(t.host);
      expect(fileKids(t)).toEqual(shownKids());
      expect(fileKids(t)).toEqual(expect.arrayContaining([...agentTexts(), "내 것"]));
      expect(t.host.snapshot.saveState).toBe("saved");
      expect(bases.every((b) => typeof b === "number")).toBe(true);
    });

    it("against an agent that keeps writing the same text over the user's: its file is kept as a version once, the user's edit once", async () => {
      const t = await openedAt(500);
      let writes = 0;
      let busy = true;
      const load = t.backend.loadMap;
      t.backend.loadMap = async (id) => {
        const read = await load(id);
        // The agent writes again, the same text, before every try of the page's.
        if (busy) agentWrites(t, [["x", "에이전트 글"]], 900 + ++writes);
        return read;
      };
      setText("x", "내 글");
      agentWrites(t, [["x", "에이전트 글"]], 900);
      for (let i = 0; i < 100 && !t.toasts.includes(HELD_BACK_TEXT); i++)
        await vi.advanceTimersByTimeAsync(20);
      // Change notices come between the tries too.
      for (let round = 0; round < 3; round++) {
        await finish(t.host.reloadChangedMap("a"));
        await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MS);
      }
      expect(writes).toBeGreaterThan(20);
      const texts = t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text);
      expect(texts.sort()).toEqual(["내 글", "에이전트 글"]);
      expect(t.host.editsHeldInVersion).toBe(true);
      busy = false;
      await vi.advanceTimersByTimeAsync(SAVE_RETRY_MAX_MS);
      await settle(t.host);
      expect(fileKids(t)).toEqual(["내 글"]);
      expect(t.host.editsHeldInVersion).toBe(false);
    });

    it("an edit made while a held-back save's last try is under way is in no version yet: the close keeps it", async () => {
      const t = await openedAt(500);
      agentBeforeEveryRead(t);
      const save = t.backend.saveMap;
      let tries = 0;
      t.backend.saveMap = async (...args) => {
        // The last try's content is taken; the user adds a topic as it goes to the file, and the
        // engine has announced it by the time the answer comes.
        if (++tries === MAX_REFUSED_SAVES) {
          addChild("둘");
          await new Promise((r) => setTimeout(r, 200));
        }
        return save(...args);
      };
      addChild("하나");
      agentWrites(
        t,
        [
          ["x", "가"],
          ["a1", "에이전트 1"],
        ],
        900,
      );
      for (let i = 0; i < 200 && !t.toasts.includes(HELD_BACK_TEXT); i++)
        await vi.advanceTimersByTimeAsync(20);
      expect(tries).toBe(MAX_REFUSED_SAVES);
      const kept = () => (t.versions.at(-1)!.mindMap.root.children as NodeRecord[]).map((c) => c.data.text);
      expect(kept()).toContain("하나");
      expect(kept()).not.toContain("둘");
      expect(t.host.editsHeldInVersion).toBe(false);
      // Closed before the next try: the close keeps what is shown, "둘" included.
      expect(await finish(t.host.keepEditsAtClose())).toBe("kept");
      expect(kept()).toEqual(expect.arrayContaining(["하나", "둘"]));
      expect(t.host.inVersionAtClose.open).toBe(true);
    });

    it.each([
      ["opening another map", "open"],
      ["moving another map to the trash", "delete"],
      ["closing the map", "close"],
    ] as const)(
      "%s while the save is refused over and over waits for the one step under way, and the edit still reaches the file",
      async (_, op) => {
        const t = await openedAt(500);
        t.files.b = doc("b", "다른 맵");
        t.files.x5 = doc("x5", "X5");
        const agentKids: Array<[string, string]> = [["x", "가"]];
        let busy = true;
        const load = t.backend.loadMap;
        t.backend.loadMap = async (id) => {
          const read = await load(id);
          if (busy && id === "a") {
            agentKids.push([`a${agentKids.length}`, `에이전트 ${agentKids.length}`]);
            agentWrites(t, agentKids, 900 + agentKids.length);
          }
          return read;
        };
        addChild("내 것");
        agentWrites(t, agentKids, 900);
        // The save's first try is under way (its answer held).
        t.hold("save_map");
        for (let i = 0; i < 200 && saves(t.calls).length < 1; i++) await vi.advanceTimersByTimeAsync(5);
        expect(saves(t.calls)).toHaveLength(1);
        const before = t.calls.length;
        const asked =
          op === "open"
            ? t.host.openMap("b")
            : op === "delete"
              ? t.host.deleteMap("x5")
              : t.host.closeCurrentMap();
        await vi.advanceTimersByTimeAsync(0);
        t.release("save_map");
        await finish(asked);
        // Between the request and what it asked: nothing more of the save's, but for the map left one write.
        const between = t.calls.slice(before).filter((c) => c[1] === "a");
        expect(between).toEqual(op === "delete" ? [] : [["save_map", "a", "맵"]]);
        if (op === "open") expect(t.host.snapshot.openMap?.id).toBe("b");
        if (op === "delete") expect(t.files.x5).toBeUndefined();
        if (op === "close") expect(t.host.snapshot.openMap).toBeNull();
        busy = false;
        for (let i = 0; i < 400 && !fileKids(t).includes("내 것"); i++)
          await vi.advanceTimersByTimeAsync(100);
        expect(fileKids(t)).toEqual([...agentKids.map(([, text]) => text), "내 것"]);
      },
    );

    it.each<[string, "failing" | "typing" | "saved"]>([
      ["its save failing: the version holds the edit the file lacks", "failing"],
      ["its save failing, the text box being typed in: the version holds the typed text", "typing"],
      ["its file holding what is shown: the version is a copy of the file", "saved"],
    ])("a version kept now of the open map, %s", async (_, how) => {
      const t = await openedAt(500);
      if (how !== "saved") {
        t.failing.add("save_map");
        addChild("내 것");
        for (let i = 0; i < 200 && t.host.snapshot.saveState !== "error"; i++)
          await vi.advanceTimersByTimeAsync(20);
        expect(t.host.snapshot.saveState).toBe("error");
      }
      if (how === "typing") {
        await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
        const box = document.querySelector<HTMLElement>(".mm-node-edit-wrap")!;
        box.textContent = "치는 중";
        box.dispatchEvent(new Event("input"));
      }
      expect(await finish(t.host.keepVersionNow("a"))).toBe(true);
      const kept = (t.versions.at(-1)!.mindMap.root.children as NodeRecord[]).map((c) => c.data.text);
      expect(kept).toEqual({ failing: ["가", "내 것"], typing: ["치는 중", "내 것"], saved: ["가"] }[how]);
      expect(fileKids(t)).toEqual(["가"]);
      // Only the open map is kept so.
      expect(await finish(t.host.keepVersionNow("b"))).toBe(false);
    });

    describe("a map left while its save does not get through", () => {
      /**
       * Map "a" open with the user's text on x, its save held back by an agent that, before every
       * read of the page's, adds a node and writes x's text over the user's (or failing: a full
       * disk); then map "b" opened. Answers the test and the agent's switch.
       */
      async function leftUnsaved(how: "held back" | "failing") {
        const t = await openedAt(500);
        t.files.b = doc("b", "다른 맵");
        const agentKids: Array<[string, string]> = [["x", "가"]];
        const agent = { busy: how === "held back", writes: 0 };
        const load = t.backend.loadMap;
        t.backend.loadMap = async (id) => {
          const read = await load(id);
          if (agent.busy && id === "a") {
            agentKids[0] = ["x", `에이전트 ${++agent.writes}`];
            agentKids.push([`a${agent.writes}`, `추가 ${agent.writes}`]);
            agentWrites(t, agentKids, 900 + agent.writes);
          }
          return read;
        };
        if (how === "failing") t.failing.add("save_map");
        setText("x", "내 글");
        if (how === "held back") agentWrites(t, agentKids, 900);
        for (
          let i = 0;
          i < 200 && !t.toasts.includes(HELD_BACK_TEXT) && t.host.snapshot.saveState !== "error";
          i++
        )
          await vi.advanceTimersByTimeAsync(20);
        expect(fileKids(t)).not.toContain("내 글");
        await finish(t.host.openMap("b"));
        expect(t.host.snapshot.openMap?.id).toBe("b");
        const agentTexts = () => agentKids.slice(1).map(([, text]) => text);
        return { t, agent, agentTexts };
      }

      it.each([["held back"], ["failing"]] as const)(
        "%s: goes on being saved with no engine for it, until its file holds the user's edit over every write of the agent's",
        async (how) => {
          const { t, agent, agentTexts } = await leftUnsaved(how);
          const triesBefore = saves(t.calls).length;
          // The agent goes on for a while after the switch; the edits wait in a version meanwhile.
          await vi.advanceTimersByTimeAsync(4000);
          expect(fileKids(t)).not.toContain("내 글");
          if (how === "held back") {
            expect(saves(t.calls).length).toBeGreaterThan(triesBefore);
            expect(t.host.leftHeldInVersion).toEqual(["맵"]);
          }
          agent.busy = false;
          t.failing.delete("save_map");
          for (let i = 0; i < 400 && !fileKids(t).includes("내 글"); i++)
            await vi.advanceTimersByTimeAsync(100);
          expect(fileKids(t)).toEqual(["내 글", ...agentTexts()]);
          expect(t.host.leftHeldInVersion).toEqual([]);
          // Map b stays open and untouched; nothing was saved under its id.
          expect(t.host.snapshot.openMap?.id).toBe("b");
          expect(saves(t.calls).filter((c) => c[1] === "b")).toEqual([]);
          // The agent's text overruled by the user's is in a version.
          const keptX = t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text);
          if (how === "held back") expect(keptX.some((x) => x?.startsWith("에이전트"))).toBe(true);
          // Saved once: no further tries.
          const tries = saves(t.calls).length;
          await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MAX_MS);
          expect(saves(t.calls).length).toBe(tries);
        },
      );

      it("opened again while its save waits, shows the user's edit over the agent's latest file and saves it", async () => {
        const { t, agent, agentTexts } = await leftUnsaved("held back");
        await vi.advanceTimersByTimeAsync(1500);
        await finish(t.host.openMap("a"));
        // The file as read, before the agent's write that follows each read.
        expect(shownKids()).toEqual(["내 글", ...agentTexts().slice(0, -1)]);
        // Not claimed saved, and the edits are still in a version only (the close says so).
        expect(t.host.snapshot.saveState).toBe("saving");
        expect(t.host.editsHeldInVersion).toBe(true);
        expect(t.host.leftHeldInVersion).toEqual([]);
        agent.busy = false;
        for (let i = 0; i < 400 && !fileKids(t).includes("내 글"); i++)
          await vi.advanceTimersByTimeAsync(100);
        await settle(t.host);
        expect(fileKids(t)).toEqual(["내 글", ...agentTexts()]);
        expect(shownKids()).toEqual(fileKids(t));
        expect(t.host.snapshot.saveState).toBe("saved");
        expect(t.host.editsHeldInVersion).toBe(false);
      });

      it.each<[string, string[], "kept" | "lost", boolean]>([
        ["kept", [], "kept", true],
        ["lost where no version can be written either", ["snapshot_map"], "lost", false],
      ])(
        "at close, its failing save's edits are kept as a version: %s",
        async (_when, fail, answer, kept) => {
          const { t } = await leftUnsaved("failing");
          for (const f of fail) t.failing.add(f);
          await finish(t.host.flush());
          expect(await finish(t.host.keepEditsAtClose())).toBe(answer);
          const inVersion = t.versions.filter((v) => JSON.stringify(v.mindMap).includes('"내 글"'));
          expect(inVersion.map((v) => v.id)).toEqual(kept ? ["a"] : []);
          // The map whose edits are lost is the one left, not the open one.
          expect(t.host.unkeptAtClose).toEqual(kept ? [] : ["맵"]);
          // The close names the map left whose edits are in a version only.
          expect(t.host.inVersionAtClose).toEqual({ open: false, left: kept ? ["맵"] : [] });
          // Kept once: a second close keeps no second version, and names the map still.
          if (kept) {
            expect(await finish(t.host.keepEditsAtClose())).toBe("saved");
            expect(t.versions).toHaveLength(1);
            expect(t.host.inVersionAtClose).toEqual({ open: false, left: ["맵"] });
            // A failing save is no agent's doing: the close does not say it is.
            expect(t.host.leftHeldInVersion).toEqual([]);
          }
        },
      );

      it.each<[string, "background" | "opened again" | "owed"]>([
        ["its save in the background", "background"],
        ["its save once it is opened again", "opened again"],
        ["the save of a map left while that version was owed", "owed"],
      ])(
        "where the user's text overrules the agent's and the version cannot be written, %s writes nothing over the file until it is, then saves",
        async (_what, how) => {
          let t: ReturnType<typeof makeHost>;
          if (how === "owed") {
            // Taken in while open: the agent's text is owed a version as the map is left.
            t = await openedAt(500);
            t.files.b = doc("b", "다른 맵");
            setText("x", "내 글");
            t.failing.add("snapshot_map");
            agentWrites(t, [["x", "에이전트 글"]], 900);
            for (let i = 0; i < 100 && t.host.snapshot.saveState !== "error"; i++)
              await vi.advanceTimersByTimeAsync(20);
            await finish(t.host.openMap("b"));
          } else {
            // Left while its save failed; the disk has room for the map again but not for a version,
            // and the agent writes the user's topic meanwhile.
            ({ t } = await leftUnsaved("failing"));
            t.failing.delete("save_map");
            t.failing.add("snapshot_map");
            agentWrites(t, [["x", "에이전트 글"]], 950);
            if (how === "opened again") await finish(t.host.openMap("a"));
          }
          await vi.advanceTimersByTimeAsync(8 * SAVE_RETRY_MS);
          expect(fileKids(t)).toEqual(["에이전트 글"]);
          expect(t.toasts).not.toContain(OUTSIDE_CONFLICT_TEXT);
          t.failing.delete("snapshot_map");
          for (let i = 0; i < 400 && !fileKids(t).includes("내 글"); i++)
            await vi.advanceTimersByTimeAsync(100);
          expect(fileKids(t)).toEqual(["내 글"]);
          expect(t.versions.map((v) => (v.mindMap.root.children as NodeRecord[])[0].data.text)).toContain(
            "에이전트 글",
          );
        },
      );

      it("left owing its file a version, and that file then goes: saved all the same, nothing being left to keep", async () => {
        const t = await openedAt(500);
        t.files.b = doc("b", "다른 맵");
        setText("x", "내 글");
        t.failing.add("snapshot_map");
        agentWrites(t, [["x", "에이전트 글"]], 900);
        for (let i = 0; i < 100 && t.host.snapshot.saveState !== "error"; i++)
          await vi.advanceTimersByTimeAsync(20);
        await finish(t.host.openMap("b"));
        delete (t.files as Record<string, unknown>).a;
        t.failing.delete("snapshot_map");
        for (let i = 0; i < 400 && !t.files.a; i++) await vi.advanceTimersByTimeAsync(100);
        expect(t.files.a, "the map's file written again").toBeDefined();
        expect(fileKids(t)).toEqual(["내 글"]);
      });

      it.each<[string, string[], "file" | "version" | "stays"]>([
        ["its save gets through now: the file that goes holds the edit", [], "file"],
        ["its save still fails: the edit is kept in a version, then the map goes", ["save_map"], "version"],
        [
          "neither its save nor a version can be written: the map stays, says why, and its save goes on",
          ["save_map", "snapshot_map"],
          "stays",
        ],
      ])("moved to the trash while its save fails, where %s", async (_, failing, outcome) => {
        const { t } = await leftUnsaved("failing");
        t.failing.clear();
        for (const f of failing) t.failing.add(f);
        const deleted = t.host.deleteMap("a");
        const holdsMine = (d: ReturnType<typeof doc>) => JSON.stringify(d.mindMap).includes('"내 글"');
        if (outcome === "stays") {
          await expect(finish(deleted)).rejects.toThrow(UNKEPT_DELETE_TEXT);
          expect(t.trash.a).toBeUndefined();
          t.failing.clear();
          for (let i = 0; i < 400 && !holdsMine(t.files.a); i++) await vi.advanceTimersByTimeAsync(100);
          expect(fileKids(t)).toEqual(["내 글"]);
          return;
        }
        await finish(deleted);
        expect(t.files.a).toBeUndefined();
        if (outcome === "file") expect(holdsMine(t.trash.a)).toBe(true);
        else expect(t.versions.some(holdsMine)).toBe(true);
        // No save of the map in the trash brings its file back.
        t.failing.clear();
        await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MAX_MS);
        expect(t.files.a).toBeUndefined();
      });

      it.each<[string, "open" | "typing" | "left"]>([
        ["the open map", "open"],
        ["the open map, its text box being typed in", "typing"],
        ["a map left", "left"],
      ])("a copy of %s whose save fails holds what the user sees", async (_, which) => {
        const { t } = await leftUnsaved("failing");
        // The map's file alone cannot be written (made read-only), the copy's can.
        t.failing.clear();
        const save = t.backend.saveMap;
        t.backend.saveMap = (id, ...rest) =>
          id === "a" ? Promise.reject("읽기 전용 파일입니다") : save(id, ...rest);
        if (which !== "left") {
          await finish(t.host.openMap("a"));
          addChild("둘째");
          if (which === "typing") {
            await finish(engine.textEdit.show({ node: engine.renderer.findNodeByUid("x")! }));
            const box = document.querySelector<HTMLElement>(".mm-node-edit-wrap")!;
            box.textContent = "치는 중";
            box.dispatchEvent(new Event("input"));
          }
        }
        // An agent's write the map left has not taken in yet: the copy has it too.
        if (which === "left")
          agentWrites(
            t,
            [
              ["x", "가"],
              ["a9", "에이전트 글"],
            ],
            990,
          );
        await finish(t.host.duplicateMap({ id: "a", title: "맵", updatedAt: 0, nodeCount: 1 }));
        expect(t.toasts.at(-1)).toBe("'맵 사본'을(를) 만들었습니다");
        const copy = t.files["맵 사본"].mindMap.root as NodeRecord;
        expect(copy.data.text).toBe("맵 사본");
        const expected = {
          open: ["내 글", "둘째"],
          typing: ["치는 중", "둘째"],
          left: ["내 글", "에이전트 글"],
        }[which];
        expect(copy.children!.map((c) => c.data.text)).toEqual(expected);
        // The map itself is not touched by its copy.
        expect(fileKids(t)).not.toContain("내 글");
      });

      it("its edit held back by an agent, moved to the trash and brought back: saved into the map once the agent pauses", async () => {
        const t = await openedAt(500);
        const agent = agentBeforeEveryRead(t);
        const agentKids = agent.kids;
        addChild("내 것");
        agentWrites(t, agentKids, 900);
        for (let i = 0; i < 100 && !t.toasts.includes(HELD_BACK_TEXT); i++)
          await vi.advanceTimersByTimeAsync(20);
        expect(t.toasts).toContain(HELD_BACK_TEXT);
        await finish(t.host.deleteMap("a"));
        expect(t.host.snapshot.openMap).toBeNull();
        // Nothing is saved while the map is in the trash.
        await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MAX_MS);
        expect(t.files.a).toBeUndefined();
        // Back from the trash (under the same id) and opened, as its undo does; the agent goes on a while.
        t.files.a = t.trash.a;
        delete t.trash.a;
        t.host.restoredFromTrash("a-1", "a");
        await finish(t.host.openMap("a"));
        expect(shownKids()).toContain("내 것");
        await vi.advanceTimersByTimeAsync(3000);
        agent.stop();
        for (let i = 0; i < 400 && !fileKids(t).includes("내 것"); i++)
          await vi.advanceTimersByTimeAsync(100);
        await settle(t.host);
        expect(fileKids(t)).toEqual(expect.arrayContaining([...agentKids.map(([, text]) => text), "내 것"]));
        expect(fileKids(t)).toEqual(shownKids());
        expect(t.host.snapshot.saveState).toBe("saved");
      });

      // The disk has room again by the close: the close's own try writes the edit into the file,
      // also after a close that could keep nothing (닫지 않기) or kept it in a version only.
      it.each<[string, string[]]>([
        ["at the first close", []],
        ["after a close that could keep it nowhere", ["save_map", "snapshot_map"]],
        ["after a close that kept it in a version", ["save_map"]],
      ])("a map left whose save failed is saved by the close %s, and not named", async (_, before) => {
        const { t } = await leftUnsaved("failing");
        if (before.length) {
          t.failing.clear();
          for (const f of before) t.failing.add(f);
          await finish(t.host.flush());
          await finish(t.host.keepEditsAtClose());
        }
        t.failing.clear();
        const triesBefore = saves(t.calls).length;
        const kept = t.versions.length;
        // The close comes before the background's next try.
        await finish(t.host.flush());
        expect(await t.host.keepEditsAtClose()).toBe("saved");
        expect(saves(t.calls).length).toBeGreaterThan(triesBefore);
        expect(fileKids(t)).toContain("내 글");
        expect(t.host.inVersionAtClose.left).toEqual([]);
        expect(t.host.unkeptAtClose).toEqual([]);
        expect(t.versions).toHaveLength(kept);
        // Saved: no try goes on after it.
        const tries = saves(t.calls).length;
        await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MAX_MS);
        expect(saves(t.calls).length).toBe(tries);
      });

      it("moved to the trash with its edit in a version only, is named by the close while it is there", async () => {
        const { t } = await leftUnsaved("failing");
        await finish(t.host.deleteMap("a"));
        await finish(t.host.keepEditsAtClose());
        expect(t.host.inTrashAtClose).toEqual(["맵"]);
        // Emptied from the trash since: nothing of it to say.
        delete t.trash.a;
        await finish(t.host.keepEditsAtClose());
        expect(t.host.inTrashAtClose).toEqual([]);
      });

      it("renamed from the list while its save waits: the save goes to the renamed map, never back to the old id", async () => {
        const { t, agent } = await leftUnsaved("held back");
        agent.busy = false;
        await finish(t.host.renameMapById({ id: "a", title: "맵", updatedAt: 1, nodeCount: 1 }, "새 이름"));
        await vi.advanceTimersByTimeAsync(2 * SAVE_RETRY_MAX_MS);
        expect(t.files.a).toBeUndefined();
        const renamed = t.files["새 이름"].mindMap.root as NodeRecord;
        expect(renamed.data.text).toBe("새 이름");
        expect(renamed.children!.map((c) => c.data.text)).toContain("내 글");
      });
    });

    // An editor started again: this page kept nothing of the map in the trash, but the map's folder
    // marks the version that holds the user's edit (x's text and a topic of their own) as held.
    describe("brought back from the trash after a restart", () => {
      const base = withKids("맵", [["x", "가"]]);
      const held = withKids("맵", [
        ["x", "내 글"],
        ["a1", "에이전트 1"],
        ["u", "내 것"],
      ]);
      // The agent wrote on after the edit was held: the file that went to the trash.
      const file = {
        ...withKids("맵", [
          ["x", "가"],
          ["a1", "에이전트 1"],
          ["a0", "에이전트 0"],
          ["a2", "에이전트 2"],
        ]),
        mtime: 900,
      };
      // A version of the file kept after the held edits were laid (at a conflict): it has a topic the
      // agent added since, which the held version lacks.
      const keptAfter = withKids("맵", [
        ["x", "가"],
        ["a1", "에이전트 1"],
        ["a0", "에이전트 0"],
      ]);
      function restarted(versions: Array<ReturnType<typeof doc>>, heldAt: number | null) {
        const t = makeHost({ a: structuredClone(file) });
        t.versions.push(...structuredClone(versions));
        if (heldAt !== null) t.heldStamp.a = heldAt;
        return t;
      }
      async function restore(t: ReturnType<typeof restarted>) {
        const edits = await finish(Promise.resolve(t.host.restoredFromTrash("a-1", "a")));
        await finish(t.host.openMap("a"));
        for (let i = 0; i < 100 && t.host.snapshot.saveState !== "saved"; i++)
          await vi.advanceTimersByTimeAsync(100);
        await settle(t.host);
        return edits;
      }

      // Held twice (a second version kept as the map went to the trash), the first with the user's
      // own topic in it already: the version before the held one is no file the edits were laid over.
      const heldFirst = withKids("맵", [
        ["x", "내 글"],
        ["a1", "에이전트 1"],
        ["u", "내 것"],
      ]);
      const heldAgain = withKids("맵", [
        ["x", "내 글"],
        ["a1", "에이전트 1"],
        ["u", "내 것"],
        ["u3", "내 것 3"],
      ]);
      // Which file the held edits were laid over is not recorded: the user's topics and the file's are
      // all kept, the user's text wins where both differ, and the file is kept as a version first.
      it.each<[string, Array<ReturnType<typeof doc>>, string[]]>([
        [
          "laid over the agent's later writes",
          [base, held],
          ["내 글", "에이전트 1", "에이전트 0", "에이전트 2", "내 것"],
        ],
        [
          "a version kept after the edits were laid: the agent's topic the held version lacks is kept",
          [keptAfter, held],
          ["내 글", "에이전트 1", "에이전트 0", "에이전트 2", "내 것"],
        ],
        [
          "held twice, the user's topic in both held versions",
          [base, heldFirst, heldAgain],
          ["내 글", "에이전트 1", "에이전트 0", "에이전트 2", "내 것", "내 것 3"],
        ],
        ["with no version before it", [held], ["내 글", "에이전트 1", "에이전트 0", "에이전트 2", "내 것"]],
      ])("hands the held edit back whole and saves it: %s", async (_, versions, saved) => {
        const t = restarted(versions, versions.length);
        const edits = await restore(t);
        expect([...fileKids(t)].sort()).toEqual([...saved].sort());
        expect(shownKids()).toEqual(fileKids(t));
        expect(t.host.snapshot.saveState).toBe("saved");
        // The save released the held version.
        expect(t.heldStamp.a).toBeUndefined();
        const keptFile = t.versions
          .slice(versions.length)
          .some((v) => JSON.stringify(v.mindMap).includes('"에이전트 2"'));
        expect(keptFile).toBe(true);
        expect(edits).toBe("handed");
      });

      it.each<[string, number | null, string[], "none" | "inVersion"]>([
        ["no version is held (a save got through since)", null, [], "none"],
        ["the held version cannot be read", 2, ["read_version"], "inVersion"],
      ])("where %s, the file stays as it came back", async (_, heldAt, failing, edits) => {
        const t = restarted([base, held], heldAt);
        for (const f of failing) t.failing.add(f);
        expect(await restore(t)).toBe(edits);
        expect(fileKids(t)).toEqual(["가", "에이전트 1", "에이전트 0", "에이전트 2"]);
        expect(shownKids()).toEqual(fileKids(t));
        expect(saves(t.calls)).toEqual([]);
      });
    });

    // The map "a" open, its edit held back by an agent that writes before every read; each operation
    // starts as the save tries again, and the lane must give it the next turn after the try under way.
    const kidsOf = (t: { files: Record<string, ReturnType<typeof doc>> }, id: string) =>
      (t.files[id].mindMap.root.children as NodeRecord[]).map((c) => c.data.text);
    it.each([
      {
        what: "renaming it from the list",
        act: (h: DocumentHost) =>
          h.renameMapById({ id: "a", title: "맵", updatedAt: 1, nodeCount: 1 }, "새 이름"),
        shown: (t: { calls: Call[] }) => t.calls.some((c) => c[0] === "rename_map"),
        savedAs: "새 이름",
      },
      {
        what: "copying it",
        act: (h: DocumentHost) => h.duplicateMap({ id: "a", title: "맵", updatedAt: 1, nodeCount: 1 }),
        shown: (t: { calls: Call[] }) => t.calls.some((c) => c[0] === "create_map"),
        savedAs: "a",
      },
      {
        what: "making a new map",
        act: (h: DocumentHost) => h.createNewMap().then(() => undefined),
        shown: (_t: unknown, h: DocumentHost) => h.snapshot.openMap?.id === "중심 주제",
        savedAs: "a",
        // The new file takes a while: the save that made way is queued again meanwhile.
        slow: "create_map",
      },
    ])(
      "$what while its save keeps trying over an agent: one write of the map, then the operation; nothing lost",
      async ({ act, shown, savedAs, slow }) => {
        const t = await openedAt(500);
        const agent = agentBeforeEveryRead(t);
        addChild("내 것");
        agentWrites(t, agent.kids, 900);
        for (let i = 0; i < 100 && !t.toasts.includes(HELD_BACK_TEXT); i++)
          await vi.advanceTimersByTimeAsync(20);
        const held = saves(t.calls).length;
        for (let i = 0; i < 600 && saves(t.calls).length === held; i++) await vi.advanceTimersByTimeAsync(5);
        expect(saves(t.calls).length).toBeGreaterThan(held);
        const before = saves(t.calls).length;
        if (slow) t.hold(slow);
        const done = act(t.host);
        if (slow) {
          await vi.advanceTimersByTimeAsync(200);
          t.release(slow);
        }
        for (let i = 0; i < 400 && !shown(t, t.host); i++) await vi.advanceTimersByTimeAsync(5);
        expect(shown(t, t.host)).toBe(true);
        // The save under way finishes its try (its write may be still to come), and the operation
        // writes the open map once.
        expect(saves(t.calls).filter((c) => c[1] === "a").length - before).toBeLessThanOrEqual(2);
        await finish(done);
        await vi.advanceTimersByTimeAsync(3000);
        agent.stop();
        for (let i = 0; i < 400 && !kidsOf(t, savedAs).includes("내 것"); i++)
          await vi.advanceTimersByTimeAsync(100);
        expect(kidsOf(t, savedAs)).toEqual(
          expect.arrayContaining([...agent.kids.map(([, k]) => k), "내 것"]),
        );
        if (savedAs === "a" && t.files["맵 사본"]) expect(kidsOf(t, "맵 사본")).toContain("내 것");
      },
    );
  });

  it("a change notice for the file the page itself last read takes nothing in and says nothing", async () => {
    const t = makeHost({ a: { ...withKids("맵", [["x", "가"]]), mtime: 77 } });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(t.toasts).toEqual([]);
    expect(t.calls.filter((c) => c[0] === "save_map")).toEqual([]);
  });

  it("a file of the same time whose theme alone another program changed is taken in", async () => {
    const t = makeHost({ a: { ...withKids("맵", [["x", "가"]]), mtime: 77 } });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    const mindMap = { ...t.files.a.mindMap, bmapTheme: { id: "bamhaneul" } };
    t.files.a = { ...t.files.a, mindMap } as typeof t.files.a;
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(t.toasts).toEqual([OUTSIDE_CHANGE_TEXT]);
  });

  it("continuous editing is saved at least every 2 s", async () => {
    const t = await opened();
    const start = Date.now();
    const savedAt: number[] = [];
    const save = t.backend.saveMap;
    t.backend.saveMap = (...args) => {
      savedAt.push(Date.now() - start);
      return save(...args);
    };
    for (let i = 0; i < 17; i++) {
      addChild(`n${i}`);
      await vi.advanceTimersByTimeAsync(300);
    }
    expect(savedAt.length).toBeGreaterThanOrEqual(2);
    expect(savedAt[0]).toBeLessThanOrEqual(2000 + 150);
    for (let i = 1; i < savedAt.length; i++)
      expect(savedAt[i] - savedAt[i - 1]).toBeLessThanOrEqual(2000 + 150);
  });

  it("a failed save is tried again on its own, each time after a longer pause, and is told once", async () => {
    const t = await opened();
    t.failing.add("save_map");
    addChild("디스크가 찬 뒤");
    for (let i = 0; i < 100 && t.host.snapshot.saveState !== "error"; i++)
      await vi.advanceTimersByTimeAsync(10);
    expect(t.host.snapshot.saveState).toBe("error");
    const triedAt = (n: number) => saves(t.calls).length === n;
    expect(triedAt(1)).toBe(true);
    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS + 50);
    expect(triedAt(2)).toBe(true);
    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS + 50);
    expect(triedAt(2)).toBe(true);
    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS);
    expect(triedAt(3)).toBe(true);
    expect(t.toasts.filter((x) => x.startsWith("저장하지 못했습니다"))).toHaveLength(1);
    t.failing.delete("save_map");
    await vi.advanceTimersByTimeAsync(4 * SAVE_RETRY_MS + 50);
    expect(t.host.snapshot.saveState).toBe("saved");
    expect(JSON.stringify(t.files.a.mindMap)).toContain("디스크가 찬 뒤");
  });

  it.each<[string, string[], "saved" | "kept" | "lost", boolean]>([
    ["saves get through", [], "saved", false],
    ["the file cannot be written", ["save_map"], "kept", true],
    ["neither the file nor a version can be written", ["save_map", "snapshot_map"], "lost", false],
  ])(
    "at close, when %s, the edits no save got in are kept as a version",
    async (_when, fail, answer, inVersion) => {
      const t = await opened();
      for (const f of fail) t.failing.add(f);
      addChild("잠김2");
      await finish(t.host.flush());
      expect(await finish(t.host.keepEditsAtClose())).toBe(answer);
      expect(t.versions.some((v) => JSON.stringify(v.mindMap).includes('"잠김2"'))).toBe(inVersion);
      expect(t.versions.every((v) => v.title === "맵")).toBe(true);
      expect(t.host.unkeptAtClose).toEqual(answer === "lost" ? ["맵"] : []);
      expect(t.host.inVersionAtClose).toEqual({ open: inVersion, left: [] });
      // Asked again (the user stayed at a question about another map): no second version of the same.
      const versions = t.versions.length;
      expect(await finish(t.host.keepEditsAtClose())).toBe(answer);
      expect(t.versions).toHaveLength(versions);
      expect(t.host.inVersionAtClose).toEqual({ open: inVersion, left: [] });
    },
  );

  it("a failed save leaves the state 'error' and Ctrl+S reports no version", async () => {
    const t = await opened();
    t.failing.add("save_map");
    addChild("못 씀");
    await settle(t.host);
    expect(t.host.snapshot.saveState).toBe("error");
    expect(await finish(t.host.saveCurrentMap())).toBe(false);
    expect(t.host.snapshot.saveState).toBe("error");
    expect(t.calls.some((c) => c[0] === "snapshot_map")).toBe(false);
  });
});

describe("maps too deep for the engine", () => {
  // A chain of `levels` nodes below the root, built without recursion.
  const deepDoc = (id: string, levels: number) => {
    const d = doc(id);
    let at: NodeRecord = d.mindMap.root as NodeRecord;
    for (let i = 0; i < levels; i++) {
      const next: NodeRecord = { data: { text: `${i}`, uid: `n${i}` }, children: [] };
      at.children = [next];
      at = next;
    }
    return d;
  };

  it("opening one shows the message and keeps the open map and its layout", async () => {
    const t = makeHost({ a: doc("a", "열린 맵"), deep: deepDoc("deep", 1100) });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    await finish(t.host.openMap("deep"));
    await settle(t.host);
    expect(t.toasts).toEqual(["맵이 너무 깊어 열 수 없습니다 (최대 1023단계)"]);
    expect(t.host.snapshot.openMap?.id).toBe("a");
    expect(engine.renderer.root!.nodeData.data.text).toBe("열린 맵");
    expect(t.host.idle).toBe(true);
  });

  it("an outside change that makes the open map too deep is not taken in", async () => {
    const t = makeHost({ a: doc("a", "원래") });
    await finish(t.host.openMap("a"));
    await settle(t.host);
    t.files.a = deepDoc("a", 1100);
    await finish(t.host.reloadChangedMap("a"));
    await settle(t.host);
    expect(t.toasts).toEqual(["맵이 너무 깊어 열 수 없습니다 (최대 1023단계)"]);
    expect(engine.renderer.root!.nodeData.data.text).toBe("원래");
    expect(saves(t.calls)).toEqual([]);
  });
});

describe("performance mode", () => {
  it.each([
    [400, false],
    [401, true],
  ])("a map of %i nodes opens with it %s", async (count, on) => {
    const children = Array.from({ length: count - 1 }, (_, i) => ({
      data: { text: `n${i}`, uid: `u${i}` },
      children: [],
    }));
    const big = doc("big");
    big.mindMap.root.children = children as never[];
    const t = makeHost({ big });
    await finish(t.host.openMap("big"));
    expect(engine.getConfig("openPerformance")).toBe(on);
  });
});
