// Dragging branches with the left button: a node (or every selected node when the pressed one is
// selected) follows the pointer as a faint copy and is dropped into the node under the pointer as its
// last child, or before or after it, as the map's layout decides. A bar shows where it would land.
import type { G, Line, Rect as SvgRect } from "@svgdotjs/svg.js";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { EdgePan } from "../select/EdgePan";
import { axisFor, decide, isReversed, type Axis, type Rect } from "./dropRules";

/** Where a drag ended: the uids of the decision, empty texts where none. */
export interface DragEnd {
  overlapNodeUid: string;
  prevNodeUid: string;
  nextNodeUid: string;
}

declare module "../facade/events" {
  interface EngineEvents {
    /** On every move of a node drag, with the node that was pressed. */
    node_dragging: [node: MindMapNode];
    node_dragend: [drop: DragEnd];
  }
}

const CHECK_DRAG_OFFSET = 10;
const CHECK_INTERVAL = 300;
const BAR_LONG = 50;
const BAR_SHORT = 10;
const MIN_OFFSET = 10;

export interface DropTarget {
  overlapNode: MindMapNode | null;
  prevNode: MindMapNode | null;
  nextNode: MindMapNode | null;
  axis: Axis | null;
}

const noTarget = (): DropTarget => ({ overlapNode: null, prevNode: null, nextNode: null, axis: null });
const NO_DROP: DragEnd = { overlapNodeUid: "", prevNodeUid: "", nextNodeUid: "" };

