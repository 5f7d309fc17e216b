// A live node: one drawn topic of the map with its measured size, its layout position, its group in
// the node layer, the lines to its children, its expand button and its summaries.
import { G, SVG, type Path, type Rect } from "@svgdotjs/svg.js";

const SVG_NS = "http://www.w3.org/2000/svg";
import { Style, type StyleTarget } from "../theme/Style";
import { EDIT_MARK, shapeList } from "../utils/constants";
import { isExtensionShape } from "../theme/shape";
import type { EngineContext } from "../utils/engineTypes";
import type { NodeData, NodeRecord } from "../utils/types";
import type { RainbowLines } from "../rainbowLines/RainbowLines";
import { measureNodeContent, type NodeContent } from "./content";
import { drawHoverRect, drawNodeContent } from "./draw";
import { addCustomContentToNode, makeExtraPieces } from "./customContent";
import { createUid, dropSummariesPastChildren, generalizationList } from "../utils/tree";
import { drawPlusCircle } from "./icons";
import { parseSvgText } from "../utils/svgText";
import type { Renderer } from "../render/Renderer";
import { shadowOf, type DataShadow, dataChanged } from "./dataShadow";
import { pathBounds, type Bounds } from "../layouts/lines";
import { SubtreeExtent } from "../render/subtreeExtent";

/** The shared empty list of leaves' line fields; frozen, so that a write to it fails loudly. */
const NONE: readonly never[] = Object.freeze([]);

interface LineState {
  drawn: Array<string | undefined>;
  styles: Array<
    { width: number; color: string; dasharray: string; markerAttr: string; markerRef: string } | undefined
  >;
  /** The box of each line as plotted from `boundsD`: left, top, right, bottom (NaN: unknown). */
  boundsD: string[];
  bounds: Float64Array;
}

export interface GeneralizationItem {
  range: number[] | null;
  generalizationLine: Path | null;
  generalizationNode: MindMapNode;
  lineD: string;
}

export interface NodeOptions {
  data: NodeRecord;
  mindMap: EngineContext;
  renderer: Renderer;
  uid?: string;
  isRoot?: boolean;
  layerIndex?: number;
  parent?: MindMapNode | null;
  isGeneralization?: boolean;
  generalizationBelongNode?: MindMapNode | null;
}

/** Makes data keys the layouts rely on well-formed. */
export function normalizeRecord(record: NodeRecord): NodeRecord {
  // Written only when not yet well-formed: every layout pass comes through here for every node.
  const data = record.data;
  if (data.expand !== true) data.expand = data.expand !== false;
  if (data.isActive !== false && data.isActive !== true) data.isActive = false;
  if (!Array.isArray(record.children)) record.children = [];
  return record;
}

export class MindMapNode implements StyleTarget {
  nodeData: NodeRecord;
  /** The data as last measured (see the layouts' reuse rule). */
  dataShadow: DataShadow | null = null;
  uid: string;
  mindMap: EngineContext;
  renderer: Renderer;
  style: Style;
  isRoot: boolean;
  isGeneralization: boolean;
  generalizationBelongNode: MindMapNode | null;
  layerIndex: number;
  width = 0;
  height = 0;
  private _left = 0;
  private _top = 0;
  customLeft: number | undefined;
  customTop: number | undefined;
  isDrag = false;
  parent: MindMapNode | null;
  children: MindMapNode[] = [];
  dir = "";
  sortIndex = 0;
  // Area sums the layouts keep per node.
  childrenAreaHeight = 0;
  childrenAreaHeight2 = 0;
  leftChildrenAreaHeight = 0;
  rightChildrenAreaHeight = 0;
  leftChildrenAreaHeight2 = 0;
  rightChildrenAreaHeight2 = 0;
  content: NodeContent | null = null;
  group: G | null = null;
  /** The built line to each child; a hole where performance mode left a line out. */
  lines: Array<SVGPathElement | undefined> = NONE as never[];
  /** Line path texts the layout plotted, one per drawn child (layouts assign a new list). */
  linePaths: string[] = NONE as never[];
  /** The line from the parent to this node as last plotted, and what it was plotted from. */
  lineD = "";
  /** The box of `lineD`'s points, as the layout plotted them (NaN: unknown). */
  lineBounds: Bounds | null = null;
  lineGeom: number[] = NONE as never[];
  lineKey = "";
  lineRadius = 0;
  lineUseLine = false;
  lineFromRoot = false;
  generalizationList: GeneralizationItem[] = [];
  _generalizationNodeWidth = 0;
  _generalizationNodeHeight = 0;
  expandBtnPos = { x: 0, y: 0 };
  expandBtnPlaceholderRect = { x: 0, y: 0, width: 0, height: 0 };
  needLayout = false;
  /** The number of the last render whose layout reached this node (see the renderer's cache). */
  renderPass = 0;
  /** Whether the renderer's node cache holds this node under its uid. */
  inNodeCache = false;
  needRedrawPlaceholder = false;
  isMouseover = false;
  isHide = false;
  /** The note's tooltip box, made on first hover and removed with the node's drawing. */
  noteTooltip: HTMLElement | null = null;
  private _expandBtn: G | null = null;
  private _lastExpandBtnType: boolean | null = null;
  private _quickCreateBtn: G | null = null;
  private _placeholder: Rect | null = null;
  private _gradient: ReturnType<G["gradient"]> | null = null;
  private _drawnTransform = false;
  private _drawnLeft = 0;
  private _drawnTop = 0;
  /** What was last written to each line; only parents have one (most nodes of a map are leaves). */
  private _lineState: LineState | null = null;
  private _hoverRect: SVGRectElement | null = null;
  /** Performance mode: this subtree's extent and drawn state as the last pass from the root left them. */
  readonly extent = new SubtreeExtent();

