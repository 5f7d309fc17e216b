// The renderer owns the tree being edited: it runs the layout and drawing once per turn of the event
// loop, keeps the selection, finds and centres nodes, and carries the bodies of the core commands.
import type { Polygon } from "@svgdotjs/svg.js";
import { createLayout } from "../layouts";
import type { Base } from "../layouts/Base";
import type { Bounds } from "../layouts/lines";
import type { MindMapNode } from "../node/MindMapNode";
import type { StyleTarget } from "../theme/Style";
import type { Theme } from "../theme/defaultTheme";
import { CONSTANTS, EDIT_MARK, lineStyleProps } from "../utils/constants";
import type { NodeData, NodeRecord } from "../utils/types";
import { bfsWalk, generalizationList, walk } from "../utils/tree";
import { throttle } from "../utils/timing";
import type { MindMap } from "../facade/MindMap";
import { registerNodeCommands } from "../command/nodeCommands";
import { registerNodeDataCommands } from "../command/nodeDataCommands";
import { NodeClipboard } from "../clipboard/NodeClipboard";
import { carryMarks } from "./subtreeExtent";

type RenderCallback = () => void;

export class Renderer {
  mindMap: MindMap;
  renderTree: NodeRecord | null = null;
  root: MindMapNode | null = null;
  /**
   * Live nodes by uid: those of the latest render, and during a render those of the one before
   * that the layout has not reached yet. It is kept from render to render rather than rebuilt, so
   * that a re-layout of a large map makes no map of its own and finds what left by counting.
   */
  nodeCache = new Map<string, MindMapNode>();
  /** Number of the render under way (or the latest); nodes carry the number of the last that drew them. */
  renderPass = 0;
  /** Nodes of the render before that the current one has reached so far. */
  carriedCount = 0;
  private previousCount = 0;
  activeNodeList: MindMapNode[] = [];
  lastActiveNodeList: MindMapNode[] = [];
  isRendering = false;
  hasWaitRendering = false;
  reRender = false;
  /** With the option `fullRenderOnce`: the render the latest full re-render asked for has begun. */
  __bmapReRenderStarted = false;
  renderCallbackList: RenderCallback[] = [];
  renderSourceList: string[] = [];
  layout!: Base;
  /** The node text editor, attached by the editing part. */
  textEdit: {
    hideEditTextBox?(): void;
    getCurrentEditNode?(): MindMapNode | null;
    isShowTextEdit?(): boolean;
  } | null = null;
  /**
   * During a pass from the root that builds lines lazily (performance mode, or drawing what it left
   * out): the line placed last, null before the first. Lines are kept in the order a full drawing
   * makes them, so that overlapping lines blend alike. Undefined outside such a pass.
   */
  lineCursor: Element | null | undefined = undefined;
  /** During a pass from the root that draws only what is in view: the view with its margin, in map units. */
  passView: Bounds | null = null;
  /**
   * Ends with every layout and every drawing outside a pass from the root; what a pass learnt about
   * a subtree's extent holds only within the epoch it was learnt in.
   */
  drawEpoch = 0;
  /** Number of node measurements and layout passes so far (benchmarks and tests read them). */
  measureCount = 0;
  layoutCount = 0;
  private renderTimer: ReturnType<typeof setTimeout> | null = null;
  /** The tree was replaced and not drawn since. */
  private treeReplaced = false;
  /** The waiting drawing is to open a new node's text editor. */
  private editorAwaited = false;
  /** A drawing started for a key that asked for an awaited editor is under way. */
  private drawingForEditor = false;
  private activeEventTimer: ReturnType<typeof setTimeout> | null = null;
  private highlightBox: Polygon | null = null;
  private groupToNode = new WeakMap<Element, MindMapNode>();
  private performanceListener: (() => void) | null = null;
  /** The theme in force and the engine user's style resolver, as every node's style reads them. */
  readonly themeOf = (): Theme => this.mindMap.themeConfig;
  readonly resolveStyle = (node: StyleTarget, key: string, value: unknown): unknown => {
    const resolve = this.mindMap.opt.resolveNodeStyle;
    return resolve ? resolve(node as MindMapNode, key, value) : value;
  };
  /** Copy buffer and system clipboard; survives loading another map. */
  readonly clipboard: NodeClipboard;