export class Drag {
  static instanceName = "drag";
  isMousedown = false;
  isDragging = false;
  mousedownNode: MindMapNode | null = null;
  beingDragNodeList: MindMapNode[] = [];
  /** Candidate targets: deepest level first, breadth-first within a level. */
  nodeList: MindMapNode[] = [];
  target: DropTarget = noTarget();
  /** Each candidate's neighbours in place, worked out once per drag: the tree does not change under it. */
  private siblings = new Map<string, { prev: MindMapNode | null; next: MindMapNode | null }>();
  private mindMap: MindMap;
  private downX = 0;
  private downY = 0;
  private moveX = 0;
  private moveY = 0;
  private offsetX = 0;
  private offsetY = 0;
  private clone: G | SvgRect | null = null;
  private placeholder: SvgRect | null = null;
  private previewLine: Line | null = null;
  private checkTimer: ReturnType<typeof setTimeout> | null = null;
  private edgePan: EdgePan;
  /** "node_dragging" was announced and its "node_dragend" is still owed to the listeners. */
  private endOwed = false;

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    this.edgePan = new EdgePan(mindMap);
    mindMap.on("node_mousedown", this.onNodeMousedown);
    mindMap.on("mousemove", this.onMousemove);
    mindMap.on("node_mouseup", this.onMouseup);
    mindMap.on("mouseup", this.onMouseup);
    // A map loaded or replaced under the drag: the moved nodes and targets are gone.
    mindMap.on("before_set_data", this.cancel);
    mindMap.on("before_update_data", this.cancel);
  }

  // Pointer -----------------------------------------------------------------------------------------

  private onNodeMousedown = (node: MindMapNode, e: MouseEvent): void => {
    const mm = this.mindMap;
    if (mm.opt.readonly || e.button !== 0 || node.isRoot || node.isGeneralization) return;
    if (e.ctrlKey || e.metaKey) return;
    this.reset();
    this.isMousedown = true;
    this.mousedownNode = node;
    const p = mm.toPos(e.clientX, e.clientY);
    this.downX = p.x;
    this.downY = p.y;
  };

  private onMousemove = (e: MouseEvent): void => {
    if (!this.isMousedown || !this.mousedownNode) return;
    e.preventDefault();
    const mm = this.mindMap;
    const { x, y } = mm.toPos(e.clientX, e.clientY);
    this.moveX = x;
    this.moveY = y;
    if (!this.isDragging) {
      if (Math.abs(x - this.downX) <= CHECK_DRAG_OFFSET && Math.abs(y - this.downY) <= CHECK_DRAG_OFFSET)
        return;
      this.endOwed = true;
      mm.emit("node_dragging", this.mousedownNode);
      if (!this.start()) return;
    } else mm.emit("node_dragging", this.mousedownNode);
    this.edgePan.run(
      x,
      y,
      () => {
        this.moveClone();
        this.requestCheck();
      },
      () => {},
    );
  };

  private onMouseup = (): void => {
    if (!this.isMousedown) return;
    const wasDragging = this.isDragging;
    this.edgePan.stop();
    if (wasDragging) {
      // The decision is made here, at the release point and with the view as it is now: a check
      // still waiting for its timer would otherwise leave the decision of the place before.
      this.mindMap.scheduler.clearTimeout(this.checkTimer);
      this.checkTimer = null;
      this.check();
      this.endVisuals();
      this.drop();
    }
    this.announceEnd(NO_DROP);
    this.reset();
  };

  /** Ends a drag without dropping anything. */
  cancel = (): void => {
    if (!this.isMousedown) return;
    this.edgePan.stop();
    if (this.isDragging) this.endVisuals();
    this.announceEnd(NO_DROP);
    this.reset();
  };

  /** Every announced drag ends once for the listeners (the relation lines show again on it). */
  private announceEnd(drop: DragEnd): void {
    if (!this.endOwed) return;
    this.endOwed = false;
    this.mindMap.emit("node_dragend", drop);
  }

  // Start -------------------------------------------------------------------------------------------

  private start(): boolean {
    const mm = this.mindMap;
    const r = mm.renderer;
    const pressed = this.mousedownNode!;
    const box = pressed.getRect();
    this.offsetX = this.downX - box.left;
    this.offsetY = this.downY - box.top;
    if (r.findActiveNodeIndex(pressed) !== -1) {
      const picked = r.activeNodeList.filter((n) => !n.isRoot && !n.isGeneralization);
      const set = new Set(picked.map((n) => n.uid));
      const top = picked.filter((n) => !n.ancestors().some((a) => set.has(a.uid)));
      const order = treeOrder(r.root);
      this.beingDragNodeList = top.sort((a, b) => (order.get(a.uid) ?? 0) - (order.get(b.uid) ?? 0));
    } else this.beingDragNodeList = [pressed];
    if (!this.beingDragNodeList.length) return false;
    this.nodeList = this.collectCandidates();
    this.siblings = this.orderSiblings();
    this.makeClone();
    mm.execCommand("CLEAR_ACTIVE_NODE");
    this.isDragging = true;
    for (const n of this.beingDragNodeList) {
      n.startDrag();
      n.setOpacity(mm.opt.dragOpacityConfig.beingDragNodeOpacity);
      n.hideChildren();
    }
    return true;
  }

  private collectCandidates(): MindMapNode[] {
    const root = this.mindMap.renderer.root;
    if (!root) return [];
    const moved = new Set(this.beingDragNodeList.map((n) => n.uid));
    const levels: MindMapNode[][] = [];
    const queue: MindMapNode[] = [root];
    while (queue.length) {
      const n = queue.shift()!;
      // A moved branch is never a target, nor is anything inside it.
      if (moved.has(n.uid)) continue;
      (levels[n.layerIndex] ??= []).push(n);
      queue.push(...n.children);
    }
    return levels.reverse().flat();
  }

  private makeClone(): void {
    const mm = this.mindMap;
    const opt = mm.opt;
    if (this.beingDragNodeList.length > 1) {
      const c = opt.dragMultiNodeRectConfig;
      this.clone = mm.otherDraw.rect(c.width, c.height).radius(10).fill(c.fill);
      this.offsetX = c.width / 2;
      this.offsetY = c.height / 2;
    } else {
      const group = this.beingDragNodeList[0].group;
      if (!group) return;
      const clone = group.clone() as G;
      clone.find(".mm-expand-btn").forEach((el) => el.remove());
      mm.otherDraw.add(clone);
      this.clone = clone;
    }
    this.clone.opacity(opt.dragOpacityConfig.cloneNodeOpacity);
    this.clone.css({ "pointer-events": "none" } as Partial<CSSStyleDeclaration>);
    this.moveClone();
  }

  private toMap(x: number, y: number): { x: number; y: number } {
    const v = this.mindMap.view;
    return { x: (x - v.x) / v.scale, y: (y - v.y) / v.scale };
  }

  private moveClone(): void {
    if (!this.clone) return;
    const s = this.mindMap.view.scale;
    const p = this.toMap(this.moveX - this.offsetX, this.moveY - this.offsetY);
    // A copied node group carries its own translation; the copy is moved as a whole.
    this.clone.attr("transform", `translate(${p.x},${p.y})`);
    if (this.beingDragNodeList.length > 1)
      this.clone.attr("transform", `translate(${p.x},${p.y}) scale(${1 / s})`);
  }

  // Decision ----------------------------------------------------------------------------------------

  private requestCheck(): void {
    if (this.checkTimer) return;
    this.checkTimer = this.mindMap.scheduler.setTimeout(() => {
      this.checkTimer = null;
      if (this.isDragging) this.check();
    }, CHECK_INTERVAL);
  }

  /**
   * The siblings right before and after each candidate along its test's axis: a parent's drawn
   * children other than moved nodes (in the mind map, the root's children on the same side), ordered
   * by place. Sorted once per parent, so a check costs time linear in the number of candidates.
   */
  private orderSiblings(): Map<string, { prev: MindMapNode | null; next: MindMapNode | null }> {
    const layout = this.mindMap.opt.layout;
    const moved = new Set(this.beingDragNodeList.map((n) => n.uid));
    const out = new Map<string, { prev: MindMapNode | null; next: MindMapNode | null }>();
    const parents = new Set<MindMapNode>();
    for (const n of this.nodeList) if (n.parent) parents.add(n.parent);
    for (const parent of parents) {
      const kids = parent.children.filter((n) => !moved.has(n.uid));
      if (!kids.length) continue;
      const sides = new Map<string, MindMapNode[]>();
      const bySide = layout === "mindMap" && kids[0].layerIndex === 1;
      for (const n of kids) {
        const side = bySide ? n.dir : "";
        const list = sides.get(side);
        if (list) list.push(n);
        else sides.set(side, [n]);
      }
      const vertical = axisFor(layout, kids[0].layerIndex) === "vertical";
      const key = (n: MindMapNode) => (vertical ? n.top : n.left);
      for (const group of sides.values()) {
        const sorted = group.sort((a, b) => key(a) - key(b));
        sorted.forEach((n, i) =>
          out.set(n.uid, { prev: sorted[i - 1] ?? null, next: sorted[i + 1] ?? null }),
        );
      }
    }
    return out;
  }

  /** The boxes of a candidate's neighbours in place, under the current view. */
  private neighbours(node: MindMapNode): { prev: Rect | null; next: Rect | null } {
    const o = this.siblings.get(node.uid);
    return { prev: o?.prev?.getRect() ?? null, next: o?.next?.getRect() ?? null };
  }

  /** Decides the drop for the current pointer position and shows where the branch would land. */
  check(): void {
    const mm = this.mindMap;
    const r = mm.renderer;
    const layout = mm.opt.layout;
    for (const n of [this.target.overlapNode, this.target.prevNode, this.target.nextNode])
      if (n && r.findActiveNodeIndex(n) === -1 && n.nodeData.data.isActive)
        mm.execCommand("SET_NODE_ACTIVE", n, false);
    this.target = noTarget();
    const point = { x: this.moveX, y: this.moveY };
    for (const node of this.nodeList) {
      if (node.nodeData.data.isActive) mm.execCommand("SET_NODE_ACTIVE", node, false);
      if (this.target.axis) continue;
      const axis = axisFor(layout, node.layerIndex);
      const { prev, next } = this.neighbours(node);
      const d = decide(
        {
          box: node.getRect(),
          isRoot: node.isRoot,
          prev,
          next,
          reversed: isReversed(layout, node.layerIndex, node.dir),
        },
        axis,
        point,
        mm.view.scale,
      );
      if (!d) continue;
      this.target = {
        overlapNode: d.kind === "child" ? node : null,
        prevNode: d.kind === "after" ? node : null,
        nextNode: d.kind === "before" ? node : null,
        axis,
      };
    }
    this.drawPlaceholder();
  }

  // Placeholder -------------------------------------------------------------------------------------

  private clearPlaceholder(): void {
    this.placeholder?.remove();
    this.placeholder = null;
    this.previewLine?.remove();
    this.previewLine = null;
  }

  /** The side new children of a node grow to. */
  private growsLeft(node: MindMapNode): boolean {
    return node.dir === "left" || this.mindMap.opt.layout === "logicalStructureLeft";
  }

  private drawPlaceholder(): void {
    this.clearPlaceholder();
    const { overlapNode, prevNode, nextNode, axis } = this.target;
    const beside = prevNode ?? nextNode;
    if (!axis || (!overlapNode && !beside)) return;
    const mm = this.mindMap;
    const opt = mm.opt;
    const fishbone = /ishbone/.test(opt.layout);
    const target = (overlapNode ?? beside)!;
    if (fishbone && target.layerIndex <= 1 && overlapNode) {
      // The fishbone's spine and first bones show the decision by marking the node instead.
      mm.execCommand("SET_NODE_ACTIVE", overlapNode, true);
      return;
    }
    let x = 0;
    let y = 0;
    let rotated = false;
    if (beside) {
      const after = !!prevNode;
      const { prev, next } = this.neighbours(beside);
      const other = after ? next : prev;
      const s = mm.view.scale;
      const otherMap = other && {
        left: (other.left - mm.view.x) / s,
        top: (other.top - mm.view.y) / s,
        right: (other.right - mm.view.x) / s,
        bottom: (other.bottom - mm.view.y) / s,
      };
      if (axis === "vertical") {
        x = this.growsLeft(beside) ? beside.left + beside.width - BAR_LONG : beside.left;
        const edge = after ? beside.top + beside.height : beside.top;
        const gapEnd = otherMap
          ? after
            ? otherMap.top
            : otherMap.bottom
          : edge + (after ? MIN_OFFSET * 2 : -MIN_OFFSET * 2);
        y = (edge + gapEnd) / 2 - BAR_SHORT / 2;
      } else {
        rotated = true;
        const edge = after ? beside.left + beside.width : beside.left;
        const gapEnd = otherMap
          ? after
            ? otherMap.left
            : otherMap.right
          : edge + (after ? MIN_OFFSET * 2 : -MIN_OFFSET * 2);
        x = (edge + gapEnd) / 2 - BAR_SHORT / 2;
        y = beside.top;
      }
    } else if (overlapNode) {
      const kids = overlapNode.children.filter((c) => !this.beingDragNodeList.includes(c));
      const left = this.growsLeft(overlapNode);
      const horizontalRow =
        opt.layout === "organizationStructure" || (axis === "horizontal" && overlapNode.isRoot);
      const last = kids[kids.length - 1];
      if (horizontalRow) {
        rotated = true;
        if (last) {
          x = last.left + last.width + MIN_OFFSET;
          y = last.top;
        } else {
          x = overlapNode.left + overlapNode.width / 2 - BAR_SHORT / 2;
          y = overlapNode.top + overlapNode.height + MIN_OFFSET * 2;
        }
      } else if (last) {
        x = left ? last.left + last.width - BAR_LONG : last.left;
        y = last.top + last.height + MIN_OFFSET;
      } else {
        const margin = opt.hoverRectPadding * 2 + Number(mm.themeConfig.node?.marginX ?? 20);
        x = left ? overlapNode.left - margin - BAR_LONG : overlapNode.left + overlapNode.width + margin;
        y = overlapNode.top + overlapNode.height / 2 - BAR_SHORT / 2;
      }
    }
    const w = rotated ? BAR_SHORT : BAR_LONG;
    const h = rotated ? BAR_LONG : BAR_SHORT;
    const color = opt.dragPlaceholderRectFill || this.beingDragNodeList[0]?.style.lineStyle(true).color;
    this.placeholder = mm.otherDraw
      .rect(w, h)
      .move(x, y)
      .radius(5)
      .fill(color)
      .addClass("mm-drag-placeholder");
    const parent = overlapNode ?? beside?.parent;
    if (parent && !(fishbone && beside && beside.layerIndex <= 2)) {
      const lc = opt.dragPlaceholderLineConfig;
      const px = this.growsLeft(parent) ? parent.left : parent.left + parent.width;
      const py = parent.top + parent.height / 2;
      const bx = rotated ? x + w / 2 : this.growsLeft(parent) ? x + w : x;
      const by = rotated ? y : y + h / 2;
      this.previewLine = mm.otherDraw
        .line(px, py, bx, by)
        .stroke({ color: lc.color || color, width: lc.width })
        .addClass("mm-drag-preview-line");
    }
  }

  // Drop --------------------------------------------------------------------------------------------

  private endVisuals(): void {
    for (const n of this.beingDragNodeList) {
      n.setOpacity(1);
      n.showChildren();
      n.endDrag();
    }
    this.clone?.remove();
    this.clone = null;
    this.clearPlaceholder();
  }

  private drop(): void {
    const mm = this.mindMap;
    const opt = mm.opt;
    const { overlapNode, prevNode, nextNode } = this.target;
    const list = this.beingDragNodeList;
    const stopped = opt.beforeDragEnd?.({
      overlapNodeUid: overlapNode?.uid ?? "",
      prevNodeUid: prevNode?.uid ?? "",
      nextNodeUid: nextNode?.uid ?? "",
      beingDragNodeList: list,
    });
    if (!stopped) {
      if (overlapNode) {
        mm.execCommand("SET_NODE_ACTIVE", overlapNode, false);
        mm.execCommand("MOVE_NODE_TO", list, overlapNode);
      } else if (prevNode) {
        mm.execCommand("SET_NODE_ACTIVE", prevNode, false);
        mm.execCommand("INSERT_AFTER", list, prevNode);
      } else if (nextNode) {
        mm.execCommand("SET_NODE_ACTIVE", nextNode, false);
        mm.execCommand("INSERT_BEFORE", list, nextNode);
      } else if (opt.enableFreeDrag && list.length === 1) {
        const p = this.toMap(this.moveX - this.offsetX, this.moveY - this.offsetY);
        mm.execCommand("SET_NODE_CUSTOM_POSITION", list[0], p.x, p.y);
        mm.render();
      }
    }
    this.announceEnd({
      overlapNodeUid: overlapNode?.uid ?? "",
      prevNodeUid: prevNode?.uid ?? "",
      nextNodeUid: nextNode?.uid ?? "",
    });
  }

  private reset(): void {
    this.mindMap.scheduler.clearTimeout(this.checkTimer);
    this.checkTimer = null;
    this.isMousedown = false;
    this.isDragging = false;
    this.mousedownNode = null;
    this.beingDragNodeList = [];
    this.nodeList = [];
    this.siblings.clear();
    this.target = noTarget();
  }

  beforePluginRemove(): void {
    this.unbind();
  }

  beforePluginDestroy(): void {
    this.unbind();
  }

  private unbind(): void {
    const mm = this.mindMap;
    this.cancel();
    mm.off("node_mousedown", this.onNodeMousedown);
    mm.off("mousemove", this.onMousemove);
    mm.off("node_mouseup", this.onMouseup);
    mm.off("mouseup", this.onMouseup);
    mm.off("before_set_data", this.cancel);
    mm.off("before_update_data", this.cancel);
  }
}

/** Position of every drawn node in a depth-first, parent-before-children walk. */
function treeOrder(root: MindMapNode | null): Map<string, number> {
  const order = new Map<string, number>();
  let k = 0;
  const visit = (n: MindMapNode) => {
    order.set(n.uid, k++);
    n.children.forEach(visit);
  };
  if (root) visit(root);
  return order;
}
