// The engine facade: created on a container element, it builds the engine's parts, loads and gives
// out the map data, runs commands by name, keeps the undo history and carries the engine's events.
import { SVG, type G, type Svg } from "@svgdotjs/svg.js";
import EventEmitter from "eventemitter3";
import { Command } from "../command/Command";
import { registerEngineShortcuts } from "../keyboard/engineShortcuts";
import { KeyCommand } from "../keyboard/KeyCommand";
import { bindNodePointer } from "../node/nodePointer";
import { TextEdit } from "../text/TextEdit";
import { Renderer } from "../render/Renderer";
import type { Theme } from "../theme/defaultTheme";
import { addShape, removeShape, type ExtensionShape } from "../theme/shape";
import { buildTheme, defineTheme, removeTheme } from "../theme/themeRegistry";
import { BatchExecution } from "../utils/BatchExecution";
import { CONSTANTS, ERROR_TYPES, nodeDataNoStylePropList, themeNoResizeKeys } from "../utils/constants";
import type { EngineContext } from "../utils/engineTypes";
import { CanvasMeasurer, type Measurer } from "../utils/measurer";
import { isSafeImageUrl } from "../utils/safeUrl";
import { createUidForAppointNodes, MAX_TREE_DEPTH, TreeTooDeepError, treeDepth, walk } from "../utils/tree";
import type { FullData, RootRecord, ViewData } from "../utils/types";
import type { MindMapNode } from "../node/MindMapNode";
import { getThemeDiff, simpleDeepClone } from "../utils/values";
import { Event } from "../view/Event";
import { View } from "../view/View";
import { Scheduler } from "../utils/Scheduler";
import type { CommandName, EngineCommands } from "./commands";
import type { EngineEvents, EventListener, EventName } from "./events";
import { buildOptions, updateOptions, type MindMapOptions } from "./options";
import { cssContent } from "./style";
import { takeSnapshot, type SnapshotOptions, type SvgSnapshot } from "../export/snapshot";

export const ERROR_NO_EL = "缺少容器元素el";
export const ERROR_ZERO_SIZE = "容器元素el的宽高不能为0";

interface PluginInstance {
  beforePluginDestroy?(): void;
  beforePluginRemove?(): void;
  /**
   * Puts back into a copy of the tree what the plugin changes in the live tree only for a while (a
   * presentation's expansion): a copy is of the map, whatever it shows.
   */
  intoMapCopy?(copy: RootRecord): void;
}

export interface PluginClass {
  instanceName: string;
  preload?: boolean;
  new (opts: { mindMap: MindMap; pluginOpt?: unknown }): PluginInstance;
}

/** Loading a tree: a deep copy, the root expanded, every node and summary given a uid.
 *  A tree deeper than a map file can hold is refused whole (see `treeDepth`). */
export function prepareData(data: unknown): RootRecord | null {
  if (!data || (typeof data === "object" && Object.keys(data as object).length === 0)) return null;
  if (treeDepth(data) > MAX_TREE_DEPTH) throw new TreeTooDeepError();
  const copy = simpleDeepClone(data) as RootRecord | null;
  if (!copy || typeof copy !== "object" || !copy.data) return null;
  return prepareRecords(copy);
}

/** What loading does to a tree's own records, with no copy: a tree so prepared loads as it is. */
export function prepareRecords(root: RootRecord): RootRecord {
  if (!root.data.expand) root.data.expand = true;
  createUidForAppointNodes([root], false, undefined, true);
  return root;
}

let addedNoStyleKeys: string[] = [];

export class MindMap implements EngineContext {
  static pluginList: Array<{ cls: PluginClass; opt: unknown }> = [];
  static instanceCount = 0;

  opt: MindMapOptions;
  el: HTMLElement;
  elRect!: DOMRect;
  width = 0;
  height = 0;
  svg: Svg;
  draw: G;
  lineDraw: G;
  associativeLineDraw: G;
  nodeDraw: G;
  otherDraw: G;
  themeConfig!: Theme;
  measurer: Measurer;
  emitter = new EventEmitter();
  /** Every deferred engine task runs through it; `whenSettled` waits for all of them. */
  scheduler = new Scheduler();
  event: Event;
  keyCommand: KeyCommand;
  command: Command;
  renderer: Renderer;
  view: View;
  batchExecution: BatchExecution;
  editNodeClassList: string[] = [];
  demonstrating = false;
  /** Plug-in instances live under their instance names (`select`, `drag`, ...); cast on use. */
  [plugin: string]: unknown;
  textEdit: TextEdit;
  private unbindNodePointer: () => void;
  private cssEl: HTMLStyleElement;
  private cssTextMap = new Map<string, string>();
  private elOldBackground: Partial<CSSStyleDeclaration> | null = null;
  private fontsPending: Promise<unknown> | null = null;
  private appliedBackground = "";
  private destroyed = false;
  private onFontsDone = () => this.remeasureAll();

