// Relation lines: dashed curved arrows from one node to any other, stored in the source node's
// data. The plug-in draws them after every render, creates them from the selected node by a click
// on the target, selects, deletes, bends them with two control points and edits their text.
import type { Circle, G, Line, Marker, Path } from "@svgdotjs/svg.js";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { TYPED_TEXT_STYLE } from "../text/TextEdit";
import { EDIT_MARK } from "../utils/constants";
import type { NodeData } from "../utils/types";
import { createUid } from "../utils/tree";
import {
  anchor,
  curveMiddle,
  curvePath,
  defaultControlPoints,
  defaultSides,
  endPointTowards,
  isSide,
  type EndPoint,
  type NodeBox,
  type Point,
} from "./geometry";
import { getBoxText, pastePlainText, setBoxText } from "./lineText";

declare module "../facade/commands" {
  interface EngineCommands {
    ADD_ASSOCIATIVE_LINE: [from: MindMapNode, to: MindMapNode];
  }
}

declare module "../facade/events" {
  interface EngineEvents {
    associative_line_click: [path: Path, hit: Path, from: MindMapNode, to: MindMapNode];
    associative_line_deactivate: [];
  }
}

const TEXT_EDIT_CLASS = "associative-line-text-edit-warp";
const CONTROL_SIZE = 10;

interface StoredPoint {
  startPoint?: { x?: number; y?: number; dir?: unknown; range?: unknown };
  endPoint?: { x?: number; y?: number; dir?: unknown; range?: unknown };
}

export interface DrawnLine {
  path: Path;
  hit: Path;
  text: G;
  node: MindMapNode;
  toNode: MindMapNode;
  index: number;
  start: EndPoint;
  end: EndPoint;
  c1: Point;
  c2: Point;
}

const asArray = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const asObject = (v: unknown): Record<string, unknown> =>
  v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

const boxOf = (n: MindMapNode): NodeBox => ({ left: n.left, top: n.top, width: n.width, height: n.height });

