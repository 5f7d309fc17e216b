// The document host: the only writer of the open map and its file. It opens a map into the engine,
// saves it when its save schedule (`saveSchedule.ts`) says, lets a default id follow the title,
// takes in outside changes as one undoable step with the user's unsaved edits laid on top, and
// creates, duplicates, renames, deletes and closes maps.
//
// Every operation that touches a map file runs on one lane, one after another, so a save is never in
// flight while another map is opened or while the same map is deleted or renamed (a late save would
// otherwise write the map back under its old id). What the user asks for goes before the saves and
// take-ins waiting there, and a save tried again and again (over an agent's writes) makes way for it
// between its tries: a map the user leaves gets one try, and what that try could not write goes on
// being saved in the background.
import type { MapSummary } from "../bridge";
import type { ToastAction, ToastKind } from "../app/ui/toast";
import type { Settings, SettingsStore } from "../app/settings/settings";
import { isObject } from "../app/settings/settings";
import { applyMapPalette } from "../editor/createMindMapEngine";
import { findMapTheme, defaultThemeChoice, type MapThemeChoice } from "../editor/themes/mapThemes";
import { buildThemeConfig } from "../editor/themes/themeConfig";
import { MAX_TREE_DEPTH, TreeTooDeepError, prepareRecords, treeDepth } from "../editor/engine";
import type { MindMap, MindMapNode, NodeRecord } from "../editor/engine";
import { flushOpenOutline } from "../editor/outline/outlineSession";
import { setOutlineShown } from "../editor/outline/outlineToggle";
import { holdsTypedText, onHeldTyping, takeTypedText } from "../editor/pendingEdits";
import { showOpenedMap } from "./openingView";
import { markMapDrawn } from "./paintMarks";
import {
  OUTSIDE_CHANGE_TEXT,
  OUTSIDE_CONFLICT_TEXT,
  OutsideChanges,
  fieldsOfFile,
  type LoadedDoc,
  type MapFields,
  type TakenIn,
} from "./takeIn";
import { treeJsonInParts } from "./treeJson";
import { isSaveRefused } from "../bridge/commands";
import { JsonText, objectJsonText } from "../bridge/jsonText";
import { endPresentation } from "../editor/presentation";
import { WEB_PICTURES_NOT_LOADED, createWebPictureNotice } from "./webPictures";
import { MAX_REFUSED_SAVES, SaveSchedule, type RefusedSave, type SaveState } from "./saveSchedule";
import { LeftSaves, heldLeftOf, keepFile, layOnto, type Laid, type LeftSave } from "./leftSaves";
import { trashKeyOf } from "./trashKey";
import {
  Lane,
  PERFORMANCE_NODE_COUNT,
  countNodes,
  isDefaultMapId,
  linkTarget,
  fingerprintOfTreeText,
  mapFingerprint,
  mapLink,
  renameInSettings,
  titleFromRootText,
  withRecent,
} from "./rules";

export {
  AUTOSAVE_MS,
  AUTOSAVE_MAX_WAIT_MS,
  HELD_AT_CLOSE_TEXT,
  HELD_BACK_TEXT,
  KEPT_AT_CLOSE_TEXT,
  namedAtCloseText,
  SAVE_RETRY_MAX_MS,
  SAVE_RETRY_MS,
  VIEW_STILL_MS,
  VIEW_WAIT_LIMIT_MS,
  type SaveState,
} from "./saveSchedule";

/** The longest wait for the page's next frame (a hidden window draws none). */
const FRAME_WAIT_MS = 50;
/** The longest the page waits to hear of a change for the engine's drawing to end. */
const DRAWING_WAIT_MS = 1000;
/** The longest the page waits to hear of a change while the engine keeps drawing. */
const NOTIFY_WAIT_LIMIT_MS = 250;

export { OUTSIDE_CHANGE_TEXT, OUTSIDE_CONFLICT_TEXT } from "./takeIn";
export const OUTSIDE_KEPT_TEXT = "에이전트가 바꾼 내용은 버전에 남겼습니다 · 파일 › 버전 기록";
/** Said when the open map cannot go to the trash: its unsaved edits could be kept nowhere. */
export const UNKEPT_DELETE_TEXT =
  "저장하지 못한 편집을 파일에도 버전에도 남기지 못해 휴지통으로 옮기지 않았습니다";

export interface OpenMap {
  id: string;
  title: string;
}

export interface HostState {
  openMap: OpenMap | null;
  saveState: SaveState;
  mapList: MapSummary[];
  recentIds: string[];
  nodeCount: number;
  layout: string;
  themeChoice: MapThemeChoice;
  selectionCount: number;
  selectionText: string;
  zoom: number;
  revision: number;
  /** Changes whenever another map opens or the open map closes; a rename keeps it. */
  openSerial: number;
}

/** What a map's fingerprint is made of: a copy of its tree, its layout and its theme choice. */
interface FingerprintSource {
  root: NodeRecord | null;
  layout: string;
  choice: MapThemeChoice;
}

/** The back-end commands the host uses. */
export interface HostBackend {
  listMaps(): Promise<MapSummary[]>;
  loadMap(id: string): Promise<Record<string, unknown>>;
  /** With `baseMtime`, throws `SAVE_REFUSED` when the file changed since that time and writes nothing. */
  saveMap(id: string, title: string, mindMap: unknown, baseMtime?: number): Promise<unknown>;
  createMap(title: string, markdown?: string | null, layout?: string | null): Promise<string>;
  renameMap(id: string, title: string): Promise<string>;
  deleteMap(id: string): Promise<unknown>;
  /** The trash's entries (see `trashKeyOf`). */
  listTrash(): Promise<unknown[]>;
  /**
   * Keeps the map's file as a version now; with `mindMap`, that content (titled `title`) instead,
   * leaving the file as it is. True when one was kept.
   */
  snapshotMap(id: string, title?: string, mindMap?: unknown): Promise<unknown>;
  /** The map's versions, newest first; the one holding edits no save wrote yet is marked `held`. */
  listVersions(id: string): Promise<unknown[]>;
  readVersion(id: string, ts: number): Promise<unknown>;
}

export interface HostDeps {
  backend: HostBackend;
  settings: SettingsStore;
  toast: (text: string, kind?: ToastKind, action?: ToastAction) => void;
  /** Opens an outside address (the shell's opener, or a browser tab). */
  openUrl: (url: string) => Promise<unknown> | void;
  storage?: Pick<Storage, "getItem" | "setItem">;
  /** The file manager, in the desktop shell only; it resolves the documents folder itself. */
  files?: { openDocsFolder(): Promise<unknown>; revealMap(id: string): Promise<unknown> };
  writeClipboard?: (text: string) => Promise<void>;
}

const RECENT_KEY = "bmap.tabs";

function readRecent(storage: HostDeps["storage"]): string[] {
  try {
    const v = JSON.parse(storage?.getItem(RECENT_KEY) ?? "[]");
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
  } catch {
    return [];
  }
}

const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));
const delay = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

const sameChoice = (a: MapThemeChoice, b: MapThemeChoice): boolean => {
  const x = a as unknown as Record<string, unknown>;
  const y = b as unknown as Record<string, unknown>;
  return Object.keys({ ...x, ...y }).every((k) => x[k] === y[k]);
};

/** The plain text of a lone selected node; empty for none or several. */
const selectionTextOf = (list: MindMapNode[]): string =>
  list.length === 1 ? titleFromRootText(list[0].nodeData?.data?.text, "") : "";