  constructor(options: Partial<MindMapOptions> = {}) {
    MindMap.instanceCount++;
    this.opt = buildOptions(options);
    this.opt.data = prepareData(this.opt.data);
    if (!this.opt.el) throw new Error(ERROR_NO_EL);
    this.el = this.opt.el;
    this.getElRectInfo();
    this.measurer = this.opt.measurer ?? new CanvasMeasurer();
    this.svg = SVG().addTo(this.el).size(this.width, this.height);
    this.draw = this.svg.group();
    this.lineDraw = this.draw.group();
    this.associativeLineDraw = this.draw.group();
    this.nodeDraw = this.draw.group();
    this.otherDraw = this.draw.group();
    // Relation lines sit above the nodes unless asked otherwise.
    if (this.opt.associativeLineIsAlwaysAboveNode) this.associativeLineDraw.insertAfter(this.nodeDraw);
    this.initTheme();
    this.event = new Event(this);
    this.keyCommand = new KeyCommand(this);
    this.command = new Command(this);
    this.renderer = new Renderer(this);
    this.textEdit = new TextEdit(this.renderer);
    this.renderer.textEdit = this.textEdit;
    this.unbindNodePointer = bindNodePointer(this);
    this.view = new View(this);
    registerEngineShortcuts(this);
    this.batchExecution = new BatchExecution();
    for (const { cls, opt } of MindMap.pluginList) this.initPlugin(cls, opt);
    this.cssEl = document.createElement("style");
    this.updateCss();
    document.head.appendChild(this.cssEl);
    this.watchFonts();
    if (this.opt.renderOnInit) this.render(this.opt.fit ? () => this.view.fit() : undefined);
    if (this.opt.addHistoryOnInit && this.opt.data) this.command.addPutHistory();
  }

  // Events ------------------------------------------------------------------------------------------

  on<K extends EventName>(event: K, fn: EventListener<K>, ctx?: unknown): void {
    this.emitter.on(event, fn as (...args: unknown[]) => void, ctx);
  }

  off<K extends EventName>(event: K, fn?: EventListener<K>): void {
    this.emitter.off(event, fn as ((...args: unknown[]) => void) | undefined);
  }

  emit<K extends EventName>(event: K, ...args: EngineEvents[K]): void {
    this.emitter.emit(event, ...args);
  }

  listenerCount(event: EventName): number {
    return this.emitter.listenerCount(event);
  }

  // Settling ----------------------------------------------------------------------------------------

  /** True when no render, selection event, undo snapshot or other engine timer is waiting. */
  isSettled(): boolean {
    return this.scheduler.isSettled();
  }

  /** Resolves once every pending engine timer, and any it starts in turn, has run. */
  whenSettled(): Promise<void> {
    return this.scheduler.whenSettled();
  }

  // Container and theme -------------------------------------------------------------------------------

  /**
   * What a resized container must keep in sight: the node being edited, else the first selected
   * node when any of it was inside the container of the given size (one the user has moved wholly
   * out of view is left there).
   */
  private nodeToKeepInView(width: number, height: number): MindMapNode | null {
    if (this.demonstrating) return null;
    if (this.textEdit.isShowTextEdit()) return this.textEdit.getCurrentEditNode();
    const node = this.renderer.activeNodeList[0];
    if (!node) return null;
    const b = node.getRect();
    return b.right > 0 && b.bottom > 0 && b.left < width && b.top < height ? node : null;
  }

  private getElRectInfo(): void {
    this.elRect = this.el.getBoundingClientRect();
    this.width = this.elRect.width;
    this.height = this.elRect.height;
    if (this.width <= 0 || this.height <= 0) throw new Error(ERROR_ZERO_SIZE);
  }

  private initTheme(): void {
    this.themeConfig = buildTheme(this.opt.theme, this.opt.themeConfig);
  }

