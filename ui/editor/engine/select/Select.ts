// Rectangle selection: a drag with the selection button (or any button with Control held) draws a
// rectangle, and the nodes it touches become the selection.
import type { Polygon } from "@svgdotjs/svg.js";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { EdgePan } from "./EdgePan";

const CHECK_INTERVAL = 300;
const START_DISTANCE = 10;

/** Every drawn node and summary node, breadth-first from the root. */
export function drawnNodes(root: MindMapNode | null, withSummaries = true): MindMapNode[] {
  const out: MindMapNode[] = [];
  if (!root) return out;
  const queue = [root];
  while (queue.length) {
    const n = queue.shift()!;
    out.push(n);
    if (withSummaries) for (const g of n.generalizationList) out.push(g.generalizationNode);
    queue.push(...n.children);
  }
  return out;
}

export class Select {
  static instanceName = "select";
  isMousedown = false;
  isSelecting = false;
  mouseDownX = 0;
  mouseDownY = 0;
  mouseMoveX = 0;
  mouseMoveY = 0;
  rect: Polygon | null = null;
  private mindMap: MindMap;
  private cacheActiveList: MindMapNode[] = [];
  private checkTimer: ReturnType<typeof setTimeout> | null = null;
  private edgePan: EdgePan;

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    this.edgePan = new EdgePan(mindMap);
    mindMap.on("mousedown", this.onMousedown);
    mindMap.on("mousemove", this.onMousemove);
    mindMap.on("mouseup", this.onMouseup);
    mindMap.on("node_mouseup", this.onMouseup);
  }

  hasSelectRange(): boolean {
    return this.isSelecting;
  }

  private onMousedown = (e: MouseEvent): void => {
    const mm = this.mindMap;
    if (mm.opt.readonly) return;
    const selectButton = mm.opt.useLeftKeySelectionRightKeyDrag ? 0 : 2;
    if (e.button !== selectButton && !(e.ctrlKey || e.metaKey)) return;
    this.isMousedown = true;
    this.cacheActiveList = [...mm.renderer.activeNodeList];
    const { x, y } = mm.toPos(e.clientX, e.clientY);
    this.mouseDownX = x;
    this.mouseDownY = y;
    this.rect?.remove();
    this.rect = mm.svg.polygon().stroke({ color: "#0984e3" }).fill({ color: "rgba(9,132,227,0.3)" });
  };

  private onMousemove = (e: MouseEvent): void => {
    if (!this.isMousedown) return;
    const { x, y } = this.mindMap.toPos(e.clientX, e.clientY);
    this.mouseMoveX = x;
    this.mouseMoveY = y;
    if (Math.abs(x - this.mouseDownX) <= START_DISTANCE && Math.abs(y - this.mouseDownY) <= START_DISTANCE)
      return;
    this.isSelecting = true;
    this.edgePan.run(
      x,
      y,
      () => {
        this.drawRect();
        this.requestCheck();
      },
      (dx, dy) => {
        // The rectangle's start stays on the same map point.
        this.mouseDownX += dx;
        this.mouseDownY += dy;
      },
    );
  };

  private onMouseup = (): void => {
    if (!this.isMousedown) return;
    // A check still waiting for its timer runs now, so a quick drag selects what it covered.
    if (this.checkTimer) {
      this.mindMap.scheduler.clearTimeout(this.checkTimer);
      this.checkTimer = null;
      this.checkInNodes();
    }
    const r = this.mindMap.renderer;
    const now = r.activeNodeList;
    const before = this.cacheActiveList;
    const differs = now.length !== before.length || now.some((n) => !before.some((m) => m.uid === n.uid));
    if (differs) r.emitNodeActiveEvent();
    this.edgePan.stop();
    this.isMousedown = false;
    this.rect?.remove();
    this.rect = null;
    // The context menu or click that follows the release still sees that a rectangle was drawn.
    this.mindMap.scheduler.setTimeout(() => (this.isSelecting = false), 0);
  };

  private drawRect(): void {
    const x1 = this.mouseDownX;
    const y1 = this.mouseDownY;
    const x2 = this.mouseMoveX;
    const y2 = this.mouseMoveY;
    this.rect?.plot([
      [x1, y1],
      [x2, y1],
      [x2, y2],
      [x1, y2],
    ]);
  }

  private requestCheck(): void {
    if (this.checkTimer) return;
    this.checkTimer = this.mindMap.scheduler.setTimeout(() => {
      this.checkTimer = null;
      this.checkInNodes();
    }, CHECK_INTERVAL);
  }

  /** Selects the nodes that overlap the rectangle and deselects the others. */
  checkInNodes(): void {
    if (!this.isMousedown) return;
    const r = this.mindMap.renderer;
    const minX = Math.min(this.mouseDownX, this.mouseMoveX);
    const maxX = Math.max(this.mouseDownX, this.mouseMoveX);
    const minY = Math.min(this.mouseDownY, this.mouseMoveY);
    const maxY = Math.max(this.mouseDownY, this.mouseMoveY);
    for (const node of drawnNodes(r.root)) {
      const b = node.getRect();
      const inside = b.left < maxX && b.right > minX && b.top < maxY && b.bottom > minY;
      const active = r.findActiveNodeIndex(node) !== -1;
      if (inside && !active) {
        r.addNodeToActiveList(node);
        r.emitNodeActiveEvent();
      } else if (!inside && active) {
        r.removeNodeFromActiveList(node);
        r.emitNodeActiveEvent();
      }
    }
  }

  beforePluginRemove(): void {
    this.unbind();
  }

  beforePluginDestroy(): void {
    this.unbind();
  }

  private unbind(): void {
    const mm = this.mindMap;
    mm.off("mousedown", this.onMousedown);
    mm.off("mousemove", this.onMousemove);
    mm.off("mouseup", this.onMouseup);
    mm.off("node_mouseup", this.onMouseup);
    this.edgePan.stop();
    this.mindMap.scheduler.clearTimeout(this.checkTimer);
    this.rect?.remove();
  }
}
