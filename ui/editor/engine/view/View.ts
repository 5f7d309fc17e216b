// The view: one uniform scale and a translation on the drawing group, with pan, zoom about a point,
// fit, reset and restore.
import type { ViewData, ViewTransform } from "../utils/types";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";

/** Box of every drawn node (summaries included) in drawing coordinates; null without nodes. */
function drawingBox(root: MindMapNode | null) {
  if (!root) return null;
  const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  const add = (n: MindMapNode) => {
    box.left = Math.min(box.left, n.left);
    box.top = Math.min(box.top, n.top);
    box.right = Math.max(box.right, n.left + n.width);
    box.bottom = Math.max(box.bottom, n.top + n.height);
  };
  const stack = [root];
  while (stack.length) {
    const n = stack.pop()!;
    add(n);
    for (const g of n.generalizationList) add(g.generalizationNode);
    if (n.nodeData.data.expand !== false) for (const c of n.children) stack.push(c);
  }
  return box;
}

/** Translation t keeping the span [a + t, b + t] within [0, size], or covering it when wider. */
function clampAxis(t: number, a: number, b: number, size: number): number {
  const lo = Math.min(-a, size - b);
  const hi = Math.max(-a, size - b);
  return Math.min(Math.max(t, lo), hi);
}

export class View {
  scale = 1;
  x = 0;
  y = 0;
  sx = 0;
  sy = 0;
  private firstDrag = true;

  constructor(private mindMap: MindMap) {
    this.bind();
    if (mindMap.opt.viewData) this.setViewData(mindMap.opt.viewData as ViewData);
  }

  private bind(): void {
    const mm = this.mindMap;
    mm.on("mousedown", () => {
      if (mm.opt.isDisableDrag) return;
      this.sx = this.x;
      this.sy = this.y;
    });
    mm.on("drag", (e: MouseEvent, event: { mousemoveOffset: { x: number; y: number } }) => {
      if (e.ctrlKey || e.metaKey || mm.opt.isDisableDrag) return;
      if (this.firstDrag) {
        this.firstDrag = false;
        if (mm.renderer.activeNodeList.length) mm.execCommand("CLEAR_ACTIVE_NODE");
      }
      this.x = this.sx + event.mousemoveOffset.x;
      this.y = this.sy + event.mousemoveOffset.y;
      this.transform();
    });
    mm.on("mouseup", () => {
      this.firstDrag = true;
    });
    mm.on("mousewheel", (e: WheelEvent, dirs: string[], _ev: unknown, isTouchPad: boolean) =>
      this.onWheel(e, dirs, isTouchPad),
    );
    mm.on("resize", () => {
      if (mm.opt.isLimitMindMapInCanvas) this.transform();
    });
  }

  private onWheel(e: WheelEvent, dirs: string[], isTouchPad: boolean): void {
    const opt = this.mindMap.opt;
    if (opt.customHandleMousewheel) {
      opt.customHandleMousewheel(e);
      return;
    }
    if ((opt.mousewheelAction === "zoom" || e.ctrlKey || e.metaKey) && !opt.disableMouseWheelZoom) {
      let cx: number | undefined;
      let cy: number | undefined;
      if (opt.mouseScaleCenterUseMousePosition) {
        const p = this.mindMap.toPos(e.clientX, e.clientY);
        [cx, cy] = [p.x, p.y];
      }
      const list = isTouchPad ? dirs.filter((d) => d !== "left" && d !== "right") : dirs;
      const zoomIn = list.includes("up") || list.includes("left");
      const zoomOut = list.includes("down") || list.includes("right");
      const reverse = !opt.mousewheelZoomActionReverse;
      if (zoomIn) reverse ? this.narrow(cx, cy, isTouchPad) : this.enlarge(cx, cy, isTouchPad);
      else if (zoomOut) reverse ? this.enlarge(cx, cy, isTouchPad) : this.narrow(cx, cy, isTouchPad);
      return;
    }
    let stepX = opt.mousewheelMoveStep;
    let stepY = opt.mousewheelMoveStep;
    if (isTouchPad) {
      stepX = Math.abs(e.deltaX);
      stepY = Math.abs(e.deltaY);
    }
    let dx = 0;
    let dy = 0;
    if (dirs.includes("down")) dy = -stepY;
    if (dirs.includes("up")) dy = stepY;
    if (dirs.includes("left")) dx = stepX;
    if (dirs.includes("right")) dx = -stepX;
    this.translateXY(dx * opt.translateRatio, dy * opt.translateRatio);
  }