export class DocumentHost {
  private engine: MindMap | null = null;
  private state: HostState;
  private listeners = new Set<() => void>();
  private renameListeners = new Set<(oldId: string, newId: string) => void>();
  private readonly lane = new Lane();
  private readonly webPictureNotice = createWebPictureNotice();
  private readonly saves = new SaveSchedule({
    startSave: () => void this.saveCurrentMap(),
    writeOnce: () => this.writeOnce(),
    takeInRefused: (id) => this.takeInRefused(id),
    askedWaiting: () => this.lane.askedWaiting,
    keepEdits: async (id, content) =>
      (await this.deps.backend.snapshotMap(id, content.title, content.mindMap).catch(() => false)) === true,
    openId: () => this.state.openMap?.id ?? null,
    report: (saveState) => this.set({ saveState }),
    tellTakenIn: (conflicts) =>
      this.deps.toast(conflicts ? OUTSIDE_CONFLICT_TEXT : OUTSIDE_CHANGE_TEXT, "notice"),
    toast: (text) => this.deps.toast(text, "notice"),
  });
  /** Saves of maps left while their save was held back or failing, going on in the background. */
  private readonly left = new LeftSaves({
    backend: () => this.deps.backend,
    run: (job) => this.lane.run(job),
    askedWaiting: () => this.lane.askedWaiting,
    saved: (id, title, root) =>
      this.set({
        mapList: this.state.mapList.map((m) =>
          m.id === id ? { ...m, title, updatedAt: Date.now(), nodeCount: countNodes(root) } : m,
        ),
      }),
  });
  /** Saves of the open map queued on the lane and not yet begun. */
  private savesQueued = 0;
  /** Calls off the telling of changes waiting for the next frame. */
  private cancelNotify: (() => void) | null = null;
  /** The engine's drawings ended so far. */
  private drawCount = 0;
  /**
   * The fingerprint of what the file holds. Taken in or opened, a map is kept as the state the
   * fingerprint is made of, and its text is made only when a save or an outside change first needs
   * it: on a large map the text costs as much as a frame or more, which an opening cannot spare.
   */
  private savedFingerprint: string | FingerprintSource = "";
  /** The open map's tree as last read from or written to its file, and that file's time. */
  private diskTree: NodeRecord | null = null;
  private diskMtime: number | null = null;
  /** The open map's own fields as that file holds them. */
  private diskFields: MapFields | null = null;
  /**
   * Engine undo steps that took in an outside change not yet kept in a version, each with whether it
   * was undone when the history last moved.
   */
  private outsideSteps: Array<{ step: unknown; undone: boolean }> = [];
  /**
   * The map whose file holds what a take-in overruled (a conflict) and could not be kept as a
   * version then: no save writes over that file before it is.
   */
  private versionOwed: string | null = null;
  /** Maps whose edits the close could keep nowhere (see `keepEditsAtClose`). */
  private unkept: string[] = [];
  /** Maps whose edits the close left in a version only, their files not written (see `keepEditsAtClose`). */
  private inVersion: { open: boolean; left: string[] } = { open: false, left: [] };
  /** Maps in the trash whose edits are in a version only, as the last close found them. */
  private inTrash: string[] = [];
  /** The open map's edits a close that did not happen kept as a version. */
  private keptAtClose: { id: string; fingerprint: string } | null = null;
  /**
   * A tree put into the engine whose undo step the engine has not recorded yet. The engine records it
   * after its first drawing, which fills in defaults; that recording is no edit of the user's, unless
   * the tree itself is not what the file holds or the user changed the map meanwhile.
   */
  private putStep: { unsaved: boolean; outside: boolean } | null = null;
  private loading = false;
  /** Text was typed into a topic's text box that is still open. */
  private typing = false;
  private fitPending = false;
  /** The opened map to remember as `lastMap` once it has drawn. */
  private lastMapPending: string | null = null;
  private editNewRoot: string | null = null;
  private editNewRootRunning = false;
  private openTicket = 0;
  private waitingOpen: string | null = null;
  /** A map read ahead of its opening (at start-up, before the engine exists). */
  private readAhead: { id: string; doc: Promise<Record<string, unknown>> } | null = null;
  private detachEngine: (() => void) | null = null;
  /** While the page unloads, a save goes out in the task that asked for it: no later task comes. */
  private unloading = false;
  /** Ends the wait of a save paused between its parts. */
  private resumeSave: (() => void) | null = null;
  /** Takes in what other programs write to the open map. */
  private readonly outside = new OutsideChanges({
    engine: () => this.engine,
    openId: () => this.state.openMap?.id ?? null,
    backend: () => this.deps.backend,
    toast: (text, kind) => this.deps.toast(text, kind),
    disk: () => ({ tree: this.diskTree, mtime: this.diskMtime, fields: this.diskFields }),
    forgetDiskTime: () => (this.diskMtime = null),
    catchUp: () => this.catchUpWithEngine(),
    mapFields: () => this.mapFields(),
    unsaved: (mine, fields) =>
      mapFingerprint(mine, fields.layout, fields.choice) !== this.savedFingerprintNow(),
    put: (taken) => this.putTakenIn(this.engine!, taken),
    keepOutside: async (id) => {
      try {
        await this.deps.backend.snapshotMap(id);
        return true;
      } catch {
        this.versionOwed = id;
        return false;
      }
    },
    saveNow: () => this.saveNow(),
  });
  constructor(private readonly deps: HostDeps) {
    this.state = {
      openMap: null,
      saveState: "saved",
      mapList: [],
      recentIds: readRecent(deps.storage),
      nodeCount: 0,
      layout: "mindMap",
      themeChoice: defaultThemeChoice(),
      selectionCount: 0,
      selectionText: "",
      zoom: 100,
      revision: 0,
      openSerial: 0,
    };
  }

  // State -------------------------------------------------------------------------------------------

  get snapshot(): HostState {
    return this.state;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<HostState>): void {
    // Text typed into a topic's or a relation line's open box, or a panel field, joins the map only
    // when the box closes or the field is left: until then nothing claims it saved.
    if (patch.saveState === "saved" && this.typing) patch = { ...patch, saveState: "saving" };
    this.state = { ...this.state, ...patch };
    if (patch.recentIds) {
      try {
        this.deps.storage?.setItem(RECENT_KEY, JSON.stringify(patch.recentIds));
      } catch {
        // Local storage may be full or refused; the list still works for this session.
      }
    }
    // Another map opening or the map closing is told at once: what belongs to the map before (a
    // node filter) must not reach the next one's first drawing.
    if (patch.openMap !== undefined || patch.openSerial !== undefined) {
      this.notify();
      return;
    }
    // Other changes are told once, after the engine has drawn and after the frame that paints its
    // drawing: an undo changes the map in its command and the selection in the engine's next timer,
    // and one re-render shows both. Painted in the same frame as the map's, the page's changes
    // (status bar, ribbon buttons, title) and the map's were one region spanning the window, which
    // WebKit without compositing paints whole: an undo was shown a frame later.
    // A drawing that ends after that frame has begun (the next step of a quick run of them) is
    // painted in the frame after it: the page waits for that one too, for `NOTIFY_WAIT_LIMIT_MS` at
    // most, so that a steady run of drawings never holds the page's changes back.
    if (this.cancelNotify) return;
    const since = Date.now();
    let cancelWait: (() => void) | null = null;
    const wait = () => {
      let drawsAtFrame = -1;
      cancelWait = this.afterDrawing(
        () => {
          const drawnSince = this.drawCount !== drawsAtFrame || !!this.engine?.renderer.drawingPending;
          if (drawnSince && Date.now() - since < NOTIFY_WAIT_LIMIT_MS) wait();
          else this.notify();
        },
        () => (drawsAtFrame = this.drawCount),
      );
    };
    const timer = setTimeout(wait, 0);
    this.cancelNotify = () => {
      clearTimeout(timer);
      cancelWait?.();
    };
  }

  /**
   * Runs `run` after the frame that paints the engine's drawing under way or waiting, if any; should
   * that drawing not end (a failed pass), after `DRAWING_WAIT_MS` at the latest. Answers the calling
   * off.
   */
  private afterDrawing(run: () => void, atFrame?: () => void): () => void {
    const engine = this.engine;
    if (!engine?.renderer.drawingPending) return this.afterNextFrame(run, atFrame);
    let cancelFrame: (() => void) | null = null;
    const drawn = () => {
      stop();
      cancelFrame = this.afterNextFrame(run, atFrame);
    };
    const stop = () => {
      clearTimeout(limit);
      engine.off("node_tree_render_end", drawn);
    };
    const limit = setTimeout(drawn, DRAWING_WAIT_MS);
    engine.on("node_tree_render_end", drawn);
    return () => {
      stop();
      cancelFrame?.();
    };
  }

  private notify(): void {
    this.cancelNotify?.();
    this.cancelNotify = null;
    for (const l of [...this.listeners]) l();
  }