  constructor(o: NodeOptions) {
    // Summary entries are stored as they are: they carry no expansion of their own.
    this.nodeData = o.isGeneralization ? o.data : normalizeRecord(o.data);
    this.mindMap = o.mindMap;
    this.renderer = o.renderer;
    this.uid = o.uid ?? (o.data.data.uid as string) ?? createUid();
    this.isRoot = !!o.isRoot;
    this.isGeneralization = !!o.isGeneralization;
    this.generalizationBelongNode = o.generalizationBelongNode ?? null;
    this.layerIndex = o.layerIndex ?? 0;
    this.parent = o.parent ?? null;
    // The theme reader and the resolver are the engine's, shared by all its nodes.
    this.style = new Style(this, o.renderer.themeOf, o.renderer.resolveStyle);
    this.customLeft = o.data.data.customLeft as number | undefined;
    this.customTop = o.data.data.customTop as number | undefined;
  }

  get left(): number {
    return this.customLeft || this._left;
  }
  set left(v: number) {
    this._left = v;
  }
  get top(): number {
    return this.customTop || this._top;
  }
  set top(v: number) {
    this._top = v;
  }

  hasCustomPosition(): boolean {
    return this.customLeft !== undefined && this.customTop !== undefined;
  }

  getData(): NodeData;
  getData(key: string): unknown;
  getData(key?: string): unknown {
    return key ? this.nodeData.data[key] : this.nodeData.data;
  }

  getStyle(key: string, isTopLevel = false): any {
    return this.style.merge(key, isTopLevel);
  }

  getShape(): string {
    if (this.mindMap.themeConfig.nodeUseLineStyle) return "rectangle";
    const s = String(this.getStyle("shape"));
    return (shapeList as readonly string[]).includes(s) || isExtensionShape(s) ? s : "rectangle";
  }

  /** Takes a record for reuse: position and tree links reset, data normalised. */
  reset(): void {
    // The list is refilled by the layout; keeping it spares a new array per node per pass.
    this.children.length = 0;
    this.parent = null;
    this.isRoot = false;
    this.layerIndex = 0;
    this._left = 0;
    this._top = 0;
  }

  /** Measures every piece; answers whether the size changed. */
  getSize(): boolean {
    const data = this.nodeData.data;
    this.customLeft = data.customLeft as number | undefined;
    this.customTop = data.customTop as number | undefined;
    const opt = this.mindMap.opt;
    const theme = this.mindMap.themeConfig;
    const root = this.renderer.renderTree;
    this.content = measureNodeContent(
      data,
      this.style,
      this.getShape(),
      opt,
      theme,
      this.mindMap.measurer,
      root?.data.imgMap as Record<string, string> | undefined,
      makeExtraPieces(this),
    );
    this.renderer.measureCount++;
    // What was measured: a later pass compares the data against it, drawn or not.
    this.dataShadow = shadowOf(data);
    const changed = this.width !== this.content.width || this.height !== this.content.height;
    this.width = this.content.width;
    this.height = this.content.height;
    return changed;
  }

  /** Clears the group and draws shape and pieces at the measured size. */
  layout(): void {
    if (!this.group) return;
    if (!this.content) this.getSize();
    this.group.clear();
    this.noteTooltip?.remove();
    this.noteTooltip = null;
    this._expandBtn = null;
    this._lastExpandBtnType = null;
    this._quickCreateBtn = null;
    this._placeholder = null;
    this._gradient = null;
    this._hoverRect = null;
    drawNodeContent(this, this.group, this.content!, () => this.gradient());
    addCustomContentToNode(this, this.group);
    if (this.nodeData.data.isActive || this.isMouseover) this.ensureHoverRect();
    this.needLayout = false;
    this.needRedrawPlaceholder = true;
    this.mindMap.emit("node_layout_end", this);
  }