  /**
   * With `isLimitMindMapInCanvas`, the drawing may not be moved past the container's edges: a drawing
   * that fits stays wholly inside, a larger one always covers the container. Presentation mode
   * (`demonstrating`) moves the view itself and switches this off.
   */
  private clamp(): void {
    if (!this.mindMap.opt.isLimitMindMapInCanvas || this.mindMap.demonstrating) return;
    const box = drawingBox(this.mindMap.renderer.root);
    if (!box) return;
    const s = this.scale;
    this.x = clampAxis(this.x, box.left * s, box.right * s, this.mindMap.width);
    this.y = clampAxis(this.y, box.top * s, box.bottom * s, this.mindMap.height);
  }

  /** Applies the state to the drawing and announces the view. */
  transform(): void {
    this.clamp();
    const draw = this.mindMap.draw;
    if (draw)
      draw.node.setAttribute("transform", `matrix(${this.scale},0,0,${this.scale},${this.x},${this.y})`);
    this.mindMap.emit("view_data_change", this.getTransformData());
  }

  translateXY(dx: number, dy: number): void {
    if (dx === 0 && dy === 0) return;
    this.x += dx;
    this.y += dy;
    this.transform();
    this.emitTranslate();
  }

  /**
   * Moves the view by the least that brings the node's whole box, grown by `margin` pixels on every
   * side, inside the container; a box larger than the container keeps its left and top edges in.
   */
  bringIntoView(node: MindMapNode, margin = 0): void {
    const mm = this.mindMap;
    const r = node.getRect();
    const b = {
      left: r.left - margin,
      top: r.top - margin,
      right: r.right + margin,
      bottom: r.bottom + margin,
    };
    let dx = 0;
    let dy = 0;
    if (b.left < 0) dx = -b.left;
    else if (b.right > mm.width) dx = Math.max(mm.width - b.right, -b.left);
    if (b.top < 0) dy = -b.top;
    else if (b.bottom > mm.height) dy = Math.max(mm.height - b.bottom, -b.top);
    this.translateXY(dx, dy);
  }

  translateX(dx: number): void {
    if (dx === 0) return;
    this.x += dx;
    this.transform();
    this.emitTranslate();
  }

  translateY(dy: number): void {
    if (dy === 0) return;
    this.y += dy;
    this.transform();
    this.emitTranslate();
  }

  translateXTo(x: number): void {
    this.x = x;
    this.transform();
    this.emitTranslate();
  }

  translateYTo(y: number): void {
    this.y = y;
    this.transform();
    this.emitTranslate();
  }

  private emitTranslate(): void {
    this.mindMap.emit("translate", this.x, this.y);
  }

  private emitScale(): void {
    this.mindMap.emit("scale", this.scale);
    this.emitTranslate();
  }

  private get minScale(): number {
    return this.mindMap.opt.minZoomRatio / 100;
  }

  private get maxScale(): number {
    const r = this.mindMap.opt.maxZoomRatio;
    return r === -1 ? Infinity : r / 100;
  }

  private step(isTouchPad: boolean): number {
    const r = this.mindMap.opt.scaleRatio;
    return isTouchPad ? r / 5 : r;
  }

  /** Rounded so that repeated steps land on whole percentages (1.2, 1.4 ...). */
  private static round(v: number): number {
    return Math.round(v * 1e6) / 1e6;
  }