export class AssociativeLine {
  static instanceName = "associativeLine";
  lineList: DrawnLine[] = [];
  activeLine: DrawnLine | null = null;
  isCreatingLine = false;
  creatingStartNode: MindMapNode | null = null;
  private mindMap: MindMap;
  private creatingLine: Path | null = null;
  private overlapNode: MindMapNode | null = null;
  private lastOverlapCheck = 0;
  private controlLines: Line[] = [];
  private controlPoints: Circle[] = [];
  private heldControl: 0 | 1 | null = null;
  private bent: { start: EndPoint; end: EndPoint; c1: Point; c2: Point } | null = null;
  private textBox: HTMLDivElement | null = null;
  private editing: DrawnLine | null = null;
  private skipNextRender = false;
  private hidden = false;
  private markers = new Map<string, Marker>();

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    mindMap.on("node_tree_render_end", this.renderAllLines);
    mindMap.on("data_change", this.renderAllLines);
    mindMap.on("draw_click", this.onCanvasClick);
    mindMap.on("contextmenu", this.onCanvasClick);
    mindMap.on("node_click", this.onNodeClick);
    mindMap.on("mousemove", this.onMousemove);
    mindMap.on("mouseup", this.onMouseup);
    mindMap.on("node_dragging", this.onNodeDragging);
    mindMap.on("node_dragend", this.onNodeDragend);
    // A line being made in one map must not end in the next one, nor in a replaced tree.
    mindMap.on("before_set_data", this.cancelCreateLine);
    mindMap.on("before_update_data", this.cancelCreateLine);
    mindMap.on("scale", this.hideEditTextBox);
    mindMap.addEditNodeClass(TEXT_EDIT_CLASS);
    mindMap.keyCommand.addShortcut("Del|Backspace", this.removeLine);
    mindMap.keyCommand.addShortcut("Esc", this.cancelCreateLine);
    mindMap.command.add("ADD_ASSOCIATIVE_LINE", this.addLine);
  }

  // Styles ------------------------------------------------------------------------------------------

  private style(line: { node: MindMapNode; toNode: MindMapNode }, key: string): any {
    const own = asObject(asObject(line.node.getData("associativeLineStyle"))[line.toNode.uid])[key];
    return own !== undefined && own !== "" ? own : line.node.style.merge(key, true);
  }

  private marker(color: string): Marker {
    let m = this.markers.get(color);
    if (!m) {
      m = this.mindMap.svg.marker(20, 20, (add) => {
        add.path("M0,0 L10,5 L0,10 Z").fill(color);
      });
      m.ref(12, 5).attr({ orient: "auto-start-reverse", markerUnits: "userSpaceOnUse" });
      this.markers.set(color, m);
    }
    return m;
  }

  // Drawing -----------------------------------------------------------------------------------------

  private drawnNodes(): Map<string, MindMapNode> {
    const out = new Map<string, MindMapNode>();
    const visit = (n: MindMapNode) => {
      out.set(n.uid, n);
      n.children.forEach(visit);
    };
    if (this.mindMap.renderer.root) visit(this.mindMap.renderer.root);
    return out;
  }

  /** End and control points of line i of a node towards a target, from the data or by default. */
  private geometry(node: MindMapNode, toNode: MindMapNode, i: number) {
    const data = node.getData();
    const stored = asArray<StoredPoint>(data.associativeLinePoint)[i];
    const from = boxOf(node);
    const to = boxOf(toNode);
    const [ds, de] = this.initSides(from, to);
    const point = (p: StoredPoint["startPoint"], box: NodeBox, fallback: EndPoint["dir"]) =>
      p ? anchor(box, isSide(p.dir) ? p.dir : "right", Number(p.range) || 0) : anchor(box, fallback);
    const start = point(stored?.startPoint, from, ds);
    const end = point(stored?.endPoint, to, de);
    const offsets = asArray<Point[]>(data.associativeLineTargetControlOffsets)[i];
    let c1: Point;
    let c2: Point;
    if (Array.isArray(offsets) && offsets[0] && offsets[1]) {
      c1 = { x: start.x + Number(offsets[0].x || 0), y: start.y + Number(offsets[0].y || 0) };
      c2 = { x: end.x + Number(offsets[1].x || 0), y: end.y + Number(offsets[1].y || 0) };
    } else [c1, c2] = defaultControlPoints(start, end);
    return { start, end, c1, c2 };
  }

  private initSides(from: NodeBox, to: NodeBox): [EndPoint["dir"], EndPoint["dir"]] {
    const [s, e] = defaultSides(from, to);
    const forced = asObject(this.mindMap.opt.associativeLineInitPointsPosition);
    return [isSide(forced.from) ? forced.from : s, isSide(forced.to) ? forced.to : e];
  }

  renderAllLines = (): void => {
    if (this.skipNextRender) {
      this.skipNextRender = false;
      return;
    }
    const was = this.activeLine;
    this.removeAllLines();
    // Runs after every drawing and every change: the drawn tree is walked once for the nodes that
    // carry lines, and mapped by uid only when there are some (most maps have none).
    const sources: MindMapNode[] = [];
    const visit = (n: MindMapNode) => {
      const targets = n.getData("associativeLineTargets");
      if (Array.isArray(targets) && targets.length) sources.push(n);
      for (const child of n.children) visit(child);
    };
    if (this.mindMap.renderer.root) visit(this.mindMap.renderer.root);
    const nodes = sources.length ? this.drawnNodes() : null;
    for (const node of sources) {
      asArray<string>(node.getData("associativeLineTargets")).forEach((uid, i) => {
        const toNode = nodes!.get(String(uid));
        // A target that is not drawn (deleted, or inside a collapsed branch) draws nothing.
        if (!toNode || toNode === node) return;
        this.drawLine(node, toNode, i);
      });
    }
    if (this.hidden) this.mindMap.associativeLineDraw.hide();
    // A render of the map (fonts arriving, a node restyled) keeps the selected line selected.
    const again =
      was && this.lineList.find((l) => l.node.uid === was.node.uid && l.toNode.uid === was.toNode.uid);
    if (again) this.markActive(again);
    else if (was) {
      this.hideEditTextBox();
      this.mindMap.emit("associative_line_deactivate");
    }
  };

  private drawLine(node: MindMapNode, toNode: MindMapNode, index: number): void {
    const layer = this.mindMap.associativeLineDraw;
    const g = this.geometry(node, toNode, index);
    const ref = { node, toNode };
    const color = String(this.style(ref, "associativeLineColor"));
    const width = Number(this.style(ref, "associativeLineWidth")) || 2;
    const dash = String(this.style(ref, "associativeLineDasharray") || "6,4");
    const d = curvePath(g.start, g.c1, g.c2, g.end);
    const path = layer
      .path(d)
      .fill("none")
      .stroke({ color, width, dasharray: dash })
      .addClass("mm-associative-line");
    path.marker("end", this.marker(color));
    const hit = layer
      .path(d)
      .fill("none")
      .stroke({ color: "transparent", width: Number(this.style(ref, "associativeLineActiveWidth")) || 8 })
      .addClass(EDIT_MARK)
      .css({ cursor: "pointer" } as Partial<CSSStyleDeclaration>);
    const text = layer.group().addClass("mm-associative-line-text");
    const line: DrawnLine = { path, hit, text, node, toNode, index, ...g };
    const select = (e: Event) => {
      e.stopPropagation();
      this.setActiveLine(line);
    };
    const edit = (e: Event) => {
      e.stopPropagation();
      if (this.activeLine !== line) this.setActiveLine(line);
      this.showEditTextBox(line);
    };
    for (const el of [hit, text]) {
      el.node.addEventListener("mousedown", (e) => e.stopPropagation());
      el.node.addEventListener("click", select);
      el.node.addEventListener("dblclick", edit);
    }
    this.lineList.push(line);
    this.renderText(line, this.lineText(line));
  }

  private lineText(line: DrawnLine): string {
    return String(asObject(line.node.getData("associativeLineText"))[line.toNode.uid] ?? "");
  }

  private renderText(line: DrawnLine, raw: string): void {
    const g = line.text;
    g.clear();
    // A line without text of its own shows the placeholder only while chosen.
    g.node.classList.toggle(EDIT_MARK, !this.lineText(line));
    const text = raw.replace(/\n+$/, "");
    if (!text) return;
    const size = Number(this.style(line, "associativeLineTextFontSize")) || 14;
    const lh = Number(this.style(line, "associativeLineTextLineHeight")) || 1.2;
    const color = String(this.style(line, "associativeLineTextColor"));
    const family = String(this.style(line, "associativeLineTextFontFamily"));
    text.split("\n").forEach((l, i) => {
      g.plain(l || "\u200b")
        .font({ size, family })
        .fill(color)
        // Every space of the text is drawn, as it was typed: SVG would collapse runs.
        .attr({ x: 0, y: size * lh * i, "dominant-baseline": "hanging", style: "white-space: pre" });
    });
    const mid = curveMiddle(line.start, line.c1, line.c2, line.end);
    const lines = text.split("\n").length;
    const width = Math.max(...text.split("\n").map((l) => l.length)) * size * 0.6;
    let w = width;
    try {
      w = (g.node as SVGGraphicsElement).getBBox().width || width;
    } catch {
      // No layout (tests without a browser): the estimate serves.
    }
    g.attr("transform", `translate(${mid.x - w / 2},${mid.y - (size * lh * lines) / 2})`);
  }

  private removeAllLines(): void {
    for (const l of this.lineList) {
      l.path.remove();
      l.hit.remove();
      l.text.remove();
    }
    this.lineList = [];
    this.removeControls();
    this.activeLine = null;
  }

  // Selecting ---------------------------------------------------------------------------------------

  setActiveLine = (line: DrawnLine): void => {
    const mm = this.mindMap;
    // A second click of a double click finds the line selected already: its text must stay put.
    if (this.activeLine === line) return;
    mm.execCommand("CLEAR_ACTIVE_NODE");
    if (this.activeLine && this.activeLine !== line) this.clearActiveLine();
    this.markActive(line);
    mm.emit("associative_line_click", line.path, line.hit, line.node, line.toNode);
  };

  private markActive(line: DrawnLine): void {
    const mm = this.mindMap;
    this.activeLine = line;
    if (this.editing && this.editing !== line) {
      this.editing = line;
      line.text.hide();
    }
    line.hit.stroke({ color: String(this.style(line, "associativeLineActiveColor")) }).opacity(0.4);
    if (!this.lineText(line)) this.renderText(line, String(mm.opt.defaultAssociativeLineText));
    if (mm.opt.enableAdjustAssociativeLinePoints) this.showControls(line);
  }

  clearActiveLine = (): void => {
    const line = this.activeLine;
    if (!line) return;
    line.hit.stroke({ color: "transparent" }).opacity(1);
    this.hideEditTextBox();
    this.renderText(line, this.lineText(line));
    this.removeControls();
    this.activeLine = null;
    this.mindMap.emit("associative_line_deactivate");
  };

  private onCanvasClick = (): void => {
    this.cancelCreateLine();
    this.clearActiveLine();
  };

  private onNodeClick = (node: MindMapNode): void => {
    if (this.isCreatingLine) this.completeCreateLine(node);
    else this.clearActiveLine();
  };

  // Creating ----------------------------------------------------------------------------------------

  createLineFromActiveNode(): void {
    const node = this.mindMap.renderer.activeNodeList[0];
    if (node) this.createLine(node);
  }

  createLine(node: MindMapNode): void {
    if (this.isCreatingLine || !node) return;
    this.isCreatingLine = true;
    this.creatingStartNode = node;
    const color = String(node.style.merge("associativeLineColor", true));
    const width = Number(node.style.merge("associativeLineWidth", true)) || 2;
    this.creatingLine = this.mindMap.associativeLineDraw
      .path("")
      .fill("none")
      .stroke({ color, width, dasharray: "6,4" })
      .addClass(EDIT_MARK)
      .css({ "pointer-events": "none" } as Partial<CSSStyleDeclaration>);
    this.creatingLine.marker("end", this.marker(color));
  }

  cancelCreateLine = (): void => {
    if (!this.isCreatingLine) return;
    this.creatingLine?.remove();
    this.creatingLine = null;
    if (this.overlapNode && !this.mindMap.renderer.activeNodeList.includes(this.overlapNode))
      this.mindMap.execCommand("SET_NODE_ACTIVE", this.overlapNode, false);
    this.overlapNode = null;
    this.isCreatingLine = false;
    this.creatingStartNode = null;
  };

  completeCreateLine(node: MindMapNode): void {
    const start = this.creatingStartNode;
    if (!start || node.uid === start.uid) return;
    const before = this.mindMap.opt.beforeAssociativeLineConnection;
    if (!(before && before(node))) this.addLine(start, node);
    this.cancelCreateLine();
  }

  private toMap(e: MouseEvent): Point {
    const p = this.mindMap.toPos(e.clientX, e.clientY);
    const v = this.mindMap.view;
    return { x: (p.x - v.x) / v.scale, y: (p.y - v.y) / v.scale };
  }

  private onMousemove = (e: MouseEvent): void => {
    if (this.isCreatingLine && this.creatingStartNode && this.creatingLine) {
      const s = anchor(boxOf(this.creatingStartNode), "right");
      const p = this.toMap(e);
      const end = { x: p.x > s.x ? p.x - 10 : p.x + 10, y: p.y };
      const [c1, c2] = defaultControlPoints(s, end);
      this.creatingLine.plot(curvePath(s, c1, c2, end));
      const now = performance.now();
      if (now - this.lastOverlapCheck >= 100) {
        this.lastOverlapCheck = now;
        this.markOverlap(p);
      }
    } else if (this.heldControl !== null) this.moveControl(e);
  };

  private markOverlap(p: Point): void {
    const r = this.mindMap.renderer;
    let hit: MindMapNode | null = null;
    for (const n of this.drawnNodes().values()) {
      if (n === this.creatingStartNode) continue;
      if (p.x >= n.left && p.x <= n.left + n.width && p.y >= n.top && p.y <= n.top + n.height) hit = n;
    }
    if (this.overlapNode && this.overlapNode !== hit && !r.activeNodeList.includes(this.overlapNode))
      this.mindMap.execCommand("SET_NODE_ACTIVE", this.overlapNode, false);
    this.overlapNode = hit;
    if (hit) this.mindMap.execCommand("SET_NODE_ACTIVE", hit, true);
  }

  /** Adds a line from source to target: one data write on the source, one undo step. */
  addLine = (node: MindMapNode, toNode: MindMapNode): void => {
    if (!node || !toNode) return;
    const mm = this.mindMap;
    let uid = toNode.uid;
    if (!uid) {
      uid = createUid();
      mm.execCommand("SET_NODE_DATA", toNode, { uid });
    }
    const data = node.getData();
    const targets = asArray<string>(data.associativeLineTargets);
    if (targets.includes(uid)) return;
    const from = boxOf(node);
    const to = boxOf(toNode);
    const [ds, de] = this.initSides(from, to);
    const start = anchor(from, ds);
    const end = anchor(to, de);
    const [c1, c2] = defaultControlPoints(start, end);
    const offsets = [
      { x: c1.x - start.x, y: c1.y - start.y },
      { x: c2.x - end.x, y: c2.y - end.y },
    ];
    const points = [...asArray<StoredPoint>(data.associativeLinePoint)];
    const controls = [...asArray<Point[]>(data.associativeLineTargetControlOffsets)];
    const i = targets.length;
    points[i] = { startPoint: start, endPoint: end };
    controls[i] = offsets;
    mm.execCommand("SET_NODE_DATA", node, {
      associativeLineTargets: [...targets, uid],
      associativeLinePoint: points,
      associativeLineTargetControlOffsets: controls,
    });
    this.renderAllLines();
  };

  /** Deletes the selected line: its entries in the source's lists and its text and style. */
  removeLine = (): void => {
    const line = this.activeLine;
    if (!line) return;
    this.removeControls();
    const data = line.node.getData();
    const i = line.index;
    const drop = <T>(list: T[]) => list.filter((_, k) => k !== i);
    const text = { ...asObject(data.associativeLineText) };
    const style = { ...asObject(data.associativeLineStyle) };
    delete text[line.toNode.uid];
    delete style[line.toNode.uid];
    const change: NodeData = {
      associativeLineTargets: drop(asArray(data.associativeLineTargets)),
      associativeLinePoint: drop(asArray(data.associativeLinePoint)),
      associativeLineTargetControlOffsets: drop(asArray(data.associativeLineTargetControlOffsets)),
      associativeLineText: text,
    };
    if (data.associativeLineStyle !== undefined) change.associativeLineStyle = style;
    this.activeLine = null;
    this.mindMap.execCommand("SET_NODE_DATA", line.node, change);
    this.mindMap.emit("associative_line_deactivate");
    this.renderAllLines();
  };

  // Bending -----------------------------------------------------------------------------------------

  private showControls(line: DrawnLine): void {
    this.removeControls();
    const layer = this.mindMap.associativeLineDraw;
    const color = String(this.style(line, "associativeLineActiveColor"));
    const pairs: Array<[Point, Point]> = [
      [line.start, line.c1],
      [line.end, line.c2],
    ];
    pairs.forEach(([end, c], which) => {
      this.controlLines.push(
        layer.line(end.x, end.y, c.x, c.y).stroke({ color, width: 2 }).addClass(EDIT_MARK),
      );
      const point = layer
        .circle(CONTROL_SIZE)
        .center(c.x, c.y)
        .fill("#fff")
        .stroke({ color, width: 2 })
        .addClass("mm-associative-line-control")
        .addClass(EDIT_MARK)
        .css({ cursor: "pointer" } as Partial<CSSStyleDeclaration>);
      point.node.addEventListener("mousedown", (e) => {
        e.stopPropagation();
        e.preventDefault();
        this.heldControl = which as 0 | 1;
      });
      point.node.addEventListener("click", (e) => e.stopPropagation());
      this.controlPoints.push(point);
    });
  }

  private removeControls(): void {
    this.controlLines.forEach((l) => l.remove());
    this.controlPoints.forEach((p) => p.remove());
    this.controlLines = [];
    this.controlPoints = [];
  }

  private moveControl(e: MouseEvent): void {
    const line = this.activeLine;
    if (!line || this.heldControl === null) return;
    const p = this.toMap(e);
    const held = this.heldControl;
    const start = held === 0 ? endPointTowards(boxOf(line.node), p) : (this.bent?.start ?? line.start);
    const end = held === 1 ? endPointTowards(boxOf(line.toNode), p) : (this.bent?.end ?? line.end);
    // The other control point keeps its offset from its own end point.
    const c1 =
      held === 0 ? p : { x: start.x + (line.c1.x - line.start.x), y: start.y + (line.c1.y - line.start.y) };
    const c2 = held === 1 ? p : { x: end.x + (line.c2.x - line.end.x), y: end.y + (line.c2.y - line.end.y) };
    this.bent = { start, end, c1, c2 };
    const d = curvePath(start, c1, c2, end);
    line.path.plot(d);
    line.hit.plot(d);
    const pairs: Array<[Point, Point]> = [
      [start, c1],
      [end, c2],
    ];
    pairs.forEach(([a, c], k) => {
      this.controlLines[k]?.plot(a.x, a.y, c.x, c.y);
      this.controlPoints[k]?.center(c.x, c.y);
    });
  }

  private onMouseup = (): void => {
    if (this.heldControl === null) return;
    const line = this.activeLine;
    const bent = this.bent;
    this.heldControl = null;
    this.bent = null;
    if (!line || !bent) return;
    const data = line.node.getData();
    const i = line.index;
    const points = [...asArray<StoredPoint>(data.associativeLinePoint)];
    points[i] = { startPoint: bent.start, endPoint: bent.end };
    const controls = [...asArray<Point[]>(data.associativeLineTargetControlOffsets)];
    controls[i] = [
      { x: bent.c1.x - bent.start.x, y: bent.c1.y - bent.start.y },
      { x: bent.c2.x - bent.end.x, y: bent.c2.y - bent.end.y },
    ];
    Object.assign(line, bent);
    // The redraw that follows the data change would deselect the line being worked on.
    this.skipNextRender = true;
    this.mindMap.execCommand("SET_NODE_DATA", line.node, {
      associativeLinePoint: points,
      associativeLineTargetControlOffsets: controls,
    });
    this.renderText(line, this.lineText(line) || String(this.mindMap.opt.defaultAssociativeLineText));
  };

  // Hiding during node drags --------------------------------------------------------------------------

  private onNodeDragging = (): void => {
    if (this.hidden) return;
    this.hidden = true;
    this.mindMap.associativeLineDraw.hide();
  };

  private onNodeDragend = (): void => {
    this.hidden = false;
    this.mindMap.associativeLineDraw.show();
  };

  // Text ----------------------------------------------------------------------------------------------

  showEditTextBox(line: DrawnLine): void {
    const mm = this.mindMap;
    mm.emit("before_show_text_edit");
    mm.keyCommand.addShortcut("Enter", this.hideEditTextBox);
    if (!this.textBox) {
      const box = document.createElement("div");
      box.className = TEXT_EDIT_CLASS;
      box.contentEditable = "true";
      Object.assign(box.style, {
        ...TYPED_TEXT_STYLE,
        position: "fixed",
        background: "#fff",
        // Its own text colour: the page's is light in a dark interface, which would vanish on white.
        color: "#1a1a1a",
        boxShadow: "0 0 20px rgba(0,0,0,.5)",
        padding: "3px 5px",
        outline: "none",
        wordBreak: "break-all",
        display: "none",
      });
      const typed = () => mm.emit("associative_line_text_edit_change");
      box.addEventListener("paste", (e) => (pastePlainText(e), typed()));
      box.addEventListener("input", typed);
      box.addEventListener("mousedown", (e) => e.stopPropagation());
      (mm.opt.customInnerElsAppendTo ?? document.body).appendChild(box);
      this.textBox = box;
    }
    const box = this.textBox;
    const current = this.lineText(line);
    const shown = current || String(mm.opt.defaultAssociativeLineText);
    const rect = line.text.node.getBoundingClientRect();
    const size = Number(this.style(line, "associativeLineTextFontSize")) || 14;
    const lh = Number(this.style(line, "associativeLineTextLineHeight")) || 1.2;
    Object.assign(box.style, {
      display: "block",
      left: `${rect.left}px`,
      top: `${rect.top}px`,
      minWidth: `${rect.width + 10}px`,
      minHeight: `${rect.height + 6}px`,
      fontFamily: String(this.style(line, "associativeLineTextFontFamily")),
      fontSize: `${size * mm.view.scale}px`,
      lineHeight: shown.includes("\n") ? String(lh) : "normal",
      zIndex: String(mm.opt.nodeTextEditZIndex),
    });
    setBoxText(box, shown);
    this.editing = line;
    line.text.hide();
    box.focus();
    const sel = document.getSelection();
    if (sel) {
      const range = document.createRange();
      range.selectNodeContents(box);
      // An empty or default text is selected whole, so typing replaces it.
      if (current && current !== mm.opt.defaultAssociativeLineText) range.collapse(false);
      sel.removeAllRanges();
      sel.addRange(range);
    }
    document.addEventListener("mousedown", this.onOutsidePress, true);
  }

  private onOutsidePress = (e: MouseEvent): void => {
    if (this.textBox && !this.textBox.contains(e.target as Node)) this.hideEditTextBox();
  };

  hideEditTextBox = (): void => {
    const line = this.editing;
    const box = this.textBox;
    if (!line || !box) return;
    const mm = this.mindMap;
    document.removeEventListener("mousedown", this.onOutsidePress, true);
    mm.keyCommand.removeShortcut("Enter", this.hideEditTextBox);
    this.editing = null;
    const text = this.boxText(box);
    box.style.display = "none";
    box.replaceChildren();
    this.writeText(line, text);
    line.text.show();
    this.renderText(
      line,
      text || (this.activeLine === line ? String(mm.opt.defaultAssociativeLineText) : ""),
    );
    mm.emit("hide_text_edit", box, [...mm.renderer.activeNodeList], null);
  };

  /**
   * The text typed so far is written into the map, the box staying open over its line with the caret
   * where it was: a save or a version asked for while typing takes what the window shows.
   */
  takeEditText = (): void => {
    const line = this.editing;
    const box = this.textBox;
    if (!line || !box) return;
    const text = this.boxText(box);
    // The lines are drawn anew from the map; the box goes on over the same line (see `markActive`).
    if (text !== this.lineText(line)) this.writeText(line, text);
  };

  private boxText(box: HTMLElement): string {
    const text = getBoxText(box);
    return text === this.mindMap.opt.defaultAssociativeLineText ? "" : text;
  }

  private writeText(line: DrawnLine, text: string): void {
    const texts = { ...asObject(line.node.getData("associativeLineText")), [line.toNode.uid]: text };
    this.mindMap.execCommand("SET_NODE_DATA", line.node, { associativeLineText: texts });
  }

  // Lifecycle -----------------------------------------------------------------------------------------

  beforePluginRemove(): void {
    this.unbind();
  }

  beforePluginDestroy(): void {
    this.unbind();
  }

  private unbind(): void {
    const mm = this.mindMap;
    this.hideEditTextBox();
    this.cancelCreateLine();
    this.removeAllLines();
    this.textBox?.remove();
    this.textBox = null;
    mm.off("node_tree_render_end", this.renderAllLines);
    mm.off("data_change", this.renderAllLines);
    mm.off("draw_click", this.onCanvasClick);
    mm.off("contextmenu", this.onCanvasClick);
    mm.off("node_click", this.onNodeClick);
    mm.off("mousemove", this.onMousemove);
    mm.off("mouseup", this.onMouseup);
    mm.off("node_dragging", this.onNodeDragging);
    mm.off("node_dragend", this.onNodeDragend);
    mm.off("before_set_data", this.cancelCreateLine);
    mm.off("before_update_data", this.cancelCreateLine);
    mm.off("scale", this.hideEditTextBox);
    mm.deleteEditNodeClass(TEXT_EDIT_CLASS);
    mm.keyCommand.removeShortcut("Del|Backspace", this.removeLine);
    mm.keyCommand.removeShortcut("Esc", this.cancelCreateLine);
    mm.command.remove("ADD_ASSOCIATIVE_LINE", this.addLine);
  }
}