  private gradient() {
    if (!this._gradient && this.group) {
      const start = this.getStyle("startColor");
      const end = this.getStyle("endColor");
      const [x1, y1] = (this.getStyle("startDir") as number[]) ?? [0, 0];
      const [x2, y2] = (this.getStyle("endDir") as number[]) ?? [1, 0];
      this._gradient = this.group
        .gradient("linear", (add) => {
          add.stop(0, start);
          add.stop(1, end);
        })
        .from(x1, y1)
        .to(x2, y2);
    }
    return this._gradient;
  }

  /** Measure, lay out and update; answers whether the size changed. */
  reRender(): boolean {
    const changed = this.getSize();
    this.layout();
    this.update();
    return changed;
  }

  isInView(padding: number): boolean {
    const { scale, x, y } = this.mindMap.view;
    const l = this.left * scale + x;
    const t = this.top * scale + y;
    const w = this.width * scale;
    const h = this.height * scale;
    return (
      l + w > -padding &&
      t + h > -padding &&
      l < this.mindMap.width + padding &&
      t < this.mindMap.height + padding
    );
  }

  /** Draws this node and, unless collapsed, its subtree. */
  render(callback?: () => void, forceRender = false): void {
    const opt = this.mindMap.opt;
    if (this.isRoot && (opt.openPerformance || forceRender)) {
      const renderer = this.renderer;
      renderer.lineCursor = null;
      // Subtrees are stepped over only in a pass that draws what is in view, not in a forced one.
      renderer.passView =
        opt.openPerformance && !forceRender
          ? this.viewBounds(Number(opt.performanceConfig?.padding) || 0)
          : null;
      try {
        this.drawSubtree(forceRender);
      } finally {
        renderer.lineCursor = undefined;
        renderer.passView = null;
      }
    } else this.drawSubtree(forceRender);
    callback?.();
    if (this.nodeData.inserting) {
      delete this.nodeData.inserting;
      this.renderer.selectOnly(this);
      this.mindMap.emit("node_dblclick", this, null, true);
    }
  }

  private drawSubtree(forceRender: boolean): void {
    const opt = this.mindMap.opt;
    const renderer = this.renderer;
    // Drawing outside a pass from the root may draw into a subtree a pass would step over.
    if (renderer.lineCursor === undefined) renderer.drawEpoch++;
    this.renderLine(false, forceRender);
    const nodeDraw = this.mindMap.nodeDraw;
    const visible =
      forceRender ||
      !opt.openPerformance ||
      this.isRoot ||
      this.isInView(Number(opt.performanceConfig?.padding) || 0);
    if (visible && nodeDraw) {
      if (this.group) {
        // The plain DOM check: svg.js would wrap the parent element on every node of every render.
        if (!this.group.node.parentNode) nodeDraw.node.appendChild(this.group.node);
        if (this.needLayout) this.layout();
        this.updateExpandBtnPlaceholderRect();
        this.update();
      } else {
        // Built while detached: attributes set on a connected element cost far more.
        this.group = new G();
        this.group.node.setAttribute("class", "mm-node");
        this.renderer.bindNodeGroup(this);
        this.layout();
        this.update();
        nodeDraw.node.appendChild(this.group.node);
      }
    } else if (!visible && this.group && opt.performanceConfig?.removeNodeWhenOutCanvas) {
      this.removeSelf();
    }
    const view = renderer.passView;
    if (!view) {
      if (this.children.length && this.nodeData.data.expand !== false) {
        for (const child of this.children) child.render(undefined, forceRender);
      }
      this.extent.epoch = -1;
      return;
    }
    const extent = this.extent;
    const epoch = renderer.drawEpoch;
    extent.reset(this.left, this.top, this.width, this.height);
    let quiet = !this.group;
    if (this.children.length && this.nodeData.data.expand !== false) {
      for (const child of this.children) {
        if (!child.extent.skippable(view, epoch)) child.render(undefined, forceRender);
        extent.addExtent(child.extent);
        quiet &&= child.extent.quiet && child.extent.epoch === epoch;
      }
    }
    // The lines to the children: the pass has just measured each one against the view.
    const state = this._lineState;
    if (state) {
      const b = state.bounds;
      const count = Math.min(this.lines.length, this.children.length, b.length / 4);
      for (let i = 0; i < count; i++) extent.add(b[i * 4], b[i * 4 + 1], b[i * 4 + 2], b[i * 4 + 3]);
      if (quiet) for (const line of this.lines) if (line) quiet = false;
    }
    extent.quiet = quiet;
    extent.epoch = epoch;
  }