  constructor(mindMap: MindMap) {
    this.mindMap = mindMap;
    this.renderTree = mindMap.opt.data as NodeRecord | null;
    this.clipboard = new NodeClipboard(this);
    this.setLayout();
    this.registerCommands();
    this.bindEvents();
  }

  copy(): void {
    this.clipboard.copy();
  }

  cut(): void {
    this.clipboard.cut();
  }

  paste(): Promise<void> {
    // Counted as engine work, so that waiting for a settled engine waits for the paste too.
    return this.mindMap.scheduler.track(this.clipboard.paste());
  }

  // Render cycle ------------------------------------------------------------------------------------

  setLayout(): void {
    this.layout?.beforeChange();
    let layout = createLayout(this.mindMap.opt.layout, this);
    // A name without a layout of its own is drawn as the logical structure; the name itself is kept,
    // so a map saved again keeps the layout its author chose.
    if (!layout) layout = createLayout(CONSTANTS.LAYOUT.LOGICAL_STRUCTURE, this)!;
    this.layout = layout;
  }

  setData(root: NodeRecord | null): void {
    this.renderTree = root;
    this.treeReplaced = true;
  }

  /**
   * After the tree was replaced, the live nodes still carry the old records until the next drawing:
   * a command given one of them now would change a record that is no longer in the map. Draws at
   * once when such a drawing is waiting.
   */
  renderReplacedTree(): void {
    if (this.treeReplaced) this.drawWaitingNow();
  }

  /** An insert marks that the waiting drawing opens its new node's text editor. */
  awaitEditor(): void {
    this.editorAwaited = true;
  }

  /**
   * Draws at once when the waiting drawing is to open a new node's text editor. A key that inserts
   * a node ends with this, so that the editor is open before the next key is handled: typed on a
   * busy page before the drawing's timer, that key would act on the node the user left, replacing
   * its text or adding a sibling to it.
   */
  drawAwaitedEditor(): void {
    if (!this.editorAwaited || !this.renderTimer || this.isRendering) return;
    // A drawing it asks for in turn (a summary's editor opens one drawing later) comes at once too.
    this.drawingForEditor = true;
    this.drawWaitingNow();
  }

  /** Draws the waiting drawing now instead of at its timer; nothing when none waits. */
  drawWaitingNow(): void {
    if (!this.renderTimer || this.isRendering) return;
    this.mindMap.scheduler.clearTimeout(this.renderTimer);
    this.renderTimer = null;
    this._render();
  }

  clearCache(): void {
    this.layout.lru.clear();
    this.dropNodeCache();
  }

  private dropNodeCache(): void {
    for (const node of this.nodeCache.values()) node.inNodeCache = false;
    this.nodeCache.clear();
  }

  /** A live node of the render before this one with that uid, not yet reached by this one. */
  previousNode(uid: string): MindMapNode | undefined {
    const node = this.nodeCache.get(uid);
    return node && node.renderPass !== this.renderPass ? node : undefined;
  }

  /** The layout reached a node: it belongs to this render now. */
  markRendered(node: MindMapNode): void {
    if (node.renderPass === this.renderPass) return;
    if (node.inNodeCache) {
      if (node.renderPass === this.renderPass - 1) this.carriedCount++;
    } else {
      // A node with a uid already held (a rebuilt node, or a uid given twice) takes its place.
      const held = this.nodeCache.get(node.uid);
      if (held) held.inNodeCache = false;
      this.nodeCache.set(node.uid, node);
      node.inNodeCache = true;
    }
    node.renderPass = this.renderPass;
  }

  /** A drawing is under way or waits for its timer: a "node_tree_render_end" is to come. */
  get drawingPending(): boolean {
    return this.isRendering || this.renderTimer !== null;
  }

  render(callback?: RenderCallback, source?: string): void {
    if (callback && !this.renderCallbackList.includes(callback)) this.renderCallbackList.push(callback);
    if (source && !this.renderSourceList.includes(source)) this.renderSourceList.push(source);
    this.mindMap.scheduler.clearTimeout(this.renderTimer);
    this.renderTimer = this.mindMap.scheduler.setTimeout(() => {
      this.renderTimer = null;
      this._render();
    }, 0);
  }