  /**
   * Runs `run` in a task after the page's next frame, once what that frame paints is painted, and
   * `atFrame` as the frame begins; a hidden window draws no frames, so they run after a short while
   * at the latest. Answers the calling off.
   */
  private afterNextFrame(run: () => void, atFrame?: () => void): () => void {
    let frame: number | null = null;
    let cancelled = false;
    const go = () => {
      clearTimeout(timer);
      if (frame !== null) cancelAnimationFrame(frame);
      atFrame?.();
      void this.nextTask().then(() => {
        if (!cancelled) run();
      });
    };
    const framed = typeof requestAnimationFrame === "function";
    const timer = setTimeout(go, framed ? FRAME_WAIT_MS : 0);
    if (framed) frame = requestAnimationFrame(go);
    return () => {
      cancelled = true;
      clearTimeout(timer);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }

  /**
   * True when nothing is waiting: no autosave armed, no change still to be told to the page, no map
   * operation running, no load settling.
   */
  get idle(): boolean {
    return (
      !this.saves.armed &&
      !this.cancelNotify &&
      !this.lane.busy &&
      !this.loading &&
      !this.editNewRootRunning &&
      !this.engine?.renderer.isRendering &&
      this.engine?.isSettled() !== false
    );
  }

  /** The map operation that a request made now would follow. */
  get openRequests(): number {
    return this.openTicket;
  }

  // Engine ------------------------------------------------------------------------------------------

  /** Connects the engine's events; a map asked for before the engine existed is opened now. */
  attachEngine(engine: MindMap): () => void {
    this.detachEngine?.();
    this.engine = engine;
    const onData = (data?: NodeRecord) => this.onDataChange(data);
    const onActive = (_node: MindMapNode | null, list: MindMapNode[]) => this.onNodeActive(list);
    const onScale = (scale: number) => this.set({ zoom: Math.round(scale * 100) });
    const onRenderEnd = () => this.onRenderEnd();
    const onView = () => this.saves.viewMoved();
    const onHistory = () => this.followOutsideSteps(engine);
    // A change made before the put tree's undo step is recorded lands in that step (the engine's
    // commands record that step first; other changes do not).
    const onCommand = (name: string) => {
      if (this.putStep && name !== "SET_NODE_ACTIVE" && name !== "CLEAR_ACTIVE_NODE")
        this.putStep.unsaved = true;
    };
    const onTyped = () => {
      this.typing = true;
      if (this.state.saveState === "saved") this.set({ saveState: "saving" });
    };
    // "saving" with nothing on its way comes back through a save that finds nothing new. It is left
    // so by a box closed on text that changed nothing (held at "saving" while typed), and by a
    // save that ended while a step was waiting, when that step then finds nothing changed.
    const onUnchanged = () => {
      // A step still waiting to be recorded (the closed box's text, the outline's write-back) arms the
      // save when it is.
      const waiting =
        this.saves.armed || this.lane.busy || this.loading || this.typing || engine.command.hasPendingHistory;
      if (this.state.openMap && this.state.saveState === "saving" && !waiting) this.saves.changed(false);
    };
    // The closed box's or left field's text is an edit when it changed the map, which arms the save.
    // Another field may still hold typed text.
    const onEditEnd = () => {
      if (!this.typing || engine.textEdit.isShowTextEdit() || holdsTypedText()) return;
      this.typing = false;
      onUnchanged();
    };
    // A panel field typed in or left.
    const stopHeldTyping = onHeldTyping(() => (holdsTypedText() ? onTyped() : onEditEnd()));
    engine.on("node_text_edit_change", onTyped);
    engine.on("associative_line_text_edit_change", onTyped);
    engine.on("hide_text_edit", onEditEnd);
    engine.on("data_unchanged", onUnchanged);
    engine.on("afterExecCommand", onCommand);
    engine.on("data_change", onData);
    engine.on("node_active", onActive);
    engine.on("scale", onScale);
    engine.on("node_tree_render_end", onRenderEnd);
    engine.on("view_data_change", onView);
    engine.on("back_forward", onHistory);
    const detach = () => {
      stopHeldTyping();
      engine.off("node_text_edit_change", onTyped);
      engine.off("associative_line_text_edit_change", onTyped);
      engine.off("hide_text_edit", onEditEnd);
      engine.off("data_unchanged", onUnchanged);
      engine.off("afterExecCommand", onCommand);
      engine.off("data_change", onData);
      engine.off("node_active", onActive);
      engine.off("scale", onScale);
      engine.off("node_tree_render_end", onRenderEnd);
      engine.off("view_data_change", onView);
      engine.off("back_forward", onHistory);
      if (this.engine === engine) this.engine = null;
      if (this.detachEngine === detach) this.detachEngine = null;
    };
    this.detachEngine = detach;
    if (this.waitingOpen) {
      const id = this.waitingOpen;
      this.waitingOpen = null;
      void this.openMap(id);
    }
    return detach;
  }

  private onDataChange(data?: NodeRecord): void {
    const step = this.putStep;
    this.putStep = null;
    if (step && this.engine) {
      const { history, activeHistoryIndex } = this.engine.command;
      if (step.outside) this.outsideSteps.push({ step: history[activeHistoryIndex], undone: false });
      if (!step.unsaved) {
        // The step just recorded is a frozen copy of the tree already: a second copy of a large
        // map is not made. (An undo's change carries the live tree, which is copied.)
        const recorded = data && data === history[activeHistoryIndex];
        this.diskTree = recorded ? data : (this.engine.getData() ?? null);
        this.savedFingerprint = this.fingerprintSource(this.diskTree);
        this.diskFields = this.mapFields();
      }
    }
    // A put tree with the user's edits on it is saved, but is no new edit of theirs.
    if (!step || step.unsaved) this.scheduleSave(!step);
    // Counted on the live tree when no step came with the change: a copy of the whole map is not needed.
    const count = countNodes(data ?? this.engine?.renderer.renderTree);
    if (count > PERFORMANCE_NODE_COUNT && this.engine && !this.engine.getConfig("openPerformance"))
      this.engine.updateConfig({ openPerformance: true });
    // An edit of the selected node's text changes no selection, but the status bar shows that text;
    // a changed selection is announced by the engine on its own.
    const selected = this.engine?.renderer.activeNodeList ?? [];
    const selectionText =
      selected.length === this.state.selectionCount ? selectionTextOf(selected) : this.state.selectionText;
    this.set({ nodeCount: count, selectionText, revision: this.state.revision + 1 });
  }

  private onNodeActive(list: MindMapNode[] = []): void {
    this.set({
      selectionCount: list.length,
      selectionText: selectionTextOf(list),
      revision: this.state.revision + 1,
    });
  }

  private onRenderEnd(): void {
    this.drawCount++;
    const engine = this.engine;
    if (!engine) return;
    const drawn = this.lastMapPending;
    if (drawn && drawn === this.state.openMap?.id) {
      this.lastMapPending = null;
      void this.deps.settings
        .update((s) => {
          s.lastMap = drawn;
        })
        .catch(() => undefined);
    }
    if (this.fitPending) {
      this.fitPending = false;
      try {
        showOpenedMap(engine);
      } catch {
        this.fitPending = true;
      }
      if (!this.fitPending) markMapDrawn();
    }
    const root = engine.renderer.root;
    if (this.editNewRoot && root) {
      const forId = this.editNewRoot;
      this.editNewRoot = null;
      this.selectOnly(root);
      (document.activeElement as HTMLElement | null)?.blur?.();
      void this.editRootWhenDrawn(forId);
    }
  }

  private selectOnly(node: MindMapNode): void {
    const r = this.engine!.renderer;
    r.clearActiveNodeList();
    r.addNodeToActiveList(node);
    r.emitNodeActiveEvent(node);
  }

  /** Opens the root's text editor once the just-created map has been drawn with a real size. */
  private async editRootWhenDrawn(forId: string): Promise<void> {
    this.editNewRootRunning = true;
    try {
      await delay(120);
      for (let i = 0; i < 40; i++) {
        const e = this.engine;
        if (!e) return;
        if (!e.renderer.isRendering && (e.renderer.root?.width ?? 0) > 0) break;
        await delay(40);
      }
      const e = this.engine;
      const root = e?.renderer.root;
      if (!e || !root || e.textEdit.isShowTextEdit() || this.state.openMap?.id !== forId) return;
      // An editor on the map hidden under the outline would take the keys unseen: the new map is
      // shown, and its title typed on it.
      setOutlineShown(false);
      this.selectOnly(root);
      await e.textEdit.show({ node: root });
    } finally {
      this.editNewRootRunning = false;
    }
  }

  // Saving ------------------------------------------------------------------------------------------

  private clearSaveTimer(): void {
    this.saves.clear();
  }

  /**
   * Everything the user did is put into the engine and recorded, so the autosave is armed before the
   * operation looks at the map: the outline's pending edit, and an edit still inside the engine's
   * grouping window. With `leaving` (the map is about to be switched, closed or left, the window to
   * close), whatever is being typed (a topic's or a relation line's text, a panel field) is written
   * into this map first.
   */
  private catchUpWithEngine(leaving = false): void {
    const engine = this.engine;
    if (!engine) return;
    // A presentation ends and the outline's pending edit is written while this map is still open.
    endPresentation(engine);
    flushOpenOutline();
    if (leaving) takeTypedText(engine, true);
    engine.command.flushPendingHistory();
  }

  /**
   * Saves now what the window shows, the text being typed included, whose box or field stays open
   * for more typing (Ctrl+S). As `saveCurrentMap`, true when it is on disk.
   */
  saveAsShown(): Promise<boolean> {
    const engine = this.engine;
    if (engine && this.state.openMap) {
      flushOpenOutline();
      takeTypedText(engine, false);
    }
    return this.saveCurrentMap();
  }

  /**
   * (Re)arms the autosave: each change restarts the 500 ms wait, but never past 2 s after the oldest
   * change not yet saved, so continuous editing is saved too.
   */
  scheduleSave(edited = true): void {
    if (this.loading || !this.state.openMap) return;
    // A change that is no engine command (a layout, a map theme) made before the put tree's step is
    // recorded: that step must not take the changed map for what the file holds.
    if (this.putStep) this.putStep.unsaved = true;
    this.saves.changed(edited);
  }

  /**
   * Saves now when the content changed; also the retry of a failed save. True when what the engine
   * held is on disk.
   */
  saveCurrentMap(): Promise<boolean> {
    this.savesQueued++;
    return this.lane.run(() => {
      this.savesQueued--;
      return this.saveNow();
    });
  }

  /**
   * The open map may hold a change no save has taken yet: its save is armed, or queued behind an
   * operation the user asked for, which went first.
   */
  private get saveDue(): boolean {
    return this.saves.armed || this.savesQueued > 0;
  }

  /** Starts a waiting save (if any) and resolves once every save so far is done. */
  async flush(): Promise<void> {
    this.catchUpWithEngine(true);
    if (this.saves.armed) await this.saveCurrentMap();
    await this.lane.idle();
  }

  /** Whether the open map's latest edits are in a version only: another program keeps its file changing. */
  get editsHeldInVersion(): boolean {
    const id = this.state.openMap?.id;
    return id !== undefined && this.saves.heldInVersion(id);
  }

  /**
   * As the window closes, after `flush`: edits that no save got into a map's file (it cannot be
   * written), of the open map and of maps left whose saves still wait, are kept as versions, held
   * until a save of the map gets through. "saved" when the files hold what the user made or the
   * edits are held in versions already, "kept" when a version was kept now, "lost" when one could
   * not be.
   */
  keepEditsAtClose(): Promise<"saved" | "kept" | "lost"> {
    // Asked for: a save trying again over an agent's writes makes way after its step under way.
    return this.lane.runAsked(async () => {
      const left = await this.left.keepUnheld();
      const open = await this.keepOpenEditsAtClose();
      this.unkept = [...(open === "lost" ? [this.state.openMap?.title ?? ""] : []), ...left.lost];
      this.inVersion = { open: open === "kept", left: left.inVersion };
      this.inTrash = await this.trashedInVersion();
      if (this.unkept.length) return "lost";
      return open === "kept" || left.kept ? "kept" : "saved";
    });
  }

  /** The titles of the maps whose edits the last `keepEditsAtClose` could keep nowhere. */
  get unkeptAtClose(): string[] {
    return this.unkept;
  }

  /**
   * Whether the open map's edits, and the titles of the maps left whose edits, the last
   * `keepEditsAtClose` left in a version only because their files could not be written.
   */
  get inVersionAtClose(): { open: boolean; left: string[] } {
    return this.inVersion;
  }

  /** The titles of the maps in the trash whose edits are in a version only, as the last close found them. */
  get inTrashAtClose(): string[] {
    return this.inTrash;
  }

  /** The titles of the maps still in the trash whose edits went there in a version only. */
  private async trashedInVersion(): Promise<string[]> {
    const trashed = this.left.trashedInVersion;
    if (!trashed.length) return [];
    const entries = await this.deps.backend.listTrash().catch(() => null);
    // Unread, the trash is taken to hold them still: a map named needlessly costs less than one not.
    if (!entries) return trashed.map((t) => t.title);
    const keys = new Set(entries.map((e) => (isObject(e) ? e.key : null)));
    return trashed.filter((t) => keys.has(t.key)).map((t) => t.title);
  }

  private async keepOpenEditsAtClose(): Promise<"saved" | "kept" | "lost"> {
    const open = this.state.openMap;
    if (!open || this.editsHeldInVersion) return "saved";
    // Kept already by a close that did not happen (the user stayed), and unchanged since.
    const before = this.keptAtClose;
    const { kept, fingerprint } = await this.keepOpenEdits(
      (f) => before?.id === open.id && before.fingerprint === f,
    );
    if (kept === "kept" && fingerprint) this.keptAtClose = { id: open.id, fingerprint };
    return kept;
  }

  /**
   * Keeps the open map as the engine holds it as a version, unless its file holds it already or
   * `keptBefore` says a version holds it: "saved", "kept", or "lost" when no version could be written.
   */
  private async keepOpenEdits(
    keptBefore: (fingerprint: string) => boolean = () => false,
  ): Promise<{ kept: "saved" | "kept" | "lost"; fingerprint?: string }> {
    const engine = this.engine;
    const open = this.state.openMap;
    if (!engine || !open) return { kept: "saved" };
    const mindMap = engine.getData(true) as unknown as Record<string, unknown>;
    mindMap.bmapTheme = this.currentChoice();
    const root = (mindMap.root as NodeRecord | undefined) ?? null;
    const fingerprint = mapFingerprint(root, mindMap.layout, mindMap.bmapTheme);
    if (fingerprint === this.savedFingerprintNow()) return { kept: "saved", fingerprint };
    if (keptBefore(fingerprint)) return { kept: "kept", fingerprint };
    const title = titleFromRootText(root?.data?.text, open.title);
    const kept = await this.deps.backend.snapshotMap(open.id, title, mindMap).catch(() => false);
    return { kept: kept === true ? "kept" : "lost", fingerprint };
  }

  /** The titles of maps left whose latest edits are in a version only, their saves still waiting. */
  get leftHeldInVersion(): string[] {
    return this.left.heldTitles;
  }

  /**
   * The open map is about to be left: a change waiting for its save gets one try to reach the file.
   * True when the file holds what the engine does; else (refused over another program's write, or
   * failed) what is left goes on being saved in the background once the map is left, and should it
   * stay open after all, its save is tried again. (On the lane.)
   */
  private async saveOnceBeforeLeaving(): Promise<boolean> {
    if (!this.state.openMap || !this.saveDue) return true;
    return this.saveOnce();
  }

  /**
   * One write of the open map for an operation the user asked for (on the lane): it comes right
   * after the write under way, never after a save that goes on trying over an agent's writes. True
   * when the file holds what the engine does; else the save is armed again (a failed one is already).
   */
  private async saveOnce(): Promise<boolean> {
    const saved = await this.writeOnce();
    if (saved === true) return true;
    if (saved !== false) this.saves.changed(false);
    return false;
  }

  /**
   * The open map is about to be left (another opens, or it closes): when its last save did not get
   * through (`notSaved`: its last try just now), what is left to save of it (the user's edits laid
   * over the file last read) goes on being saved in the background.
   */
  private leaveOpenMap(notSaved: boolean): void {
    const open = this.state.openMap;
    if (!open) return;
    const unsaved = this.saves.leave(open.id) ?? (notSaved ? { held: false } : null);
    const left = unsaved && this.leftOfOpenMap(unsaved.held);
    if (left) this.left.leave(left);
  }

  /** What is left to save of the open map: the user's edits laid over the file last read. */
  private leftOfOpenMap(held: boolean): LeftSave | null {
    const engine = this.engine;
    const open = this.state.openMap;
    if (!engine || !open) return null;
    const { root, ...rest } = engine.getData(true) as unknown as Record<string, unknown>;
    if (!root) return null;
    const fields = this.mapFields();
    return {
      id: open.id,
      title: titleFromRootText((root as NodeRecord).data?.text, open.title),
      mine: { root: root as NodeRecord, fields, rest },
      base: { root: this.diskTree, fields: this.diskFields, mtime: this.diskMtime },
      held,
      // A conflict's file not yet kept in a version is kept before anything is written over it.
      keepFileFirst: this.outsideChangeUndone(engine) || this.versionOwed === open.id,
    };
  }

  /** Before the page unloads: a waiting save starts at once, and one paused between its parts goes on. */
  startWaitingSave(): void {
    this.unloading = true;
    // Should the unload be called off, saves are made in parts again.
    void this.nextTask().then(() => (this.unloading = false));
    this.resumeSave?.();
    if (this.saves.armed) void this.saveCurrentMap();
  }

  /** Resolves in a later task of the event loop, after the page has had its chance to paint a frame. */
  private nextTask(): Promise<void> {
    return new Promise((resolve) => {
      const { port1, port2 } = new MessageChannel();
      port1.onmessage = () => {
        port1.close();
        resolve();
      };
      port2.postMessage(null);
    });
  }

  /**
   * A pause between the parts of a save, so that a large map's save never fills one frame: the
   * next part runs after the page's next frame. A task alone was found not to be enough in
   * WebKit: parts posted back to back ran before the page drew again, holding one frame still.
   * A hidden window draws no frames; there the part waits a short while instead.
   */
  private pauseSave(): Promise<void> {
    if (this.unloading) return Promise.resolve();
    return new Promise<void>((resolve) => {
      this.resumeSave = resolve;
      this.afterNextFrame(resolve);
    }).finally(() => (this.resumeSave = null));
  }

  private currentChoice(): MapThemeChoice {
    return { ...this.state.themeChoice };
  }

  /** The open map's own fields as the engine shows them. */
  private mapFields(): MapFields {
    return { layout: this.engine!.getLayout(), choice: this.currentChoice() };
  }

  /** What the fingerprint of the engine's map is made of; `root` is a copy of its tree already taken. */
  private fingerprintSource(root: NodeRecord | null): FingerprintSource {
    return { root, ...this.mapFields() };
  }

  /** The saved fingerprint's text, made now when it is not yet. */
  private savedFingerprintNow(): string {
    const saved = this.savedFingerprint;
    if (typeof saved === "string") return saved;
    return (this.savedFingerprint = mapFingerprint(saved.root, saved.layout, saved.choice));
  }

  /** The saved fingerprint's text, made in parts between frames when it is not yet. */
  private async savedFingerprintInParts(): Promise<string> {
    const saved = this.savedFingerprint;
    if (typeof saved === "string") return saved;
    const text = await treeJsonInParts(saved.root, () => this.pauseSave());
    const made = fingerprintOfTreeText(text, saved.layout, saved.choice);
    if (this.savedFingerprint === saved) this.savedFingerprint = made;
    return made;
  }

  /**
   * Puts a tree into the engine. `unsaved`: the tree is not what the file holds (the user's edits laid
   * onto an outside change); `outside`: it takes in an outside change.
   */
  private putTree(put: (engine: MindMap) => void, unsaved = false, outside = false): void {
    const engine = this.engine!;
    // An earlier put whose step is still waiting is recorded with this one.
    const earlier = this.putStep;
    this.putStep = { unsaved: unsaved || !!earlier?.unsaved, outside: outside || !!earlier?.outside };
    this.loading = true;
    try {
      put(engine);
    } finally {
      this.loading = false;
    }
  }

  /**
   * Notes which outside steps are undone as the history moves. A step no longer in the history was
   * either cut by an edit made after undoing it (it left the map) or fell off the front of the full
   * history (it stays in the map for good, and is forgotten).
   */
  private followOutsideSteps(engine: MindMap): void {
    if (!this.outsideSteps.length) return;
    const { history, activeHistoryIndex } = engine.command;
    this.outsideSteps = this.outsideSteps.filter((s) => {
      const i = history.indexOf(s.step as (typeof history)[number]);
      if (i >= 0) s.undone = i > activeHistoryIndex;
      return i >= 0 || s.undone;
    });
  }

  /**
   * True when an outside change taken in earlier is no longer in the map (undone, or undone and its
   * step cut by a later edit): saving now would remove it from the file.
   */
  private outsideChangeUndone(engine: MindMap): boolean {
    this.followOutsideSteps(engine);
    return this.outsideSteps.some((s) => s.undone);
  }

  /** A change made while a save was on its way has armed the next one (or is about to). */
  private changedSince(engine: MindMap): boolean {
    return this.saves.armed || engine.command.hasPendingHistory;
  }

  /** Saves the open map now, holding back over another program's writes (see `SaveSchedule.save`). */
  private saveNow(): Promise<boolean> {
    return this.saves.save();
  }

  /** Takes in the file a save was refused over (see the take-in). */
  private takeInRefused(id: string): Promise<number | "unreadable" | "gone"> {
    return this.outside.takeInRefused(id);
  }

  /**
   * One save of what the engine holds, over the file last read or written only: what it would have
   * written when the file changed since. (Without a base only when no file could be read: there is
   * nothing to take in.)
   */
  private async writeOnce(): Promise<boolean | RefusedSave> {
    const engine = this.engine;
    const open = this.state.openMap;
    if (!engine || !open) return false;
    this.clearSaveTimer();
    engine.command.flushPendingHistory();
    this.clearSaveTimer();
    const edits = this.saves.edits;
    // A copy of its own, which no edit made while this save goes on can reach: it, its text and
    // the sending are made in parts between frames, so that on a large map each part fits a frame.
    const mindMap = (await engine.getDataInParts(() => this.pauseSave())) as unknown as Record<
      string,
      unknown
    >;
    mindMap.bmapTheme = this.currentChoice();
    this.saves.taken();
    const root = mindMap.root as NodeRecord | null;
    const title = titleFromRootText(root?.data?.text, open.title);
    await this.pauseSave();
    // The tree's text is made once, in parts: both the fingerprint and what is sent.
    const treeText = await treeJsonInParts(root, () => this.pauseSave());
    const fingerprint = fingerprintOfTreeText(treeText, mindMap.layout, mindMap.bmapTheme);
    if (fingerprint === (await this.savedFingerprintInParts())) {
      this.saves.succeeded();
      this.set({ saveState: this.changedSince(engine) ? "saving" : "saved" });
      return true;
    }
    this.set({ saveState: "saving" });
    await this.pauseSave();
    // What an outside program wrote would leave the file with this save (a conflict overruled, its
    // change undone): the file is kept as a version first. Until that is on disk nothing is written
    // over it, and the save fails and is tried again as on a full disk.
    let keptOutside = false;
    const conflict = this.versionOwed === open.id;
    const undone = this.outsideChangeUndone(engine);
    if (conflict || undone) {
      let kept: unknown;
      try {
        kept = await this.deps.backend.snapshotMap(open.id);
      } catch (e) {
        return this.saveFailed(open.id, e);
      }
      if (this.versionOwed === open.id) this.versionOwed = null;
      if (conflict) this.deps.toast(OUTSIDE_CONFLICT_TEXT, "notice");
      keptOutside = undone && kept === true;
      if (keptOutside) this.outsideSteps = [];
    }
    let mtime: unknown;
    const content = new JsonText(objectJsonText({ ...mindMap, root: new JsonText(treeText) }), () =>
      this.pauseSave(),
    );
    try {
      mtime = await this.deps.backend.saveMap(open.id, title, content, this.diskMtime ?? undefined);
    } catch (e) {
      if (isSaveRefused(e)) {
        this.savedFingerprint = "";
        return { title, mindMap: content, edits };
      }
      return this.saveFailed(open.id, e);
    }
    this.saves.succeeded();
    this.savedFingerprint = fingerprint;
    if (this.state.openMap?.id === open.id && this.engine === engine) {
      this.diskTree = root;
      this.diskMtime = typeof mtime === "number" ? mtime : null;
      this.diskFields = { layout: String(mindMap.layout), choice: mindMap.bmapTheme as MapThemeChoice };
    }
    if (keptOutside) this.deps.toast(OUTSIDE_KEPT_TEXT);
    const stillOpen = this.state.openMap?.id === open.id;
    this.set({ saveState: this.changedSince(engine) ? "saving" : "saved" });
    if (stillOpen && title !== this.state.openMap!.title) this.set({ openMap: { id: open.id, title } });

    if (
      isDefaultMapId(open.id) &&
      !isDefaultMapId(title) &&
      title.trim() &&
      !engine.textEdit.isShowTextEdit()
    ) {
      let newId = open.id;
      try {
        newId = await this.deps.backend.renameMap(open.id, title);
      } catch {
        // The id stays; the save is done.
      }
      if (newId !== open.id) {
        if (this.state.openMap?.id === open.id) {
          this.set({ openMap: { id: newId, title } });
          await this.learnRenamedFile(newId);
        }
        await this.propagateRenamedIdNow(open.id, newId);
        return true;
      }
    }
    const nodeCount = countNodes(root);
    this.set({
      mapList: this.state.mapList.map((m) =>
        m.id === open.id ? { ...m, title, updatedAt: Date.now(), nodeCount } : m,
      ),
    });
    return true;
  }

  /** A save of `id` failed: told once, and tried again on its own until it succeeds (a disk with room again). */
  private saveFailed(id: string, e: unknown): false {
    const first = this.saves.failed(id);
    this.set({ saveState: "error" });
    if (first)
      this.deps.toast("저장하지 못했습니다: " + errorText(e), "error", {
        label: "다시 시도",
        run: () => void this.saveCurrentMap(),
      });
    return false;
  }

  // Opening and closing -----------------------------------------------------------------------------

  /**
   * Starts reading a map that is about to be opened, so that its opening does not wait for the
   * read. Only the next open request takes it, and only when it asks for this map; while a map is
   * open or opening nothing is read ahead, so no later opening can take an old read.
   */
  readMapAhead(id: string): void {
    if (this.state.openMap || this.lane.busy || this.waitingOpen) return;
    const doc = this.deps.backend.loadMap(id);
    doc.catch(() => undefined);
    this.readAhead = { id, doc };
  }

  /**
   * Loads and shows a map; the map already open is left as it is. When several are asked for in a
   * row, only the last one is opened.
   */
  openMap(id: string): Promise<void> {
    const ticket = ++this.openTicket;
    if (this.readAhead?.id !== id) this.readAhead = null;
    if (!this.engine) {
      this.waitingOpen = id;
      return Promise.resolve();
    }
    return this.lane.runAsked(async () => {
      if (ticket !== this.openTicket) return;
      // The map already open stays as it is (an agent's open request, a click on its row): loading it
      // again would close the text box being typed in and clear the undo history.
      if (this.state.openMap?.id === id) return;
      await this.openNow(id, ticket);
    });
  }

  /** Opens a map from within an operation the user asked for, already on the lane. */
  private async openAsked(id: string): Promise<void> {
    const ticket = ++this.openTicket;
    this.readAhead = null;
    if (!this.engine) this.waitingOpen = id;
    else await this.openNow(id, ticket);
  }

  private async openNow(id: string, ticket: number): Promise<void> {
    if (!this.engine) return;
    this.catchUpWithEngine(true);
    const ahead = this.readAhead;
    this.readAhead = null;
    let doc: LoadedDoc;
    try {
      doc = (await (ahead?.id === id ? ahead.doc : this.deps.backend.loadMap(id))) as LoadedDoc;
    } catch (e) {
      this.deps.toast(errorText(e), "error");
      void this.refreshMapList();
      return;
    }
    const engine = this.engine;
    if (!engine || ticket !== this.openTicket) return;
    // The previous map's waiting edit (also one made while this one was loading) is saved under its
    // own id first, or goes on being saved in the background.
    this.catchUpWithEngine(true);
    const previousSaved = await this.saveOnceBeforeLeaving();
    if (this.engine !== engine || ticket !== this.openTicket) return;
    if (engine.textEdit.isShowTextEdit()) {
      try {
        engine.textEdit.hideEditTextBox();
      } catch {
        // The editor is going away with the old map.
      }
    }
    if (this.editNewRoot !== id) this.editNewRoot = null;
    const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
    const root = (mindMap.root as NodeRecord | undefined) ?? {
      data: { text: doc.title ?? id },
      children: [],
    };
    // Refused before anything of the open map changes: the engine could not hold it.
    if (treeDepth(root) > MAX_TREE_DEPTH) {
      this.deps.toast(new TreeTooDeepError().message, "error");
      return;
    }
    // The map left now goes on being saved without the engine; a map left so earlier opens with
    // what was left to save of it, laid over its file as it is now, and its save goes on.
    this.leaveOpenMap(!previousSaved);
    const left = this.left.take(id);
    const laid: Laid | null = left ? layOnto(left, doc) : null;
    const shown = laid?.tree ?? left?.mine.root ?? root;
    const nodeCount = countNodes(shown);
    const performance = nodeCount > PERFORMANCE_NODE_COUNT;
    if (performance !== !!engine.getConfig("openPerformance"))
      engine.updateConfig({ openPerformance: performance });
    const { choice, layout } = laid?.fields ?? left?.mine.fields ?? fieldsOfFile(mindMap);
    this.applyMapTheme(engine, choice, layout);
    engine.setLayout(layout, true);
    engine.view.reset();
    this.fitPending = true;
    this.clearSaveTimer();
    this.putStep = null;
    // The tree read is the engine's to copy and the host's to keep as what the file holds: given its
    // uids first, it matches the engine's copy node for node, and no copy of the map is made for it.
    const read = left ? (laid?.theirs ?? undefined) : isObject(root.data) ? prepareRecords(root) : undefined;
    this.putTree((e) => e.setData(shown), !!left);
    this.tookFromDisk(engine, typeof doc.mtime === "number" ? doc.mtime : null, read);
    this.diskFields = { layout: engine.getLayout(), choice };
    this.outsideSteps = [];
    this.versionOwed = null;
    if (left) {
      // What was left is not what the file holds (a file that holds no map is written over).
      this.diskTree = laid?.theirs ?? null;
      this.diskFields = laid?.theirFields ?? null;
      if (!laid) this.diskMtime = null;
      this.savedFingerprint = "";
      this.saves.resume(id, left.held);
    }
    const title = doc.title ?? id;
    this.set({
      openMap: { id, title },
      openSerial: this.state.openSerial + 1,
      themeChoice: choice,
      layout: engine.getLayout(),
      recentIds: withRecent(this.state.recentIds, id),
      nodeCount,
      saveState: left ? "saving" : "saved",
      selectionCount: 0,
      selectionText: "",
    });
    if (this.webPictureNotice(id, root)) this.deps.toast(WEB_PICTURES_NOT_LOADED, "error");
    // Remembered for the next start only once it has drawn: a map that hangs the page while drawing
    // must not hang every later start too.
    this.lastMapPending = id;
    // Drawn before the page's next frame rather than after it: that frame then shows the map.
    engine.renderer.drawWaitingNow();
    // The file's change that the user's edits overrule is kept before their save (which waits for
    // this operation); the notice comes once it is kept.
    if (left && laid && (laid.conflicts > 0 || left.keepFileFirst)) {
      const kept = await keepFile(this.deps.backend, id);
      // Not on disk (a full disk): no save writes over the file before it is.
      if (!kept) this.versionOwed = id;
      else if (laid.conflicts > 0) this.deps.toast(OUTSIDE_CONFLICT_TEXT, "notice");
    }
  }

  /**
   * The engine now shows exactly what the file holds: `read`, the file's tree as the engine was given
   * it, else a copy of the engine's.
   */
  private tookFromDisk(engine: MindMap, mtime: number | null, read?: NodeRecord): void {
    this.diskTree = read ?? engine.getData() ?? null;
    this.diskMtime = mtime;
    // A whole map's copy is costly: the one just taken is read for the fingerprint too.
    this.savedFingerprint = this.fingerprintSource(this.diskTree);
    this.saves.taken();
  }

  /** Saves a waiting change, then closes the map; the engine keeps its content behind the welcome screen. */
  closeCurrentMap(): Promise<void> {
    this.openTicket++;
    return this.lane.runAsked(async () => {
      if (!this.state.openMap) return;
      this.catchUpWithEngine(true);
      this.leaveOpenMap(!(await this.saveOnceBeforeLeaving()));
      this.clearSaveTimer();
      this.set({ openMap: null, saveState: "saved", openSerial: this.state.openSerial + 1 });
    });
  }

  /**
   * Moves to another documents folder: the open map's waiting change is saved into the old folder and
   * the map is closed before `apply` changes the folder, so no later autosave writes it into the new
   * folder over a map there with the same id. Then the list is read from the new folder. A failed
   * `apply` rejects (the map stays closed).
   */
  changeDocsFolder(apply: () => Promise<unknown>): Promise<void> {
    this.openTicket++;
    return this.lane.runAsked(async () => {
      if (this.state.openMap) {
        this.catchUpWithEngine(true);
        this.leaveOpenMap(!(await this.saveOnceBeforeLeaving()));
        this.clearSaveTimer();
        this.set({ openMap: null, saveState: "saved", openSerial: this.state.openSerial + 1 });
      }
      // No save left behind may write into the next folder.
      await this.left.forgetAll();
      await apply();
      await this.refreshMapListNow().catch((e) => this.deps.toast(errorText(e), "error"));
    });
  }

  /**
   * Deletes a map (into the trash). The waiting change of the open map, or of a map left whose save
   * waits, is saved first, or, where that try does not get through, kept as a version: the map in the
   * trash (and its undo) holds everything the user saw. Where not even a version can be written,
   * nothing is deleted. A save already on its way finishes first, so no save brings the file back.
   */
  deleteMap(id: string): Promise<void> {
    return this.lane.runAsked(async () => {
      const isOpen = this.state.openMap?.id === id;
      let unsaved = false;
      if (isOpen) {
        this.catchUpWithEngine(true);
        unsaved = !(await this.saveOnceBeforeLeaving());
        if (unsaved && (await this.keepOpenEdits()).kept === "lost") throw new Error(UNKEPT_DELETE_TEXT);
        this.clearSaveTimer();
      }
      // A map left with its save waiting gets one write into the file that goes, else a version,
      // then stops being saved: no save brings its file back.
      const forgotten = await this.left.forget(id);
      const left = forgotten?.left ?? null;
      if (forgotten?.kept === "nowhere") {
        this.left.leave(forgotten.left);
        throw new Error(UNKEPT_DELETE_TEXT);
      }
      try {
        await this.deps.backend.deleteMap(id);
      } catch (e) {
        if (unsaved) this.scheduleSave(false);
        if (left) this.left.leave(left);
        throw e;
      }
      // Edits in a version only go on being saved should the map come back from the trash.
      let inTrash = forgotten?.kept === "version" ? left : null;
      if (this.state.openMap?.id === id) {
        this.openTicket++;
        const held = this.saves.leave(id)?.held ?? false;
        if (unsaved) inTrash = this.leftOfOpenMap(held);
        this.set({ openMap: null, saveState: "saved", openSerial: this.state.openSerial + 1 });
      }
      if (inTrash) {
        // Remembered by the entry just made (the newest of this id: deletions run one at a time on
        // this lane), so that bringing back any other entry of the same id hands back nothing.
        const key = trashKeyOf(await this.deps.backend.listTrash().catch(() => []), id);
        if (key) this.left.trashed(key, inTrash);
      }
      await this.refreshMapListNow();
    });
  }

  /**
   * The trash entry `key` is back as the map `newId`: edits of it no save got in are saved into that
   * map. Those this page kept are handed over at once; else a version of the map marked held (kept
   * by an editor closed since) is laid over the file brought back and saved, as a map left with its
   * save waiting. Answers "handed", "none", or "inVersion" where a held version could not be taken
   * back: it stays in the map's history.
   */
  restoredFromTrash(key: string, newId: string): Promise<"handed" | "none" | "inVersion"> {
    if (this.left.restored(key, newId)) return Promise.resolve("handed");
    // On the lane: the map's opening, which comes next, finds what is left of it.
    return this.lane.runAsked(() => this.takeBackHeld(newId));
  }

  private async takeBackHeld(id: string): Promise<"handed" | "none" | "inVersion"> {
    const backend = this.deps.backend;
    const listed = await backend.listVersions(id).catch(() => []);
    const at = listed.findIndex((v) => isObject(v) && v.held === true);
    if (at < 0) return "none";
    const entry = listed[at];
    const heldTs = isObject(entry) && typeof entry.ts === "number" ? entry.ts : null;
    try {
      if (heldTs === null) return "inVersion";
      const held = await backend.readVersion(id, heldTs);
      const left = heldLeftOf(id, held, (await backend.loadMap(id)) as LoadedDoc);
      if (!left) return "inVersion";
      this.left.leave(left);
      return "handed";
    } catch {
      return "inVersion";
    }
  }

  /**
   * Keeps the open map `id` as a version as the window shows it, the text box's text included: a copy
   * of its file where that holds what is shown, else what is shown, the file left as it is (its save
   * may be failing or held back). True when a version was written; false when the map is not open
   * or has no file. The host stays the one writer of the map's versions.
   */
  keepVersionNow(id: string): Promise<boolean> {
    return this.lane.runAsked(async () => {
      if (this.state.openMap?.id !== id) return false;
      this.catchUpWithEngine(true);
      const shown = this.openMapShown(id);
      const kept = shown
        ? await this.deps.backend.snapshotMap(id, shown.title, shown.mindMap)
        : await this.deps.backend.snapshotMap(id);
      return kept === true;
    });
  }

  /** Waits for every map operation so far, then runs `job` alone (a change of the documents folder). */
  whileIdle<T>(job: () => Promise<T>): Promise<T> {
    return this.lane.run(async () => {
      this.catchUpWithEngine(true);
      if (this.saveDue) await this.saveNow();
      return job();
    });
  }

  /**
   * Replaces the open map's tree as one undoable step (an older version brought back); layout and
   * theme stay, and the change saves through the autosave. False when no map is open.
   */
  replaceTree(root: NodeRecord): boolean {
    const engine = this.engine;
    if (!engine || !this.state.openMap) return false;
    if (treeDepth(root) > MAX_TREE_DEPTH) {
      this.deps.toast(new TreeTooDeepError().message, "error");
      return false;
    }
    this.fitPending = true;
    engine.updateData(root);
    return true;
  }

  // Outside changes ---------------------------------------------------------------------------------

  /**
   * Takes in a change another process wrote to the open map, as one undoable step. The user's edits
   * not yet saved are laid on top of it by node uid and saved; where both changed the same thing the
   * user's value stays, and the outside file is kept as a version before that save.
   */
  reloadChangedMap(id: string): Promise<void> {
    if (!this.engine || this.state.openMap?.id !== id) return Promise.resolve();
    return this.lane.run(() => this.outside.reload(id));
  }

  /** Puts a merged map into the engine as one undoable step taking in an outside change. */
  private putTakenIn(engine: MindMap, taken: TakenIn): void {
    this.clearSaveTimer();
    const { layout, choice } = taken.fields;
    const layoutChanged = layout !== engine.getLayout();
    const choiceChanged = !sameChoice(choice, this.currentChoice());
    if (layoutChanged || choiceChanged) {
      this.applyMapTheme(engine, choice, layout);
      if (layoutChanged) engine.setLayout(layout, true);
      this.set({ layout: engine.getLayout(), themeChoice: choice });
    }
    this.putTree((e) => e.updateData(taken.tree), taken.save, true);
    this.tookFromDisk(engine, taken.mtime);
    this.diskTree = taken.outside;
    this.diskFields = taken.theirFields;
    if (taken.save) this.savedFingerprint = "";
    this.set({ nodeCount: countNodes(taken.tree), saveState: taken.save ? "saving" : "saved" });
  }

  // The map list and creating -----------------------------------------------------------------------

  async refreshMapList(): Promise<void> {
    try {
      await this.refreshMapListNow();
    } catch (e) {
      this.deps.toast(errorText(e), "error");
    }
  }

  private async refreshMapListNow(): Promise<void> {
    this.set({ mapList: await this.deps.backend.listMaps() });
  }

  /** Sets the list read at start-up. */
  setMapList(list: MapSummary[]): void {
    this.set({ mapList: list });
  }

  /**
   * Creates a map and opens it; answers the new id, or nothing after showing the failure (after
   * `failurePrefix`, which names what the user was doing). The file is made as a map operation of
   * its own, so the host is never idle between the new file and its opening.
   */
  async createNewMap(
    title = "중심 주제",
    markdown?: string | null,
    layout?: string | null,
    themeId?: string | null,
    failurePrefix = "",
  ): Promise<string | undefined> {
    try {
      const id = await this.lane.runAsked(async () => {
        let prefs: Record<string, unknown> = {};
        try {
          const s = await this.deps.settings.read();
          if (isObject(s.prefs)) prefs = s.prefs;
        } catch {
          // Empty preferences.
        }
        if (!markdown && !layout && typeof prefs.newLayout === "string" && prefs.newLayout)
          layout = prefs.newLayout;
        if (!themeId && typeof prefs.newTheme === "string" && prefs.newTheme) themeId = prefs.newTheme;
        const created = await this.deps.backend.createMap(title, markdown ?? null, layout ?? null);
        await this.refreshMapList();
        if (!markdown) this.editNewRoot = created;
        // Opened in the same turn of the lane: a background job (the open map's save trying again
        // over an agent's writes) would otherwise start between the file and its opening.
        await this.openAsked(created);
        return created;
      });
      if (themeId && themeId !== this.state.themeChoice.id) {
        const chosen = themeId;
        setTimeout(() => this.changeMapTheme({ ...this.state.themeChoice, id: chosen }, true, id), 200);
      }
      return id;
    } catch (e) {
      this.deps.toast(failurePrefix + errorText(e), "error");
      return undefined;
    }
  }

  /**
   * Creates a map from content brought in from elsewhere and opens it: `create_map` with the title,
   * then `save_map` with the Map object that `fill` makes of the created document. Answers the new id.
   * When filling or saving fails, the map just created goes to the trash, so no empty map is left
   * in the list, and the failure is thrown to the caller.
   */
  async createMapFrom(
    title: string,
    fill: (created: { title: string; mindMap: Record<string, unknown> }) => Record<string, unknown>,
  ): Promise<string> {
    const id = await this.lane.runAsked(async () => {
      const newId = await this.deps.backend.createMap(title);
      const doc = (await this.deps.backend.loadMap(newId)) as LoadedDoc;
      const created = { title: doc.title ?? title, mindMap: isObject(doc.mindMap) ? doc.mindMap : {} };
      try {
        await this.deps.backend.saveMap(newId, created.title, fill(created));
      } catch (e) {
        await this.deps.backend.deleteMap(newId).catch(() => undefined);
        await this.refreshMapListNow().catch(() => undefined);
        throw e;
      }
      await this.refreshMapListNow();
      return newId;
    });
    await this.openMap(id);
    return id;
  }

  // Renaming and duplicating ------------------------------------------------------------------------

  /** Renames a map from the list; an open map takes the new title in its root first. */
  renameMapById(map: MapSummary, newTitle: string): Promise<void> {
    const title = newTitle.trim();
    if (!title || title === map.title) return Promise.resolve();
    return this.lane.runAsked(async () => {
      // Puts the central topic's old text back where the rename does not happen after all (a full
      // disk), so that no later save carries the new name under the old id.
      let putBack: (() => Promise<void>) | null = null;
      let renamed = false;
      try {
        let id = map.id;
        const engine = this.engine;
        if (engine && this.state.openMap?.id === map.id && engine.renderer.root) {
          const oldText = String(engine.renderer.root.getData("text") ?? "");
          engine.execCommand("SET_NODE_TEXT", engine.renderer.root, title);
          putBack = async () => this.putRootTextBack(engine, id, title, oldText, map.title);
          await delay(60);
          // One write, not a save that keeps trying over an agent's writes: what it cannot get in
          // goes on being saved in the background, under the new id.
          await this.saveOnce();
          id = this.state.openMap?.id ?? id;
        } else {
          // Written over the file read only: another program's write since is read again and kept,
          // not left in a version beside the renamed map.
          for (let refused = 0; ; refused++) {
            const doc = (await this.deps.backend.loadMap(map.id)) as LoadedDoc;
            const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
            const root = mindMap.root as NodeRecord | undefined;
            const oldText = root?.data?.text;
            if (root?.data) root.data.text = title;
            const base = typeof doc.mtime === "number" ? doc.mtime : undefined;
            try {
              const written = await this.deps.backend.saveMap(map.id, title, mindMap, base);
              putBack = () => {
                if (root?.data) root.data.text = oldText;
                return this.writeBackUnrenamed(map.id, doc.title ?? map.title, mindMap, written);
              };
              break;
            } catch (e) {
              if (!isSaveRefused(e) || refused + 1 >= MAX_REFUSED_SAVES) throw e;
            }
          }
        }
        const newId = await this.deps.backend.renameMap(id, title);
        renamed = true;
        this.left.renamed(id, newId, title);
        if (this.state.openMap?.id === id) {
          if (newId !== id) this.set({ openMap: { id: newId, title } });
          await this.learnRenamedFile(newId);
        }
        if (newId === id) await this.refreshMapList();
        else await this.propagateRenamedIdNow(id, newId);
        this.deps.toast("이름을 '" + title + "'(으)로 바꿨습니다");
      } catch (e) {
        if (!renamed) await putBack?.();
        this.deps.toast("이름을 바꾸지 못했습니다: " + errorText(e), "error");
      }
    });
  }

  /**
   * The open map's rename did not happen: its central topic takes back its old text (and the map its
   * old title), unless it was changed again meanwhile. The autosave then writes that back.
   */
  private putRootTextBack(engine: MindMap, id: string, title: string, oldText: string, oldTitle: string) {
    const root = engine.renderer.root;
    if (this.engine !== engine || this.state.openMap?.id !== id || !root) return;
    if (root.getData("text") === title) engine.execCommand("SET_NODE_TEXT", root, oldText);
    if (this.state.openMap.title === title) this.set({ openMap: { id, title: oldTitle } });
  }

  /**
   * A map that is not open was given the new text in its central topic, but its rename failed: the
   * file gets its old title and text back, unless another program wrote it since.
   */
  private async writeBackUnrenamed(id: string, title: string, mindMap: unknown, written: unknown) {
    const base = typeof written === "number" ? written : undefined;
    await this.deps.backend.saveMap(id, title, mindMap, base).catch(() => undefined);
  }

  /**
   * A rename writes the open map's file anew: its new time is learnt, so that the next save does not
   * take the page's own write for another program's. A file holding anything but what the page last
   * wrote keeps the old time, and the next save takes it in.
   */
  private async learnRenamedFile(id: string): Promise<void> {
    const engine = this.engine;
    const doc = (await this.deps.backend.loadMap(id).catch(() => null)) as LoadedDoc | null;
    if (!doc || this.engine !== engine || this.state.openMap?.id !== id) return;
    if (typeof doc.mtime === "number" && this.outside.holdsFile(doc)) this.diskMtime = doc.mtime;
  }

  /** Tells the listener of every map whose id changed with its title; answers the way to stop. */
  onMapRenamed(listener: (oldId: string, newId: string) => void): () => void {
    this.renameListeners.add(listener);
    return () => this.renameListeners.delete(listener);
  }

  /** Rewrites every stored reference to a renamed map. */
  propagateRenamedId(oldId: string, newId: string): Promise<void> {
    return this.propagateRenamedIdNow(oldId, newId);
  }

  private async propagateRenamedIdNow(oldId: string, newId: string): Promise<void> {
    for (const l of [...this.renameListeners]) l(oldId, newId);
    const recent = this.state.recentIds.map((r) => (r === oldId ? newId : r));
    this.set({ recentIds: recent.filter((r, i) => recent.indexOf(r) === i) });
    const openId = this.state.openMap?.id ?? null;
    await this.deps.settings
      .update((s: Settings) => renameInSettings(s, oldId, newId, openId))
      .catch(() => undefined);
    await this.refreshMapListNow().catch(() => undefined);
  }

  /** Makes a copy titled with " 사본" appended, filed in the source map's folder. */
  duplicateMap(map: MapSummary): Promise<void> {
    return this.lane.runAsked(async () => {
      try {
        if (this.state.openMap?.id === map.id) {
          // The text box being typed in too: the copy holds what the user sees. One write: where
          // it does not get through, the copy is made of what is shown, and the save goes on.
          this.catchUpWithEngine(true);
          await this.saveOnce();
        }
        const doc = (await this.deps.backend.loadMap(map.id)) as LoadedDoc;
        // Where the file does not hold what the user sees (its save did not get through), the copy
        // is made of that.
        const shown = this.openMapShown(map.id) ?? this.left.shown(map.id, doc);
        const title = (shown?.title ?? doc.title ?? map.title) + " 사본";
        const mindMap = shown?.mindMap ?? (isObject(doc.mindMap) ? doc.mindMap : {});
        const root = mindMap.root as NodeRecord | undefined;
        if (root?.data) mindMap.root = { ...root, data: { ...root.data, text: title } };
        const newId = await this.deps.backend.createMap(title);
        try {
          await this.deps.backend.saveMap(newId, title, mindMap);
        } catch (e) {
          // As a failed import: the copy just made (its central topic only) goes to the trash
          // rather than staying in the list as if it were one.
          await this.deps.backend.deleteMap(newId).catch(() => undefined);
          await this.refreshMapListNow().catch(() => undefined);
          throw e;
        }
        const folders = this.deps.settings.snapshot.prefs;
        const folder =
          isObject(folders) && isObject(folders.mapFolders) ? folders.mapFolders[map.id] : undefined;
        if (folder !== undefined) {
          await this.deps.settings
            .update((s) => {
              const prefs = isObject(s.prefs) ? s.prefs : {};
              const mapFolders = isObject(prefs.mapFolders) ? prefs.mapFolders : {};
              s.prefs = { ...prefs, mapFolders: { ...mapFolders, [newId]: folder } };
            })
            .catch(() => undefined);
        }
        await this.refreshMapList();
        this.deps.toast("'" + title + "'을(를) 만들었습니다", "info", {
          label: "열기",
          run: () => void this.openMap(newId),
        });
      } catch (e) {
        this.deps.toast("사본을 만들지 못했습니다: " + errorText(e), "error");
      }
    });
  }

  /**
   * The open map `id` as the engine shows it, with the title a save would give it; null when its
   * file holds that (or it is not open).
   */
  private openMapShown(id: string): { title: string; mindMap: Record<string, unknown> } | null {
    const engine = this.engine;
    const open = this.state.openMap;
    if (!engine || open?.id !== id) return null;
    const mindMap = engine.getData(true) as unknown as Record<string, unknown>;
    mindMap.bmapTheme = this.currentChoice();
    const root = mindMap.root as NodeRecord | undefined;
    if (mapFingerprint(root, mindMap.layout, mindMap.bmapTheme) === this.savedFingerprintNow()) return null;
    return { title: titleFromRootText(root?.data?.text, open.title), mindMap };
  }

  // Links -------------------------------------------------------------------------------------------

  /** Follows a clicked node link: a map of this program, or an outside address of an allowed kind. */
  followMapLink(href: unknown): void {
    const target = linkTarget(href);
    if (!target) return;
    if (target.kind === "url") {
      void Promise.resolve()
        .then(() => this.deps.openUrl(target.url))
        .catch((e) => this.deps.toast(errorText(e), "error"));
      return;
    }
    if (target.kind === "map" && this.state.mapList.some((m) => m.id === target.id)) {
      void this.openMap(target.id);
      return;
    }
    this.deps.toast("연결된 맵을 찾을 수 없습니다 (지워졌거나 이름이 바뀜)", "error");
  }

  /** Shows the map's file in the file manager, else the documents folder. */
  async revealMapFile(map: MapSummary): Promise<void> {
    const files = this.deps.files;
    if (!files) return;
    try {
      await files.revealMap(map.id);
    } catch {
      await this.openDocumentsFolder();
    }
  }

  async openDocumentsFolder(): Promise<void> {
    try {
      await this.deps.files?.openDocsFolder();
    } catch (e) {
      this.deps.toast(errorText(e), "error");
    }
  }

  /** Puts the map's link on the clipboard; a node carrying it opens the map when clicked. */
  async copyMapLink(map: MapSummary): Promise<void> {
    try {
      await (this.deps.writeClipboard ?? ((t: string) => navigator.clipboard.writeText(t)))(mapLink(map.id));
      this.deps.toast("맵 링크를 복사했습니다 · 주제의 링크에 붙여 넣으면 누를 때 이 맵이 열려요");
    } catch (e) {
      this.deps.toast(errorText(e), "error");
    }
  }

  // Theme and layout --------------------------------------------------------------------------------

  /** Installs a theme choice's configuration and palette for a layout. */
  applyMapTheme(engine: MindMap, choice: MapThemeChoice, layout = engine.getLayout()): void {
    const theme = findMapTheme(choice.id);
    applyMapPalette(
      engine,
      buildThemeConfig(theme, choice.font, choice.line ?? "curve", layout),
      theme.palette,
    );
  }

  /**
   * Applies a map theme, font or line style. With `forId`, only when that map is still the open one
   * (a choice made for a map must not land on the next).
   */
  changeMapTheme(choice: MapThemeChoice, save = true, forId?: string): void {
    const engine = this.engine;
    if (!engine || (forId !== undefined && this.state.openMap?.id !== forId)) return;
    this.set({ themeChoice: { ...choice } });
    this.applyMapTheme(engine, choice);
    if (save) this.scheduleSave();
  }

  /** Fits the view once the next render has ended (after the whole map was replaced). */
  fitAfterNextRender(): void {
    this.fitPending = true;
  }

  /** Switches the layout, fitting the map once it is drawn. */
  applyLayoutChoice(layout: string): void {
    const engine = this.engine;
    if (!engine) return;
    this.fitPending = true;
    this.applyMapTheme(engine, this.state.themeChoice, layout);
    engine.setLayout(layout);
    this.set({ layout: engine.getLayout() });
    this.scheduleSave();
    const count = engine.renderer.root?.children?.length ?? 0;
    if ((layout === "organizationStructure" || layout === "catalogOrganization") && count > 8) {
      this.deps.toast(
        "1단계 가지가 " + count + "개라 옆으로 길어요 · 오른쪽 트리가 보기 편할 수 있어요",
        "info",
        { label: "오른쪽 트리로", run: () => this.applyLayoutChoice("logicalStructure") },
      );
    }
  }
}