  /** Frame, expand button, quick add-child button, summaries, snapshot, position. */
  update(): void {
    if (!this.group) return;
    const data = this.nodeData.data;
    const el = this.group.node;
    if (data.isActive) {
      el.classList.add("active");
      this.ensureHoverRect();
    } else if (el.classList.contains("active")) el.classList.remove("active");
    this.updateExpandBtn();
    this.updateQuickCreateBtn();
    this.renderGeneralization();
    // The data snapshot is the one taken when the node was last measured (see getSize).
    const left = this.left;
    const top = this.top;
    if (left !== this._drawnLeft || top !== this._drawnTop || !this._drawnTransform) {
      el.setAttribute("transform", `translate(${left},${top})`);
      this._drawnLeft = left;
      this._drawnTop = top;
      this._drawnTransform = true;
    }
  }

  /** Thousands of frames that are never shown are not worth drawing up front. */
  ensureHoverRect(): void {
    if (this.group && !this._hoverRect) this._hoverRect = drawHoverRect(this, this.group.node);
  }

  /** Selects this node alone, unless it is selected already. */
  active(): void {
    if (this.mindMap.opt.readonly || this.renderer.findActiveNodeIndex(this) !== -1) return;
    this.renderer.selectOnly(this);
  }

  /** Takes this node out of the selection and announces what remains. */
  deactive(): void {
    this.renderer.removeNodeFromActiveList(this);
    this.renderer.emitNodeActiveEvent();
  }

  updateActiveLook(): void {
    if (!this.group) return;
    if (this.nodeData.data.isActive) this.ensureHoverRect();
    this.group.node.classList.toggle("active", !!this.nodeData.data.isActive);
    this.updateExpandBtn();
    this.updateQuickCreateBtn();
  }

  // Expand button -------------------------------------------------------------------------------

  private updateExpandBtn(): void {
    const opt = this.mindMap.opt;
    if (opt.notShowExpandBtn || this.isGeneralization || this.isRoot) return;
    const hasChildren = (this.nodeData.children?.length ?? 0) > 0;
    if (!hasChildren) {
      this.removeExpandBtn();
      this.removePlaceholder();
      return;
    }
    const expanded = this.nodeData.data.expand !== false;
    const show = opt.alwaysShowExpandBtn || !expanded || !!this.nodeData.data.isActive || this.isMouseover;
    if (show) this.showExpandBtn();
    else this.removeExpandBtn();
    if (!opt.alwaysShowExpandBtn) this.updateExpandBtnPlaceholderRect();
  }

  showExpandBtn(): void {
    if (!this.group) return;
    const opt = this.mindMap.opt;
    const s = opt.expandBtnSize;
    const expanded = this.nodeData.data.expand !== false;
    if (!this._expandBtn) {
      this._expandBtn = this.group.group().addClass("mm-expand-btn").css({ cursor: "pointer" });
      const btnEl = this._expandBtn.node;
      btnEl.addEventListener("mousedown", (e) => e.stopPropagation());
      btnEl.addEventListener("mouseup", (e) => e.stopPropagation());
      btnEl.addEventListener("dblclick", (e) => e.stopPropagation());
      btnEl.addEventListener("click", (e) => {
        e.stopPropagation();
        this.mindMap.execCommand("SET_NODE_EXPAND", this, !(this.nodeData.data.expand !== false));
        this.mindMap.emit("expand_btn_click", this);
      });
      this._lastExpandBtnType = null;
    }
    if (this._lastExpandBtnType !== expanded) {
      const btn = this._expandBtn;
      btn.clear();
      const st = opt.expandBtnStyle;
      // The faces are drawn straight into the button; its translation lifts them by half a size.
      const disc = btn.circle(s).fill(st.fill);
      if (expanded) {
        if (!this.drawExpandBtnFace(btn, opt.expandBtnIcon?.close, s, st.color))
          drawPlusCircle(btn, s, st.color, true);
      } else if (opt.isShowExpandNum) {
        disc.stroke({ color: st.strokeColor, width: 1 });
        let count = 0;
        const countAll = (r: NodeRecord) => {
          for (const c of r.children ?? []) {
            count++;
            countAll(c);
          }
        };
        countAll(this.nodeData);
        let label: unknown = count;
        if (opt.expandBtnNumHandler) {
          const v = opt.expandBtnNumHandler(count, this);
          if (v !== null && v !== undefined && v !== "") label = v;
        }
        btn
          .plain(String(label))
          .addClass("mm-expand-btn-text")
          .attr({ x: s / 2, y: s / 2 + 2, "text-anchor": "middle", "dominant-baseline": "middle" })
          .font({ size: st.fontSize })
          .fill(st.color);
      } else if (!this.drawExpandBtnFace(btn, opt.expandBtnIcon?.open, s, st.color)) {
        drawPlusCircle(btn, s, st.color);
      }
      this._lastExpandBtnType = expanded;
    }
    // Unfolded, the button shows only for a selected or hovered node, unless it always shows.
    this._expandBtn.node.classList.toggle(EDIT_MARK, expanded && !opt.alwaysShowExpandBtn);
    this._expandBtn.node.setAttribute(
      "transform",
      `translate(${this.expandBtnPos.x},${this.expandBtnPos.y - s / 2})`,
    );
  }