  private setContainerBackground(): void {
    const t = this.themeConfig;
    const s = this.el.style;
    if (!this.elOldBackground) {
      this.elOldBackground = {
        backgroundColor: s.backgroundColor,
        backgroundImage: s.backgroundImage,
        backgroundRepeat: s.backgroundRepeat,
        backgroundPosition: s.backgroundPosition,
        backgroundSize: s.backgroundSize,
      };
    }
    const image =
      t.backgroundImage && t.backgroundImage !== "none" && isSafeImageUrl(t.backgroundImage)
        ? String(t.backgroundImage)
        : "";
    const key = JSON.stringify([
      t.backgroundColor,
      image,
      t.backgroundRepeat,
      t.backgroundPosition,
      t.backgroundSize,
    ]);
    // Written only when changed: touching the container's style restyles the whole drawing.
    if (key === this.appliedBackground) return;
    this.appliedBackground = key;
    s.backgroundColor = String(t.backgroundColor);
    // Theme settings travel with map files: only pictures the map itself carries are shown.
    if (image) {
      s.backgroundImage = `url(${JSON.stringify(image)})`;
      s.backgroundRepeat = String(t.backgroundRepeat);
      s.backgroundPosition = String(t.backgroundPosition);
      s.backgroundSize = String(t.backgroundSize);
    } else s.backgroundImage = "none";
  }

  /** Measures again once the page's fonts have loaded, and again whenever more fonts finish. */
  private watchFonts(): void {
    const fonts = typeof document !== "undefined" ? document.fonts : undefined;
    if (!fonts) return;
    if (fonts.status === "loading") {
      this.fontsPending = this.scheduler.track(
        fonts.ready.then(() => {
          this.fontsPending = null;
        }),
      );
    }
    fonts.addEventListener?.("loadingdone", this.onFontsDone);
  }

  /**
   * Every live node, drawn or inside a collapsed branch, is measured again when it is next laid out.
   * Unlike a theme change this writes nothing into the map's data, so the document stays as it was.
   */
  private remeasureAll(): void {
    if (this.destroyed) return;
    this.measurer.reset?.();
    const tree = this.renderer.renderTree;
    if (tree) {
      walk(
        tree,
        null,
        (rec) => {
          const node = rec._node as MindMapNode | undefined;
          if (!node) return;
          node.dataShadow = null;
          for (const g of node.generalizationList) g.generalizationNode.dataShadow = null;
        },
        null,
      );
    }
    this.render();
  }

  // Rendering ---------------------------------------------------------------------------------------

  render(callback?: () => void, source?: string): void {
    this.initTheme();
    this.setContainerBackground();
    if (this.fontsPending) {
      // Measuring before the fonts arrive would size every node for a fallback font.
      void this.fontsPending.then(() => this.renderer.render(callback, source));
    } else this.renderer.render(callback, source);
  }

  reRender(callback?: () => void, source?: string): void {
    this.renderer.__bmapReRenderStarted = false;
    this.renderer.reRender = true;
    this.renderer.clearCache();
    for (const layer of [this.lineDraw, this.associativeLineDraw, this.nodeDraw, this.otherDraw])
      layer.clear();
    // The nodes just cleared away must not be reached until the rebuild: a redraw of them before it
    // (the view moved in performance mode) would put them back, and nothing would remove them again.
    this.renderer.root = null;
    this.render(callback, source);
  }

  resize(): void {
    const oldW = this.width;
    const oldH = this.height;
    const keep = this.nodeToKeepInView(oldW, oldH)?.uid;
    this.getElRectInfo();
    this.svg.size(this.width, this.height);
    if ((oldW !== this.width || oldH !== this.height) && !this.demonstrating) {
      // The layout places the root anew for the new size, so the view is moved once that is done.
      this.render(() => {
        const node = keep ? this.renderer.findNodeByUid(keep) : null;
        // Whole means with its selection frame and fold button, which are drawn past its box.
        const drawnPast = (this.opt.expandBtnSize + this.opt.hoverRectPadding) * this.view.scale;
        if (node) this.view.bringIntoView(node, drawnPast);
      });
    }
    this.emit("resize");
  }

  // Data --------------------------------------------------------------------------------------------

  setData(data: unknown): void {
    const root = prepareData(data);
    this.emit("before_set_data", root);
    this.opt.data = root;
    this.execCommand("CLEAR_ACTIVE_NODE");
    this.command.clearHistory();
    this.command.addPutHistory();
    this.renderer.setData(root);
    this.reRender();
    this.emit("set_data", root);
  }

  updateData(data: unknown): void {
    const root = prepareData(data);
    this.emit("before_update_data", root);
    this.renderer.setData(root);
    this.render();
    this.command.addPutHistory();
    this.emit("update_data", root);
  }

  setFullData(data: Partial<FullData> | null | undefined): void {
    if (!data) return;
    if (data.root) this.setData(data.root);
    if (data.layout) this.setLayout(data.layout);
    if (data.theme) {
      if (data.theme.template) this.setTheme(data.theme.template);
      if (data.theme.config) this.setThemeConfig(data.theme.config);
    }
    if (data.view) this.view.setViewData(data.view as ViewData);
  }

