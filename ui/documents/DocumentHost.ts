// The document host: the only writer of the open map and its file. It opens a map into the engine,
// saves it 500 ms after the last change, lets a default id follow the title, takes in outside changes
// as one undoable step, and creates, duplicates, renames, deletes and closes maps.
//
// Every operation that touches a map file runs on one lane, one after another, so a save is never in
// flight while another map is opened or while the same map is deleted or renamed (a late save would
// otherwise write the map back under its old id).
import type { MapSummary } from "../bridge";
import type { ToastAction, ToastKind } from "../app/ui/toast";
import type { Settings, SettingsStore } from "../app/settings/settings";
import { isObject } from "../app/settings/settings";
import { applyMapPalette } from "../editor/createMindMapEngine";
import {
  findMapTheme,
  readThemeChoice,
  defaultThemeChoice,
  type MapThemeChoice,
} from "../editor/themes/mapThemes";
import { buildThemeConfig } from "../editor/themes/themeConfig";
import { MAX_TREE_DEPTH, TreeTooDeepError, treeDepth } from "../editor/engine";
import type { MindMap, MindMapNode, NodeRecord } from "../editor/engine";
import { flushOpenOutline } from "../editor/outline/outlineSession";
import { showOpenedMap } from "./openingView";
import { markMapDrawn } from "./paintMarks";
import { endPresentation } from "../editor/presentation";
import {
  Lane,
  PERFORMANCE_NODE_COUNT,
  countNodes,
  isDefaultMapId,
  linkTarget,
  mapFingerprint,
  mapLink,
  renameInSettings,
  titleFromRootText,
  withRecent,
} from "./rules";

export const AUTOSAVE_MS = 500;
export const LOADING_SETTLE_MS = 150;

export type SaveState = "saved" | "saving" | "error";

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

interface LoadedDoc {
  id?: string;
  title?: string;
  mindMap?: Record<string, unknown>;
}

/** The back-end commands the host uses. */
export interface HostBackend {
  listMaps(): Promise<MapSummary[]>;
  loadMap(id: string): Promise<Record<string, unknown>>;
  saveMap(id: string, title: string, mindMap: unknown): Promise<unknown>;
  createMap(title: string, markdown?: string | null, layout?: string | null): Promise<string>;
  renameMap(id: string, title: string): Promise<string>;
  deleteMap(id: string): Promise<unknown>;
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

export class DocumentHost {
  private engine: MindMap | null = null;
  private state: HostState;
  private listeners = new Set<() => void>();
  private renameListeners = new Set<(oldId: string, newId: string) => void>();
  private readonly lane = new Lane();
  private saveTimer: ReturnType<typeof setTimeout> | null = null;
  private loadingTimer: ReturnType<typeof setTimeout> | null = null;
  private savedFingerprint = "";
  private loading = false;
  private fitPending = false;
  private editNewRoot: string | null = null;
  private editNewRootRunning = false;
  private deferredReload: string | null = null;
  private openTicket = 0;
  private waitingOpen: string | null = null;
  private detachEngine: (() => void) | null = null;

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
    this.state = { ...this.state, ...patch };
    if (patch.recentIds) {
      try {
        this.deps.storage?.setItem(RECENT_KEY, JSON.stringify(patch.recentIds));
      } catch {
        // Local storage may be full or refused; the list still works for this session.
      }
    }
    for (const l of [...this.listeners]) l();
  }