  private _render(): void {
    if (this.mindMap.opt.fullRenderOnce && !this.isRendering && this.reRender) {
      // Renders asked for while a full rebuild is under way stay ordinary ones.
      if (!this.__bmapReRenderStarted) this.__bmapReRenderStarted = true;
      else this.reRender = false;
    }
    if (this.renderSourceList.includes(CONSTANTS.CHANGE_THEME) && this.renderTree) {
      // Collapsed branches are measured again when they are next shown.
      walk(
        this.renderTree,
        null,
        (rec) => {
          if (rec.data.expand === false) {
            walk(
              rec,
              null,
              (d) => {
                if (d !== rec) d.data.needUpdate = true;
              },
              null,
            );
            return true;
          }
        },
        null,
      );
    }
    if (this.isRendering) {
      this.hasWaitRendering = true;
      return;
    }
    this.isRendering = true;
    this.treeReplaced = false;
    this.editorAwaited = false;
    this.renderPass++;
    const markedEpoch = this.drawEpoch;
    const layoutEpoch = ++this.drawEpoch;
    this.carriedCount = 0;
    this.previousCount = this.nodeCache.size;
    if (this.reRender) this.activeNodeList = [];
    if (!this.renderTree) {
      // Without a tree no node of the render before stays reachable for reuse.
      this.dropNodeCache();
      this.renderEnd();
      return;
    }
    this.mindMap.emit("node_tree_render_start");
    this.root = null;
    this.layoutCount++;
    this.layout.doLayout((root) => {
      try {
        // Marks on what the layout left as it was still hold, unless something was drawn meanwhile.
        if (this.drawEpoch === layoutEpoch) carryMarks(root, markedEpoch, layoutEpoch);
        this.drawLaidOut(root);
      } catch (error) {
        // A failed pass must not leave the renderer waiting forever.
        this.isRendering = false;
        this.hasWaitRendering = false;
        throw error;
      }
    });
    this.emitNodeActiveEvent();
  }

  private drawLaidOut(root: MindMapNode): void {
    {
      // Every node of the render before was reached again, the usual case: nothing left the map.
      if (this.carriedCount < this.previousCount) {
        for (const [uid, node] of this.nodeCache) {
          if (node.renderPass === this.renderPass) continue;
          this.nodeCache.delete(uid);
          node.inNodeCache = false;
          this.removeNodeFromActiveList(node);
          this.emitNodeActiveEvent();
          node.destroy();
        }
      }
      this.root = root;
      root.render(() => {
        this.isRendering = false;
        if (this.hasWaitRendering) {
          this.hasWaitRendering = false;
          this.render();
        } else this.renderEnd();
      });
    }
  }

  private renderEnd(): void {
    const callbacks = this.renderCallbackList;
    this.renderCallbackList = [];
    this.renderSourceList = [];
    this.isRendering = false;
    this.reRender = false;
    for (const cb of callbacks) cb();
    this.mindMap.emit("node_tree_render_end");
    if (this.drawingForEditor) {
      this.drawingForEditor = false;
      if (this.editorAwaited) queueMicrotask(() => this.drawAwaitedEditor());
    }
  }

  /** Performance mode: nodes that came into view are drawn after the view moved. */
  private updatePerformanceListener(): void {
    if (this.performanceListener) {
      this.mindMap.off("view_data_change", this.performanceListener);
      this.performanceListener = null;
    }
    if (!this.mindMap.opt.openPerformance) return;
    this.performanceListener = throttle(
      this.mindMap.scheduler,
      () => {
        if (!this.root) return;
        this.mindMap.emit("node_tree_render_start");
        this.root.render();
        this.mindMap.emit("node_tree_render_end");
      },
      Number(this.mindMap.opt.performanceConfig?.time) || 250,
    );
    this.mindMap.on("view_data_change", this.performanceListener);
  }

  /** Draws a node's subtree whether or not it lies in view. */
  forceLoadNode(node?: MindMapNode): void {
    const target = node ?? this.root;
    if (!target) return;
    this.mindMap.emit("node_tree_render_start");
    target.render(undefined, true);
    this.mindMap.emit("node_tree_render_end");
  }