  getData(withConfig?: false): RootRecord | undefined;
  getData(withConfig: true): FullData;
  getData(withConfig = false): RootRecord | FullData | undefined {
    // The snapshot copy is already a deep copy of its own: it is not copied a second time.
    const root = this.asMapCopy(this.command.getCopyData());
    return withConfig ? this.withConfig(root) : root;
  }

  /** `getData(true)` copied in parts, with `pause` between them (see `Command.getCopyDataInParts`). */
  async getDataInParts(pause: () => Promise<void>, budgetMs?: number): Promise<FullData> {
    return this.withConfig(this.asMapCopy(await this.command.getCopyDataInParts(pause, budgetMs)));
  }

  private asMapCopy(root: RootRecord | undefined): RootRecord | undefined {
    if (root)
      for (const { cls } of MindMap.pluginList)
        (this[cls.instanceName] as PluginInstance | undefined)?.intoMapCopy?.(root);
    return root;
  }

  private withConfig(root: RootRecord | undefined): FullData {
    const full = simpleDeepClone({
      layout: this.getLayout(),
      root: null,
      theme: { template: this.getTheme(), config: this.getCustomThemeConfig() },
      view: this.view.getTransformData(),
    }) as FullData;
    if (full) full.root = root ?? null;
    return full;
  }

  // Options, theme, layout, mode -------------------------------------------------------------------

  getTheme(): string {
    return this.opt.theme;
  }

  setTheme(name: string, notRender = false): void {
    this.execCommand("CLEAR_ACTIVE_NODE");
    this.opt.theme = name;
    if (!notRender) this.render(undefined, CONSTANTS.CHANGE_THEME);
    this.emit("view_theme_change", name);
  }

  getThemeConfig(key?: string): unknown {
    return key ? this.themeConfig[key] : this.themeConfig;
  }

  getCustomThemeConfig(): Record<string, unknown> {
    return this.opt.themeConfig;
  }

  setThemeConfig(config: Record<string, unknown>, notRender = false): void {
    const next = buildTheme(this.opt.theme, config);
    const changed = Object.keys(getThemeDiff(this.themeConfig, next));
    this.opt.themeConfig = config;
    if (notRender) return;
    const needMeasure = changed.some((k) => !themeNoResizeKeys.includes(k));
    this.render(undefined, needMeasure ? CONSTANTS.CHANGE_THEME : "");
  }

  getConfig(key?: string): unknown {
    return key ? this.opt[key] : this.opt;
  }

  updateConfig(changes: Partial<MindMapOptions> = {}): void {
    this.emit("before_update_config", this.opt);
    const old = this.opt;
    const measurer = this.opt.measurer;
    this.opt = updateOptions(old, changes);
    this.opt.measurer = changes.measurer ?? measurer;
    this.emit("after_update_config", this.opt, old);
  }

  getLayout(): string {
    return this.opt.layout;
  }

  setLayout(layout: string, notRender = false): void {
    const name = typeof layout === "string" && layout ? layout : CONSTANTS.LAYOUT.LOGICAL_STRUCTURE;
    this.opt.layout = name;
    this.view.reset();
    this.renderer.setLayout();
    if (!notRender) this.render(undefined, CONSTANTS.CHANGE_LAYOUT);
    this.emit("layout_change", name);
  }

  setMode(mode: string): void {
    if (mode !== CONSTANTS.MODE.READONLY && mode !== CONSTANTS.MODE.EDIT) return;
    const readonly = mode === CONSTANTS.MODE.READONLY;
    if (readonly) {
      this.renderer.textEdit?.hideEditTextBox?.();
      this.command.originAddHistory();
      this.execCommand("CLEAR_ACTIVE_NODE");
      this.opt.readonly = true;
    } else {
      this.opt.readonly = false;
      if (!this.command.history.length) this.command.originAddHistory();
    }
    this.emit("mode_change", mode);
  }

  execCommand<K extends CommandName>(name: K, ...args: EngineCommands[K]): void {
    // A command right after the tree was replaced acts on the new tree's nodes, not the old ones.
    if (!this.fontsPending) this.renderer.renderReplacedTree();
    this.command.exec(name, ...args);
  }