  /** A face from the options' SVG text, s × s in the button colour; false when there is none. */
  private drawExpandBtnFace(parent: G, svgText: unknown, s: number, color: string): boolean {
    if (typeof svgText !== "string" || !svgText) return false;
    const face = parseSvgText(svgText, parent.node.ownerDocument);
    if (!face) return false;
    face.setAttribute("width", String(s));
    face.setAttribute("height", String(s));
    face.setAttribute("fill", color);
    parent.node.appendChild(face);
    return true;
  }

  removeExpandBtn(): void {
    this._expandBtn?.remove();
    this._expandBtn = null;
    this._lastExpandBtnType = null;
  }

  /** Transparent area over the button's place, so moving onto the button keeps the node hovered. */
  updateExpandBtnPlaceholderRect(): void {
    const opt = this.mindMap.opt;
    if (
      !this.group ||
      this.isRoot ||
      this.isGeneralization ||
      opt.alwaysShowExpandBtn ||
      opt.notShowExpandBtn
    )
      return;
    if (!(this.nodeData.children?.length ?? 0)) {
      this.removePlaceholder();
      return;
    }
    if (this._placeholder && !this.needRedrawPlaceholder) return;
    const r = this.expandBtnPlaceholderRect;
    if (!this._placeholder) this._placeholder = this.group.rect(r.width, r.height).fill("transparent");
    this._placeholder.size(r.width, r.height).move(r.x, r.y);
    this.needRedrawPlaceholder = false;
  }

  private removePlaceholder(): void {
    this._placeholder?.remove();
    this._placeholder = null;
  }

  private updateQuickCreateBtn(): void {
    const opt = this.mindMap.opt;
    if (!opt.isShowCreateChildBtnIcon || this.isGeneralization || !this.group) return;
    if ((this.nodeData.children?.length ?? 0) > 0 || !this.nodeData.data.isActive) {
      this._quickCreateBtn?.remove();
      this._quickCreateBtn = null;
      return;
    }
    if (this._quickCreateBtn) return;
    const s = opt.expandBtnSize;
    const btn = this.group
      .group()
      .addClass("mm-quick-create-child-btn")
      .addClass(EDIT_MARK)
      .css({ cursor: "pointer" });
    btn.circle(s).fill(opt.expandBtnStyle.fill);
    drawPlusCircle(btn, s, opt.quickCreateChildBtnIcon?.style?.color || opt.expandBtnStyle.color);
    const x = this.dir === "left" ? -s : this.width;
    btn.node.setAttribute("transform", `translate(${x},${(this.height - s) / 2})`);
    btn.node.addEventListener("mousedown", (e) => e.stopPropagation());
    btn.node.addEventListener("click", (e) => {
      e.stopPropagation();
      this.mindMap.emit("quick_create_btn_click", this);
      if (opt.customQuickCreateChildBtnClick) opt.customQuickCreateChildBtnClick(this);
      else this.mindMap.execCommand("INSERT_CHILD_NODE", true, [this]);
    });
    this._quickCreateBtn = btn;
  }

  onMouseEnter(): void {
    if (this.isDrag) return;
    this.isMouseover = true;
    this.ensureHoverRect();
    this.updateExpandBtn();
    if (this.isGeneralization && this.generalizationBelongNode) {
      const item = this.generalizationBelongNode.generalizationList.find(
        (g) => g.generalizationNode === this,
      );
      this.renderer.highlightNode(this.generalizationBelongNode, item?.range ?? undefined, {
        stroke: this.getStyle("hoverRectColor") || this.mindMap.opt.hoverRectColor,
        fill: "transparent",
      });
    }
  }

  onMouseLeave(): void {
    if (!this.isMouseover) return;
    this.isMouseover = false;
    this.updateExpandBtn();
    if (this.isGeneralization) this.renderer.closeHighlightNode();
  }

  // Lines -----------------------------------------------------------------------------------------