  /** Puts a line in the line layer: after the line placed last during an ordered pass, else last. */
  placeLine(layer: Element, el: Element): void {
    const cursor = this.lineCursor;
    if (cursor === undefined) {
      if (!el.parentNode) layer.appendChild(el);
      return;
    }
    const want = cursor ? cursor.nextSibling : layer.firstChild;
    if (el !== want) layer.insertBefore(el, want);
    this.lineCursor = el;
  }

  // Pointer wiring --------------------------------------------------------------------------------

  bindNodeGroup(node: MindMapNode): void {
    if (node.group) this.groupToNode.set(node.group.node, node);
  }

  nodeFromEvent(e: Event): MindMapNode | null {
    const el = (e.target as Element | null)?.closest?.(".mm-node");
    return el ? (this.groupToNode.get(el) ?? null) : null;
  }

  private bindEvents(): void {
    const mm = this.mindMap;
    // One listener pair for all nodes: hovering shows expand buttons and summary spans.
    const layer = mm.nodeDraw?.node;
    layer?.addEventListener("mouseover", (e) => {
      const node = this.nodeFromEvent(e);
      if (node && !node.group?.node.contains(e.relatedTarget as Node | null)) node.onMouseEnter();
    });
    layer?.addEventListener("mouseout", (e) => {
      const node = this.nodeFromEvent(e);
      if (node && !node.group?.node.contains(e.relatedTarget as Node | null)) node.onMouseLeave();
    });
    const clearFromCanvas = (e: MouseEvent, isRight: boolean) => {
      if (!this.activeNodeList.length) return;
      const swap = !!mm.opt.useLeftKeySelectionRightKeyDrag;
      const pan = isRight === swap;
      if (pan) {
        mm.execCommand("CLEAR_ACTIVE_NODE");
        return;
      }
      const ev = mm.event;
      const dx = Math.abs(e.clientX - ev.mousedownPos.x);
      const dy = Math.abs(e.clientY - ev.mousedownPos.y);
      if (dx <= 5 && dy <= 5) mm.execCommand("CLEAR_ACTIVE_NODE");
    };
    mm.on("draw_click", (e: MouseEvent) => clearFromCanvas(e, false));
    // A right click is decided when its button comes up: on Linux the context-menu event comes at
    // the press, before any movement, so it cannot tell a click from a short rectangle drag.
    let rightPressOnCanvas = false;
    mm.on("svg_mousedown", (e: MouseEvent) => {
      rightPressOnCanvas = e.button === 2 && !e.ctrlKey && !(e.target as Element).closest?.(".mm-node");
    });
    mm.on("mouseup", (e: MouseEvent) => {
      if (e.button !== 2 || !rightPressOnCanvas) return;
      rightPressOnCanvas = false;
      clearFromCanvas(e, true);
    });
    mm.on("after_update_config", (opt: { openPerformance: boolean }, old: { openPerformance: boolean }) => {
      if (opt.openPerformance === old.openPerformance) return;
      this.updatePerformanceListener();
      // Leaving performance mode draws the nodes that were left out.
      if (!opt.openPerformance) this.forceLoadNode();
    });
    this.updatePerformanceListener();
  }

  // Selection ---------------------------------------------------------------------------------------

  findActiveNodeIndex(node: MindMapNode): number {
    return this.activeNodeList.findIndex((n) => n.uid === node.uid);
  }

  /** The layout's way in: a record marked selected joins the list without a command. */
  addToActiveListQuiet(node: MindMapNode): void {
    const i = this.findActiveNodeIndex(node);
    if (i === -1) this.activeNodeList.push(node);
    else this.activeNodeList[i] = node;
  }

  addNodeToActiveList(node: MindMapNode, silent = false): void {
    if (this.mindMap.opt.readonly || this.findActiveNodeIndex(node) !== -1) return;
    if (!silent) this.mindMap.emit("before_node_active", node, this.activeNodeList);
    this.mindMap.execCommand("SET_NODE_ACTIVE", node, true);
    this.activeNodeList.push(node);
  }

  removeNodeFromActiveList(node: MindMapNode): void {
    const i = this.findActiveNodeIndex(node);
    if (i === -1) return;
    this.mindMap.execCommand("SET_NODE_ACTIVE", node, false);
    this.activeNodeList.splice(i, 1);
  }