  /** Runs an export kind; a failing export is reported as "export_error" and answers nothing. */
  async export(kind: string, ...args: unknown[]): Promise<unknown> {
    const doExport = this["doExport"] as { export?: (...a: unknown[]) => Promise<unknown> } | undefined;
    if (!doExport?.export) {
      this.opt.errorHandler(ERROR_TYPES.EXPORT_ERROR, new Error("export plug-in missing"));
      return undefined;
    }
    try {
      return await doExport.export(kind, ...args);
    } catch (error) {
      this.opt.errorHandler(ERROR_TYPES.EXPORT_ERROR, error);
      return undefined;
    }
  }

  /** The drawing at zoom 1 as a free-standing SVG copy; the live view stays as it is. */
  getSvgData(opts: SnapshotOptions = {}): SvgSnapshot {
    return takeSnapshot(this, this.cssEl.textContent ?? "", opts);
  }

  toPos(clientX: number, clientY: number): { x: number; y: number } {
    const r = this.el.getBoundingClientRect();
    return { x: clientX - r.left, y: clientY - r.top };
  }

  // Style sheet, edit classes, shapes ---------------------------------------------------------------------

  private updateCss(): void {
    this.cssEl.textContent = cssContent + [...this.cssTextMap.values()].join("\n");
  }

  appendCss(key: string, text: string): void {
    this.cssTextMap.set(key, text);
    this.updateCss();
  }

  removeAppendCss(key: string): void {
    this.cssTextMap.delete(key);
    this.updateCss();
  }

  addEditNodeClass(name: string): void {
    if (!this.editNodeClassList.includes(name)) this.editNodeClassList.push(name);
  }

  deleteEditNodeClass(name: string): void {
    this.editNodeClassList = this.editNodeClassList.filter((c) => c !== name);
  }

  addShape(shape: ExtensionShape): void {
    addShape(shape);
  }

  removeShape(name: string): void {
    removeShape(name);
  }

  // Plug-ins ----------------------------------------------------------------------------------------

  private initPlugin(cls: PluginClass, opt: unknown): void {
    if (this[cls.instanceName]) return;
    this[cls.instanceName] = new cls({ mindMap: this, pluginOpt: opt });
  }

  addPlugin(cls: PluginClass, opt?: unknown): void {
    if (!MindMap.pluginList.some((p) => p.cls === cls)) MindMap.pluginList.push({ cls, opt });
    this.initPlugin(cls, opt);
  }

  removePlugin(cls: PluginClass): void {
    MindMap.pluginList = MindMap.pluginList.filter((p) => p.cls !== cls);
    const inst = this[cls.instanceName] as PluginInstance | undefined;
    if (inst) {
      inst.beforePluginRemove?.();
      delete this[cls.instanceName];
    }
  }

  static usePlugin(cls: PluginClass, opt: unknown = {}): typeof MindMap {
    if (!MindMap.pluginList.some((p) => p.cls === cls)) MindMap.pluginList.push({ cls, opt });
    return MindMap;
  }

  static hasPlugin(cls: PluginClass): number {
    return MindMap.pluginList.findIndex((p) => p.cls === cls);
  }

  static defineTheme(name: string, config: object = {}): Error | undefined {
    return defineTheme(name, config);
  }

  static removeTheme(name: string): void {
    removeTheme(name);
  }

  static extendNodeDataNoStylePropList(keys: string[] = []): void {
    for (const k of keys) {
      if (!nodeDataNoStylePropList.includes(k)) {
        nodeDataNoStylePropList.push(k);
        addedNoStyleKeys.push(k);
      }
    }
  }

  static resetNodeDataNoStylePropList(): void {
    for (const k of addedNoStyleKeys) {
      const i = nodeDataNoStylePropList.indexOf(k);
      if (i >= 0) nodeDataNoStylePropList.splice(i, 1);
    }
    addedNoStyleKeys = [];
  }

  destroy(): void {
    this.emit("beforeDestroy");
    this.destroyed = true;
    this.textEdit.destroy();
    for (const { cls } of MindMap.pluginList) {
      const inst = this[cls.instanceName] as PluginInstance | undefined;
      inst?.beforePluginDestroy?.();
      delete this[cls.instanceName];
    }
    document.fonts?.removeEventListener?.("loadingdone", this.onFontsDone);
    this.event.destroy();
    this.keyCommand.destroy();
    this.unbindNodePointer();
    this.emitter.removeAllListeners();
    // Note tooltips live outside the container (page body by default): one left open would stay.
    for (const node of this.renderer.nodeCache.values()) {
      node.noteTooltip?.remove();
      for (const g of node.generalizationList) g.generalizationNode.noteTooltip?.remove();
    }
    this.svg.remove();
    if (this.elOldBackground) Object.assign(this.el.style, this.elOldBackground);
    this.el.replaceChildren();
    this.cssEl.remove();
    MindMap.instanceCount--;
  }
}