  /**
   * Paths to the drawn children, plotted by the layout and styled from each child's line keys. In
   * performance mode only the lines that reach into the view (with its margin) are built, unless
   * `force`; a built line that left the view goes with the nodes when those are removed.
   */
  renderLine(deep = false, force = false): void {
    // Lines drawn outside a pass from the root may lie in a subtree a pass would step over.
    if (this.renderer.lineCursor === undefined) this.renderer.drawEpoch++;
    // Leaves first, from the node's own fields: most nodes of a large map are leaves, and reading
    // their data as well would touch one more object per node on every pass.
    const n = this.linePaths.length;
    if (!n && !this._lineState) return;
    const lineDraw = this.mindMap.lineDraw;
    if (!lineDraw || this.nodeData.data.expand === false) return;
    const layer = lineDraw.node;
    if (!n) {
      this.removeLine();
      return;
    }
    if (!this._lineState) {
      this.lines = [];
      this._lineState = { drawn: [], styles: [], boundsD: [], bounds: new Float64Array(n * 4) };
    }
    const state = this._lineState;
    while (this.lines.length > n) this.lines.pop()?.remove();
    this.lines.length = n;
    state.drawn.length = n;
    state.styles.length = n;
    const opt = this.mindMap.opt;
    const inherit = opt.enableInheritAncestorLineStyle;
    const custom = opt.customTransformNodeLinePath;
    const pad = Number(opt.performanceConfig?.padding) || 0;
    const view = !force && opt.openPerformance ? this.viewBounds(pad) : null;
    const dropOutOfView = !!opt.performanceConfig?.removeNodeWhenOutCanvas;
    const count = Math.min(n, this.children.length);
    for (let i = 0; i < count; i++) {
      const child = this.children[i];
      const d = custom ? custom(this.linePaths[i], this, child) : this.linePaths[i];
      let path = this.lines[i];
      if (view && !this.lineInView(i, d, view)) {
        if (path && dropOutOfView) {
          path.remove();
          path = this.lines[i] = undefined;
          state.drawn[i] = undefined;
          state.styles[i] = undefined;
        }
        if (!path) {
          if (deep) child.renderLine(true, force);
          continue;
        }
      }
      if (!path) {
        path = layer.ownerDocument.createElementNS(SVG_NS, "path");
        path.setAttribute("fill", "none");
        // A line built while its branch is hidden (dragging) stays hidden with it.
        if (child.isHide) path.style.display = "none";
        this.lines[i] = path;
      }
      if (state.drawn[i] !== d) {
        path.setAttribute("d", d);
        state.drawn[i] = d;
      }
      const st = child.style.lineStyle(inherit, child.rainbowColor());
      if (opt.customHandleLine) opt.customHandleLine(child, SVG(path), st);
      const showMarker = child.getStyle("showLineMarker", true) === true;
      const marker = showMarker ? child.lineMarker(st.color) : null;
      if (!showMarker) child.removeLineMarker();
      const markerAttr = marker
        ? child.getStyle("lineMarkerDir") === "start"
          ? "marker-start"
          : "marker-end"
        : "";
      const markerRef = marker ? `url(#${marker.id()})` : "";
      // Unchanged styles are not written again: a re-layout touches thousands of lines.
      const last = state.styles[i];
      if (
        !last ||
        last.width !== st.width ||
        last.color !== st.color ||
        last.dasharray !== st.dasharray ||
        last.markerAttr !== markerAttr ||
        last.markerRef !== markerRef
      ) {
        path.setAttribute("stroke", st.color);
        path.setAttribute("stroke-width", String(st.width));
        if (st.dasharray !== "none") path.setAttribute("stroke-dasharray", st.dasharray);
        else path.removeAttribute("stroke-dasharray");
        path.removeAttribute("marker-start");
        path.removeAttribute("marker-end");
        if (marker) path.setAttribute(markerAttr, markerRef);
        state.styles[i] = { ...st, markerAttr, markerRef };
      }
      this.renderer.placeLine(layer, path);
      if (deep) child.renderLine(true, force);
    }
  }

  /** The view with a margin, in map coordinates. */
  private viewBounds(pad: number): Bounds {
    const { scale, x, y } = this.mindMap.view;
    return [
      (-pad - x) / scale,
      (-pad - y) / scale,
      (this.mindMap.width + pad - x) / scale,
      (this.mindMap.height + pad - y) / scale,
    ];
  }