  activeMultiNode(nodes: MindMapNode[] = []): void {
    for (const n of nodes) {
      this.addNodeToActiveList(n);
      this.emitNodeActiveEvent(n);
    }
  }

  cancelActiveMultiNode(nodes: MindMapNode[] = []): void {
    for (const n of nodes) {
      this.removeNodeFromActiveList(n);
      this.emitNodeActiveEvent(null);
    }
  }

  clearActiveNodeList(): void {
    for (const n of [...this.activeNodeList]) this.mindMap.execCommand("SET_NODE_ACTIVE", n, false);
    this.activeNodeList = [];
  }

  /** Clears the selection and selects this node alone. */
  selectOnly(node: MindMapNode): void {
    if (this.mindMap.opt.readonly) return;
    this.mindMap.emit("before_node_active", node, this.activeNodeList);
    this.clearActiveNodeList();
    this.addNodeToActiveList(node, true);
    this.emitNodeActiveEvent(node);
  }

  emitNodeActiveEvent(node: MindMapNode | null = null, list: MindMapNode[] = [...this.activeNodeList]): void {
    const last = this.lastActiveNodeList;
    const same = last.length === list.length && last.every((n) => list.some((m) => m.uid === n.uid));
    if (same) return;
    this.lastActiveNodeList = [...list];
    this.mindMap.scheduler.clearTimeout(this.activeEventTimer);
    this.activeEventTimer = this.mindMap.scheduler.setTimeout(() => {
      this.activeEventTimer = null;
      this.mindMap.emit("node_active", node, [...list]);
    }, 0);
  }

  findNodeByUid(uid: string): MindMapNode | null {
    if (!this.root) return null;
    // Outside a render the cache holds exactly the nodes of the drawn tree; summaries are not in it.
    const cached = this.isRendering ? undefined : this.nodeCache.get(uid);
    if (cached && cached.renderPass === this.renderPass) return cached;
    let found: MindMapNode | null = null;
    const visit = (n: MindMapNode): boolean => {
      if (n.uid === uid) return !!(found = n);
      for (const g of n.generalizationList)
        if (g.generalizationNode.uid === uid) return !!(found = g.generalizationNode);
      return n.children.some(visit);
    };
    visit(this.root);
    return found;
  }

  // Centring, going to a node, highlight -----------------------------------------------------------------

  moveNodeToCenter(node: MindMapNode, resetScale = this.mindMap.opt.resetScaleOnMoveNodeToCenter): void {
    const view = this.mindMap.view;
    const s = resetScale ? 1 : view.scale;
    const cx = (node.left + node.width / 2) * s;
    const cy = (node.top + node.height / 2) * s;
    view.translateXTo(this.mindMap.width / 2 - cx);
    view.translateYTo(this.mindMap.height / 2 - cy);
    if (resetScale) view.setScale(1);
  }

  setRootNodeCenter(): void {
    if (this.root) this.moveNodeToCenter(this.root);
  }

  expandToNodeUid(uid: string, callback: () => void): void {
    if (!this.renderTree) {
      callback();
      return;
    }
    let changed = false;
    const path: NodeRecord[] = [];
    let target: NodeRecord | null = null;
    let isSummary = false;
    const parents = new Map<NodeRecord, NodeRecord | null>();
    bfsWalk(this.renderTree, (rec, parent) => {
      parents.set(rec, parent);
      if (rec.data.uid === uid) {
        target = rec;
        return "stop";
      }
      if (generalizationList(rec.data).some((g) => g.uid === uid)) {
        target = rec;
        isSummary = true;
        return "stop";
      }
    });
    if (!target) {
      callback();
      return;
    }
    for (let p = parents.get(target) ?? null; p; p = parents.get(p) ?? null) path.push(p);
    const expand = (d: NodeData) => {
      if (d.expand === false) {
        d.expand = true;
        changed = true;
      }
    };
    for (const p of path) expand(p.data);
    if (isSummary) walk(target as NodeRecord, null, (r) => void expand(r.data), null);
    if (changed) this.render(callback);
    else callback();
  }