  /** True when nothing is waiting: no autosave armed, no map operation running, no load settling. */
  get idle(): boolean {
    return (
      !this.saveTimer &&
      !this.lane.busy &&
      !this.loading &&
      !this.editNewRootRunning &&
      !this.deferredReload &&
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
    const onHideEdit = () => this.onTextEditHidden();
    engine.on("data_change", onData);
    engine.on("node_active", onActive);
    engine.on("scale", onScale);
    engine.on("node_tree_render_end", onRenderEnd);
    engine.on("hide_text_edit", onHideEdit);
    const detach = () => {
      engine.off("data_change", onData);
      engine.off("node_active", onActive);
      engine.off("scale", onScale);
      engine.off("node_tree_render_end", onRenderEnd);
      engine.off("hide_text_edit", onHideEdit);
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
    this.scheduleSave();
    const count = countNodes(data ?? (this.engine?.getData() as NodeRecord | undefined));
    if (count > PERFORMANCE_NODE_COUNT && this.engine && !this.engine.getConfig("openPerformance"))
      this.engine.updateConfig({ openPerformance: true });
    this.set({ nodeCount: count, revision: this.state.revision + 1 });
  }

  private onNodeActive(list: MindMapNode[] = []): void {
    const text = list.length === 1 ? titleFromRootText(list[0].nodeData?.data?.text, "") : "";
    this.set({ selectionCount: list.length, selectionText: text, revision: this.state.revision + 1 });
  }

  private onRenderEnd(): void {
    const engine = this.engine;
    if (!engine) return;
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
      this.selectOnly(root);
      await e.textEdit.show({ node: root });
    } finally {
      this.editNewRootRunning = false;
    }
  }

  private onTextEditHidden(): void {
    const id = this.deferredReload;
    if (!id) return;
    setTimeout(() => {
      if (this.deferredReload !== id) return;
      this.deferredReload = null;
      void this.reloadChangedMap(id);
    }, 50);
  }

  // Saving ------------------------------------------------------------------------------------------

  private clearSaveTimer(): void {
    if (this.saveTimer) clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  /**
   * The engine records an edit up to 100 ms after it happened; an operation that must not lose that
   * edit waits for it, so the autosave is armed before the operation looks at it. With `commitText`,
   * text still in a node's editor is taken into the node first.
   */
  private async catchUpWithEngine(commitText = false): Promise<void> {
    const engine = this.engine;
    if (!engine) return;
    // A presentation ends and the outline's pending edit is written while this map is still open.
    endPresentation(engine);
    flushOpenOutline();
    if (commitText && engine.textEdit.isShowTextEdit()) engine.textEdit.hideEditTextBox();
    if (!engine.command.hasPendingHistory) return;
    await new Promise<void>((resolve) => {
      const done = () => {
        engine.off("data_change", done);
        clearTimeout(limit);
        resolve();
      };
      const limit = setTimeout(done, 1000);
      // Registered after the host's own handler, so the autosave is armed when this runs.
      engine.on("data_change", done);
      if (!engine.command.hasPendingHistory) done();
    });
  }

  /** (Re)arms the autosave: each change restarts the 500 ms wait. */
  scheduleSave(): void {
    if (this.loading || !this.state.openMap) return;
    this.clearSaveTimer();
    this.set({ saveState: "saving" });
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      void this.saveCurrentMap();
    }, AUTOSAVE_MS);
  }

  /** Saves now when the content changed; also the retry of a failed save. */
  saveCurrentMap(): Promise<void> {
    return this.lane.run(() => this.saveNow());
  }

  /** Starts a waiting save (if any) and resolves once every save so far is done. */
  async flush(): Promise<void> {
    await this.catchUpWithEngine(true);
    if (this.saveTimer) await this.saveCurrentMap();
    await this.lane.idle();
  }

  /** Before the page unloads: a waiting save starts at once. */
  startWaitingSave(): void {
    if (this.saveTimer) void this.saveCurrentMap();
  }

  private currentChoice(): MapThemeChoice {
    return { ...this.state.themeChoice };
  }