  /** Whether line i's box meets the view; a path whose extent is unknown counts as in view. */
  private lineInView(i: number, d: string, view: Bounds): boolean {
    const state = this._lineState!;
    if (state.bounds.length < this.linePaths.length * 4) {
      const grown = new Float64Array(this.linePaths.length * 4);
      grown.set(state.bounds);
      state.bounds = grown;
    }
    const b = state.bounds;
    const o = i * 4;
    if (state.boundsD[i] !== d) {
      state.boundsD[i] = d;
      // The layout's own line comes with its box; any other text is read.
      const child = this.children[i];
      const known = child && d === child.lineD ? child.lineBounds : null;
      b.set(known ?? pathBounds(d) ?? [NaN, NaN, NaN, NaN], o);
    }
    if (Number.isNaN(b[o])) return true;
    return b[o + 2] >= view[0] && b[o] <= view[2] && b[o + 3] >= view[1] && b[o + 1] <= view[3];
  }

  /** The branch colour of the line to this node, when rainbow lines are on. */
  rainbowColor(): string | undefined {
    const plugin = (this.mindMap as { rainbowLines?: RainbowLines }).rainbowLines;
    return plugin?.getNodeColor(this);
  }

  private _marker: ReturnType<G["marker"]> | null = null;
  private _markerPath: Path | null = null;
  private _markerColor = "";
  /** The arrow at the end of the line to this node, in the line's colour (kept in step with it). */
  lineMarker(
    color = this.style.lineStyle(this.mindMap.opt.enableInheritAncestorLineStyle, this.rainbowColor()).color,
  ) {
    if (!this._marker && this.mindMap.lineDraw) {
      this._marker = this.mindMap.lineDraw.marker(20, 20, (add) => {
        this._markerPath = add.path("M0,0 L2,5 L0,10 L10,5 Z");
      });
      this._marker.attr({ refX: 8, refY: 5, markerUnits: "userSpaceOnUse", orient: "auto-start-reverse" });
      this._markerColor = "";
    }
    if (this._markerPath && this._markerColor !== color) {
      this._markerPath.fill(color).stroke({ color });
      this._markerColor = color;
    }
    return this._marker;
  }

  removeLineMarker(): void {
    this._marker?.remove();
    this._marker = null;
    this._markerPath = null;
  }

  removeLine(): void {
    for (const l of this.lines) l?.remove();
    this.lines = NONE as never[];
    this._lineState = null;
  }

  // Summaries ---------------------------------------------------------------------------------------

  /** Drops entries whose range is empty or reaches past the last child. */
  checkGeneralization(): GeneralizationItemData[] {
    return dropSummariesPastChildren(this.nodeData);
  }

  /** Builds or reuses the summary nodes (positions come from the layout). */
  createGeneralizationNode(): void {
    if (this.isGeneralization) return;
    if (!this.nodeData.data.generalization && !this.generalizationList.length) return;
    const entries = this.checkGeneralization();
    if (!entries.length || this.nodeData.data.expand === false) {
      this.removeGeneralization();
      return;
    }
    if (entries.length !== this.generalizationList.length) this.removeGeneralization();
    let maxW = 0;
    let maxH = 0;
    entries.forEach((entry, i) => {
      let item = this.generalizationList[i];
      if (!item) {
        if (!entry.uid) entry.uid = createUid();
        const record: NodeRecord = { data: entry, children: [] };
        const node = new MindMapNode({
          data: record,
          mindMap: this.mindMap,
          renderer: this.renderer,
          uid: entry.uid,
          isGeneralization: true,
          generalizationBelongNode: this,
        });
        node.nodeData.data = entry;
        item = { range: entry.range ?? null, generalizationLine: null, generalizationNode: node, lineD: "" };
        this.generalizationList[i] = item;
        node.getSize();
        node.needLayout = true;
      } else {
        item.range = entry.range ?? null;
        const node = item.generalizationNode;
        if (node.nodeData.data !== entry || dataChanged(node.dataShadow, entry)) {
          node.nodeData = { data: entry, children: [] };
          node.getSize();
          node.needLayout = true;
        }
      }
      const node = item.generalizationNode;
      node.parent = null;
      node.layerIndex = 0;
      maxW = Math.max(maxW, node.width);
      maxH = Math.max(maxH, node.height);
      if (entry.isActive) this.renderer.addToActiveListQuiet(node);
    });
    this._generalizationNodeWidth = maxW;
    this._generalizationNodeHeight = maxH;
  }

  renderGeneralization(): void {
    if (this.isGeneralization) return;
    const lineDraw = this.mindMap.lineDraw;
    const nodeDraw = this.mindMap.nodeDraw;
    if (!lineDraw || !nodeDraw) return;
    for (const item of this.generalizationList) {
      if (!item.generalizationLine) item.generalizationLine = lineDraw.path();
      this.renderer.placeLine(lineDraw.node, item.generalizationLine.node);
      item.generalizationLine.node.setAttribute("d", item.lineD);
      this.style.generalizationLine(item.generalizationLine);
      const node = item.generalizationNode;
      if (!node.group) {
        node.group = nodeDraw.group().addClass("mm-node").addClass(`generalization_${this.uid}`);
        this.renderer.bindNodeGroup(node);
        node.layout();
      } else if (node.needLayout) node.layout();
      node.update();
    }
  }