  highlightNode(node: MindMapNode, range?: number[], style?: { stroke?: string; fill?: string }): void {
    if (this.isRendering || !this.mindMap.otherDraw) return;
    let box = {
      left: node.left,
      top: node.top,
      right: node.left + node.width,
      bottom: node.top + node.height,
    };
    if (range && node.children.length) {
      const list = node.children.slice(range[0], range[1] + 1);
      if (list.length) {
        box = {
          left: Math.min(...list.map((n) => n.left)),
          top: Math.min(...list.map((n) => n.top)),
          right: Math.max(...list.map((n) => n.left + n.width)),
          bottom: Math.max(...list.map((n) => n.top + n.height)),
        };
      }
    }
    if (!this.highlightBox) this.highlightBox = this.mindMap.otherDraw.polygon().addClass(EDIT_MARK);
    this.highlightBox
      .plot([
        [box.left, box.top],
        [box.right, box.top],
        [box.right, box.bottom],
        [box.left, box.bottom],
      ])
      .attr({ stroke: style?.stroke ?? "rgb(94, 200, 248)", fill: style?.fill ?? "transparent" });
    if (!this.highlightBox.parent()) this.mindMap.otherDraw.add(this.highlightBox);
  }

  closeHighlightNode(): void {
    this.highlightBox?.remove();
  }

  // Commands ----------------------------------------------------------------------------------------

  /** Writes keys and redraws the node alone; the whole map only when its size changed. */
  setNodeDataRender(node: MindMapNode, data: NodeData): void {
    this.mindMap.execCommand("SET_NODE_DATA", node, data);
    const keys = Object.keys(data);
    if (keys.length && keys.every((k) => lineStyleProps.includes(k))) {
      this.mindMap.emit("node_tree_render_end");
      return;
    }
    const changed = node.reRender();
    if (changed) this.mindMap.render();
    else this.mindMap.emit("node_tree_render_end");
  }

  private registerCommands(): void {
    const cmd = this.mindMap.command;
    cmd.add("SET_NODE_ACTIVE", (node: MindMapNode, active: boolean) => {
      node.nodeData.data.isActive = active;
      node.updateActiveLook();
    });
    cmd.add("CLEAR_ACTIVE_NODE", () => {
      if (!this.activeNodeList.length) return;
      this.clearActiveNodeList();
      this.emitNodeActiveEvent(null, []);
    });
    cmd.add("SET_NODE_DATA", (node: MindMapNode, data: NodeData) => {
      Object.assign(node.nodeData.data, data);
    });
    cmd.add(
      "SET_NODE_TEXT",
      (node: MindMapNode, text: string, richText?: boolean, resetRichText?: boolean) => {
        const data: NodeData = { text, richText: richText ?? node.nodeData.data.richText };
        if (resetRichText !== undefined) data.resetRichText = resetRichText;
        this.setNodeDataRender(node, data);
      },
    );
    cmd.add("SET_NODE_EXPAND", (node: MindMapNode, expand: boolean) => {
      this.mindMap.execCommand("SET_NODE_DATA", node, { expand });
      this.mindMap.render();
    });
    const backForward =
      (dir: "back" | "forward") =>
      (step = 1) => {
        if (this.mindMap.opt.readonly) return;
        // An open text editor commits first, as a step of its own: closed after the tree is put
        // back, it would write into a topic no longer there and cut off the steps to redo.
        this.textEdit?.hideEditTextBox?.();
        this.mindMap.execCommand("CLEAR_ACTIVE_NODE");
        const data = dir === "back" ? this.mindMap.command.back(step) : this.mindMap.command.forward(step);
        if (data) {
          this.setData(data);
          this.mindMap.render();
        }
        this.mindMap.emit("data_change", data ?? undefined);
      };
    cmd.add("BACK", backForward("back"));
    cmd.add("FORWARD", backForward("forward"));
    cmd.add("GO_TARGET_NODE", (nodeOrUid: MindMapNode | string, callback?: (n: MindMapNode) => void) => {
      const uid = typeof nodeOrUid === "string" ? nodeOrUid : nodeOrUid?.uid;
      if (!uid) return;
      this.expandToNodeUid(uid, () => {
        const node = this.findNodeByUid(uid);
        if (!node) return;
        this.selectOnly(node);
        this.moveNodeToCenter(node);
        callback?.(node);
      });
    });
    registerNodeCommands(this);
    registerNodeDataCommands(this);
  }
}