  enlarge(cx?: number, cy?: number, isTouchPad = false): void {
    const s = Math.min(View.round(this.scale + this.step(isTouchPad)), this.maxScale);
    this.scaleInCenter(s, cx, cy);
    this.transform();
    this.emitScale();
  }

  narrow(cx?: number, cy?: number, isTouchPad = false): void {
    const s = Math.max(View.round(this.scale - this.step(isTouchPad)), this.minScale);
    this.scaleInCenter(s, cx, cy);
    this.transform();
    this.emitScale();
  }

  /** Zooms to s keeping the drawing point under (cx, cy) in place; the container centre by default. */
  scaleInCenter(s: number, cx?: number, cy?: number): void {
    const px = cx ?? this.mindMap.width / 2;
    const py = cy ?? this.mindMap.height / 2;
    const k = 1 - s / this.scale;
    this.x += (px - this.x) * k;
    this.y += (py - this.y) * k;
    this.scale = s;
  }

  setScale(s: number, cx?: number, cy?: number): void {
    if (cx !== undefined && cy !== undefined) this.scaleInCenter(s, cx, cy);
    else this.scale = s;
    this.transform();
    this.emitScale();
  }

  reset(): void {
    const scaleChanged = this.scale !== 1;
    const moved = this.x !== 0 || this.y !== 0;
    this.scale = 1;
    this.x = 0;
    this.y = 0;
    this.transform();
    if (scaleChanged) this.mindMap.emit("scale", this.scale);
    if (moved || scaleChanged) this.emitTranslate();
  }

  /** Fits the drawing into the container with the padding kept free on every side. */
  fit(getRect?: () => DOMRect, enlarge = false, padding = this.mindMap.opt.fitPadding): void {
    const draw = this.mindMap.draw;
    if (!draw) return;
    const screen = getRect ? getRect() : (draw.node as SVGGraphicsElement).getBoundingClientRect();
    const w = screen.width / this.scale;
    const h = screen.height / this.scale;
    if (!w || !h) return;
    const W = this.mindMap.width - padding * 2;
    const H = this.mindMap.height - padding * 2;
    let s: number;
    let centreX = true;
    let centreY = true;
    if (w <= W && h <= H && !enlarge) s = 1;
    else if (w / h > W / H) {
      s = W / w;
      centreX = false;
    } else {
      s = H / h;
      centreY = false;
    }
    this.setScale(s);
    const after = getRect ? getRect() : (draw.node as SVGGraphicsElement).getBoundingClientRect();
    // Measured now: the container may have moved on the page since it was last sized.
    const el = this.mindMap.el.getBoundingClientRect();
    const left = after.left - el.left;
    const top = after.top - el.top;
    const targetX = padding + (centreX ? (W - after.width) / 2 : 0);
    const targetY = padding + (centreY ? (H - after.height) / 2 : 0);
    this.translateXY(targetX - left, targetY - top);
  }

  getTransformData(): ViewData {
    const s = this.scale;
    const transform: ViewTransform = {
      scaleX: s,
      scaleY: s,
      shear: 0,
      rotate: 0,
      translateX: this.x,
      translateY: this.y,
      originX: 0,
      originY: 0,
      a: s,
      b: 0,
      c: 0,
      d: s,
      e: this.x,
      f: this.y,
    };
    return { transform, state: { scale: s, x: this.x, y: this.y, sx: this.sx, sy: this.sy } };
  }

  setViewData(viewData: ViewData | null | undefined): void {
    if (!viewData?.state) return;
    const st = viewData.state;
    this.scale = Number(st.scale) || 1;
    this.x = Number(st.x) || 0;
    this.y = Number(st.y) || 0;
    this.sx = Number(st.sx) || 0;
    this.sy = Number(st.sy) || 0;
    this.transform();
    this.emitScale();
  }
}