  removeGeneralization(): void {
    for (const item of this.generalizationList) {
      item.generalizationLine?.remove();
      item.generalizationNode.removeSelf();
    }
    this.generalizationList = [];
    this._generalizationNodeWidth = 0;
    this._generalizationNodeHeight = 0;
  }

  // Hiding and removing -------------------------------------------------------------------------------

  hide(): void {
    this.isHide = true;
    this.group?.hide();
    for (const l of this.lines) if (l) l.style.display = "none";
    for (const g of this.generalizationList) {
      g.generalizationLine?.hide();
      g.generalizationNode.group?.hide();
    }
    const own = this.parent?.lines[this.parent.children.indexOf(this)];
    if (own) own.style.display = "none";
    for (const c of this.children) c.hide();
  }

  show(): void {
    if (!this.group) return;
    this.isHide = false;
    this.group.show();
    for (const l of this.lines) if (l) l.style.display = "";
    for (const g of this.generalizationList) {
      g.generalizationLine?.show();
      g.generalizationNode.group?.show();
    }
    const own = this.parent?.lines[this.parent.children.indexOf(this)];
    if (own) own.style.display = "";
    for (const c of this.children) c.show();
  }

  /** The node's own lines and every descendant; the node itself stays (collapsing in place). */
  hideChildren(): void {
    for (const l of this.lines) if (l) l.style.display = "none";
    for (const c of this.children) c.hide();
  }

  showChildren(): void {
    for (const l of this.lines) if (l) l.style.display = "";
    for (const c of this.children) c.show();
  }

  /** Fades the node with its lines, summaries and whole subtree. */
  setOpacity(value: number): void {
    this.group?.opacity(value);
    for (const l of this.lines) if (l) l.style.opacity = String(value);
    for (const g of this.generalizationList) {
      g.generalizationLine?.opacity(value);
      g.generalizationNode.group?.opacity(value);
    }
    for (const c of this.children) c.setOpacity(value);
  }

  /** While dragged the node shows no hover frame. */
  startDrag(): void {
    this.isDrag = true;
    this.group?.addClass("mm-node-dragging");
  }

  endDrag(): void {
    this.isDrag = false;
    this.group?.removeClass("mm-node-dragging");
  }

  /** Marks the node as found (search): its frame shows as for a selected node. */
  highlight(): void {
    this.ensureHoverRect();
    this.group?.addClass("mm-node-highlight");
  }

  closeHighlight(): void {
    this.group?.removeClass("mm-node-highlight");
  }

  /** Group and summaries only (nodes leaving the view in performance mode). */
  removeSelf(): void {
    this.noteTooltip?.remove();
    this.noteTooltip = null;
    this.group?.remove();
    this.group = null;
    this._expandBtn = null;
    this._quickCreateBtn = null;
    this._placeholder = null;
    this._gradient = null;
    this._hoverRect = null;
    this._drawnTransform = false;
    this.removeGeneralization();
  }

  remove(): void {
    this.removeSelf();
    this.removeLine();
    for (const c of this.children) c.remove();
  }

  /** A node that left the tree: its lines, its parent's lines, group, summaries and style defs. */
  destroy(): void {
    this.removeLine();
    this.parent?.removeLine();
    this.removeSelf();
    this.removeLineMarker();
  }

  // Relations ---------------------------------------------------------------------------------------

  isAncestor(node: MindMapNode): boolean {
    for (let p = node.parent; p; p = p.parent) if (p.uid === this.uid) return true;
    return false;
  }

  isParent(node: MindMapNode): boolean {
    return node.parent?.uid === this.uid;
  }

  isBrother(node: MindMapNode): boolean {
    if (node === this || !this.parent || !node.parent) return false;
    return this.parent.uid === node.parent.uid;
  }

  getIndexInBrothers(): number {
    return this.parent ? this.parent.children.findIndex((c) => c.uid === this.uid) : -1;
  }

  ancestors(): MindMapNode[] {
    const list: MindMapNode[] = [];
    for (let p = this.parent; p; p = p.parent) list.unshift(p);
    return list;
  }

  /** Box in container coordinates under the current view. */
  getRect() {
    const { scale, x, y } = this.mindMap.view;
    const left = this.left * scale + x;
    const top = this.top * scale + y;
    const width = this.width * scale;
    const height = this.height * scale;
    return { left, top, right: left + width, bottom: top + height, width, height };
  }
}

type GeneralizationItemData = ReturnType<typeof generalizationList>[number];