  private async saveNow(): Promise<void> {
    const engine = this.engine;
    const open = this.state.openMap;
    if (!engine || !open) return;
    this.clearSaveTimer();
    const mindMap = engine.getData(true) as unknown as Record<string, unknown>;
    mindMap.bmapTheme = this.currentChoice();
    const root = mindMap.root as NodeRecord | null;
    const title = titleFromRootText(root?.data?.text, open.title);
    const fingerprint = mapFingerprint(mindMap.root, mindMap.layout, mindMap.bmapTheme);
    if (fingerprint === this.savedFingerprint) {
      this.set({ saveState: "saved" });
      return;
    }
    this.set({ saveState: "saving" });
    try {
      await this.deps.backend.saveMap(open.id, title, mindMap);
    } catch (e) {
      this.set({ saveState: "error" });
      this.deps.toast("저장하지 못했습니다: " + errorText(e), "error", {
        label: "다시 시도",
        run: () => void this.saveCurrentMap(),
      });
      return;
    }
    this.savedFingerprint = fingerprint;
    const stillOpen = this.state.openMap?.id === open.id;
    // A change made while the save was on its way has armed the next one.
    this.set({ saveState: this.saveTimer ? "saving" : "saved" });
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
        if (this.state.openMap?.id === open.id) this.set({ openMap: { id: newId, title } });
        await this.propagateRenamedIdNow(open.id, newId);
        return;
      }
    }
    const nodeCount = countNodes(root);
    this.set({
      mapList: this.state.mapList.map((m) =>
        m.id === open.id ? { ...m, title, updatedAt: Date.now(), nodeCount } : m,
      ),
    });
  }

  // Opening and closing -----------------------------------------------------------------------------

  /** Loads and shows a map. When several are asked for in a row, only the last one is opened. */
  openMap(id: string): Promise<void> {
    const ticket = ++this.openTicket;
    if (!this.engine) {
      this.waitingOpen = id;
      return Promise.resolve();
    }
    return this.lane.run(async () => {
      if (ticket !== this.openTicket) return;
      await this.openNow(id, ticket);
    });
  }

  private async openNow(id: string, ticket: number): Promise<void> {
    if (!this.engine) return;
    await this.catchUpWithEngine();
    if (this.state.openMap && this.saveTimer) await this.saveNow();
    let doc: LoadedDoc;
    try {
      doc = (await this.deps.backend.loadMap(id)) as LoadedDoc;
    } catch (e) {
      this.loading = false;
      this.deps.toast(errorText(e), "error");
      void this.refreshMapList();
      return;
    }
    const engine = this.engine;
    if (!engine || ticket !== this.openTicket) return;
    this.loading = true;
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
      this.loading = false;
      this.deps.toast(new TreeTooDeepError().message, "error");
      return;
    }
    const nodeCount = countNodes(root);
    const performance = nodeCount > PERFORMANCE_NODE_COUNT;
    if (performance !== !!engine.getConfig("openPerformance"))
      engine.updateConfig({ openPerformance: performance });
    const choice = readThemeChoice(mindMap.bmapTheme);
    const layout = typeof mindMap.layout === "string" && mindMap.layout ? mindMap.layout : "mindMap";
    this.applyMapTheme(engine, choice, layout);
    engine.setLayout(layout, true);
    engine.view.reset();
    this.fitPending = true;
    engine.setData(root);
    const title = doc.title ?? id;
    this.set({
      openMap: { id, title },
      openSerial: this.state.openSerial + 1,
      themeChoice: choice,
      layout: engine.getLayout(),
      recentIds: withRecent(this.state.recentIds, id),
      nodeCount,
      saveState: "saved",
      selectionCount: 0,
      selectionText: "",
    });
    void this.deps.settings
      .update((s) => {
        s.lastMap = id;
      })
      .catch(() => undefined);
    this.settleLoading();
  }

  /** After the loaded map has been put in, the engine's own follow-up changes are not edits. */
  private settleLoading(): void {
    if (this.loadingTimer) clearTimeout(this.loadingTimer);
    this.loadingTimer = setTimeout(() => {
      this.loadingTimer = null;
      this.loading = false;
      const engine = this.engine;
      if (!engine) return;
      const data = engine.getData(true);
      this.savedFingerprint = mapFingerprint(data.root, data.layout, this.currentChoice());
    }, LOADING_SETTLE_MS);
  }

  /** Saves a waiting change, then closes the map; the engine keeps its content behind the welcome screen. */
  closeCurrentMap(): Promise<void> {
    this.openTicket++;
    return this.lane.run(async () => {
      if (!this.state.openMap) return;
      await this.catchUpWithEngine();
      if (this.saveTimer) await this.saveNow();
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
    return this.lane.run(async () => {
      if (this.state.openMap) {
        await this.catchUpWithEngine(true);
        if (this.saveTimer) await this.saveNow();
        this.clearSaveTimer();
        this.set({ openMap: null, saveState: "saved", openSerial: this.state.openSerial + 1 });
      }
      await apply();
      await this.refreshMapListNow().catch((e) => this.deps.toast(errorText(e), "error"));
    });
  }

  /**
   * Deletes a map (into the trash). A change of that map still waiting for its autosave is dropped
   * with it, and a save already on its way finishes first, so no save brings the file back.
   */
  deleteMap(id: string): Promise<void> {
    return this.lane.run(async () => {
      const isOpen = this.state.openMap?.id === id;
      const armed = isOpen && !!this.saveTimer;
      if (isOpen) this.clearSaveTimer();
      try {
        await this.deps.backend.deleteMap(id);
      } catch (e) {
        if (armed) this.scheduleSave();
        throw e;
      }
      if (this.state.openMap?.id === id) {
        this.openTicket++;
        this.clearSaveTimer();
        this.set({ openMap: null, saveState: "saved", openSerial: this.state.openSerial + 1 });
      }
      await this.refreshMapListNow();
    });
  }

  /** Waits for every map operation so far, then runs `job` alone (a change of the documents folder). */
  whileIdle<T>(job: () => Promise<T>): Promise<T> {
    return this.lane.run(async () => {
      await this.catchUpWithEngine();
      if (this.saveTimer) await this.saveNow();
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

  /** Takes in a change another process wrote to the open map, as one undoable step. */
  reloadChangedMap(id: string): Promise<void> {
    if (!this.engine || this.state.openMap?.id !== id) return Promise.resolve();
    if (this.engine.textEdit.isShowTextEdit()) {
      this.deferredReload = id;
      return Promise.resolve();
    }
    return this.lane.run(async () => {
      const engine = this.engine;
      if (!engine || this.state.openMap?.id !== id) return;
      let doc: LoadedDoc;
      try {
        doc = (await this.deps.backend.loadMap(id)) as LoadedDoc;
      } catch {
        this.loading = false;
        return;
      }
      if (this.state.openMap?.id !== id || this.engine !== engine) return;
      const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
      const root = mindMap.root as NodeRecord | undefined;
      if (!root) return;
      if (treeDepth(root) > MAX_TREE_DEPTH) {
        this.deps.toast(new TreeTooDeepError().message, "error");
        return;
      }
      // A presentation ends first: it would otherwise put its expansion back over the new tree.
      endPresentation(engine);
      // The local change that was waiting is not saved; it stays reachable through undo.
      this.clearSaveTimer();
      this.loading = true;
      const layout = typeof mindMap.layout === "string" && mindMap.layout ? mindMap.layout : null;
      if (layout && layout !== engine.getLayout()) {
        engine.setLayout(layout, true);
        this.set({ layout: engine.getLayout() });
      }
      engine.updateData(root);
      this.set({ nodeCount: countNodes(root), saveState: "saved" });
      this.settleLoading();
      this.deps.toast("외부(Claude)에서 바뀐 내용을 반영했습니다 · Ctrl+Z 로 되돌리기");
    });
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

  /** Creates a map and opens it; answers the new id, or nothing after showing the failure. */
  async createNewMap(
    title = "중심 주제",
    markdown?: string | null,
    layout?: string | null,
    themeId?: string | null,
  ): Promise<string | undefined> {
    try {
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
      const id = await this.deps.backend.createMap(title, markdown ?? null, layout ?? null);
      await this.refreshMapList();
      if (!markdown) this.editNewRoot = id;
      await this.openMap(id);
      if (themeId && themeId !== this.state.themeChoice.id) {
        const chosen = themeId;
        setTimeout(() => this.changeMapTheme({ ...this.state.themeChoice, id: chosen }, true, id), 200);
      }
      return id;
    } catch (e) {
      this.deps.toast(errorText(e), "error");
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
    const id = await this.lane.run(async () => {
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
    return this.lane.run(async () => {
      try {
        let id = map.id;
        const engine = this.engine;
        if (engine && this.state.openMap?.id === map.id && engine.renderer.root) {
          engine.execCommand("SET_NODE_TEXT", engine.renderer.root, title);
          await delay(60);
          await this.saveNow();
          id = this.state.openMap?.id ?? id;
        } else {
          const doc = (await this.deps.backend.loadMap(map.id)) as LoadedDoc;
          const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
          const root = mindMap.root as NodeRecord | undefined;
          if (root?.data) root.data.text = title;
          await this.deps.backend.saveMap(map.id, title, mindMap);
        }
        const newId = await this.deps.backend.renameMap(id, title);
        if (newId === id) await this.refreshMapList();
        else {
          if (this.state.openMap?.id === id) this.set({ openMap: { id: newId, title } });
          await this.propagateRenamedIdNow(id, newId);
        }
        this.deps.toast("이름을 '" + title + "'(으)로 바꿨습니다");
      } catch (e) {
        this.deps.toast("이름을 바꾸지 못했습니다: " + errorText(e), "error");
      }
    });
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
    return this.lane.run(async () => {
      try {
        if (this.state.openMap?.id === map.id) {
          await this.catchUpWithEngine();
          await this.saveNow();
        }
        const doc = (await this.deps.backend.loadMap(map.id)) as LoadedDoc;
        const title = (doc.title ?? map.title) + " 사본";
        const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
        const root = mindMap.root as NodeRecord | undefined;
        if (root?.data) root.data.text = title;
        const newId = await this.deps.backend.createMap(title);
        await this.deps.backend.saveMap(newId, title, mindMap);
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
