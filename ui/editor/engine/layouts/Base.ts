// Shared machinery of the layouts: making or reusing live nodes, margins, the root's start position,
// subtree boundaries, pushing siblings apart, and plotting lines, expand buttons and summaries.
import { CONSTANTS, initRootNodePositionMap } from "../utils/constants";
import type { EngineContext } from "../utils/engineTypes";
import type { NodeRecord } from "../utils/types";
import { createUid, linkLiveNode } from "../utils/tree";
import { asyncRun } from "../utils/timing";
import { MindMapNode, normalizeRecord } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { LruStore } from "./LruStore";
import { dataChanged, type DataShadow } from "../node/dataShadow";
import { createFoldLine, cubicBezierPath, PointBox, quadraticCurvePath } from "./lines";

type LiveRecord = NodeRecord & { _node?: MindMapNode };

export abstract class Base {
  mindMap: EngineContext;
  renderer: Renderer;
  root: MindMapNode | null = null;
  lru: LruStore<MindMapNode>;
  /** Pending vertical moves of whole subtrees, applied once after the adjustment step. */
  protected offsets = new Map<MindMapNode, number>();
  protected offsetsX = new Map<MindMapNode, number>();
  /** Sibling pushes recorded by `updateBrothers`, at the node each starts from; and per side. */
  private pushes = new Map<MindMapNode, number>();
  private sidePushes = new Map<MindMapNode, number>();
  private pushShare: number[] = [];

  constructor(renderer: Renderer) {
    this.renderer = renderer;
    this.mindMap = renderer.mindMap;
    this.lru = new LruStore(this.mindMap.opt.maxNodeCacheCount);
  }

  abstract doLayout(callback: (root: MindMapNode) => void): void;

  /** Called before another layout takes over. */
  beforeChange(): void {}

  protected runSteps(steps: Array<() => void>, callback: (root: MindMapNode) => void): void {
    asyncRun(steps, () => callback(this.root!));
  }

  protected getMarginX(layerIndex: number): number {
    const t = this.mindMap.themeConfig;
    const pad = this.mindMap.opt.hoverRectPadding;
    return (layerIndex === 1 ? t.second.marginX : t.node.marginX) + pad * 2;
  }

  protected getMarginY(layerIndex: number): number {
    const t = this.mindMap.themeConfig;
    const pad = this.mindMap.opt.hoverRectPadding;
    return (layerIndex === 1 ? t.second.marginY : t.node.marginY) + pad * 2;
  }

  private isHighLayer(layer: number): boolean {
    return layer <= 1;
  }

  /** Step 1 for one record: reuse its live node when possible, else make one. */
  protected createNode(
    record: LiveRecord,
    parent: MindMapNode | null,
    isRoot: boolean,
    layerIndex: number,
  ): MindMapNode {
    const r = this.renderer;
    const sources = r.renderSourceList;
    const changeTheme = sources.includes(CONSTANTS.CHANGE_THEME);
    const changeLayout = sources.includes(CONSTANTS.CHANGE_LAYOUT);
    const uid = record.data.uid as string | undefined;
    let node: MindMapNode;
    let shadow: DataShadow | null = null;
    let layerTypeChanged = false;
    let reused = false;
    if (record._node && !r.reRender) {
      node = record._node;
      shadow = node.dataShadow;
      layerTypeChanged = this.isHighLayer(node.layerIndex) !== this.isHighLayer(layerIndex);
      node.reset();
      normalizeRecord(record);
      node.nodeData = record;
      reused = true;
    } else if (uid && !r.reRender && (this.lru.has(uid) || r.previousNode(uid))) {
      node = (this.lru.get(uid) ?? r.previousNode(uid))!;
      shadow = node.dataShadow;
      layerTypeChanged = this.isHighLayer(node.layerIndex) !== this.isHighLayer(layerIndex);
      node.reset();
      node.nodeData = normalizeRecord(record);
      linkLiveNode(record, node);
      reused = true;
    } else {
      if (!uid) record.data.uid = createUid();
      node = new MindMapNode({
        data: record,
        mindMap: this.mindMap,
        renderer: r,
        uid: record.data.uid as string,
        layerIndex,
        isRoot,
        parent,
      });
      linkLiveNode(record, node);
    }
    node.layerIndex = layerIndex;
    node.isRoot = isRoot;
    node.parent = isRoot ? null : parent;
    if (reused) {
      if (changeLayout) node.needRedrawPlaceholder = true;
      const data = record.data;
      const changed = dataChanged(shadow, data);
      if (changeTheme || layerTypeChanged || data.resetRichText || data.needUpdate || changed) {
        delete data.needUpdate;
        node.getSize();
        node.needLayout = true;
      }
    } else {
      node.getSize();
    }
    r.markRendered(node);
    // A full store takes nothing new, and a reused node is in it already or was refused before.
    if (!reused || !this.lru.isFull) this.lru.add(node.uid, node);
    if (record.data.isActive) r.addToActiveListQuiet(node);
    else if (r.activeNodeList.length && r.findActiveNodeIndex(node) !== -1) record.data.isActive = true;
    if (isRoot) this.root = node;
    else parent!.children.push(node);
    if (changeTheme) for (const g of node.generalizationList) g.generalizationNode.dataShadow = null;
    node.createGeneralizationNode();
    return node;
  }

  /** Pre-order walk over the visible records, making their live nodes (iterative: maps can be deep). */
  protected walkRecords(
    before: (
      node: MindMapNode,
      parent: MindMapNode | null,
      isRoot: boolean,
      layer: number,
      index: number,
    ) => void,
    after: ((node: MindMapNode) => void) | null,
  ): void {
    const rootRec = this.renderer.renderTree as LiveRecord | null;
    if (!rootRec) return;
    // Parallel stacks instead of a frame object per record: a pass over a large map makes no
    // garbage per node. A null record marks the post-order visit of the node beside it.
    const recs: Array<LiveRecord | null> = [rootRec];
    const parents: Array<MindMapNode | null> = [null];
    const layers: number[] = [0];
    const indices: number[] = [0];
    while (recs.length) {
      const rec = recs.pop() as LiveRecord | null;
      const parent = parents.pop() as MindMapNode | null;
      const layer = layers.pop()!;
      const index = indices.pop()!;
      if (!rec) {
        after!(parent!);
        continue;
      }
      const isRoot = parent === null;
      const node = this.createNode(rec, parent, isRoot, layer);
      before(node, parent, isRoot, layer, index);
      if (after) {
        recs.push(null);
        parents.push(node);
        layers.push(0);
        indices.push(0);
      }
      if (rec.data.expand !== false) {
        const kids = rec.children ?? [];
        for (let i = kids.length - 1; i >= 0; i--) {
          recs.push(kids[i] as LiveRecord);
          parents.push(node);
          layers.push(layer + 1);
          indices.push(i);
        }
      }
    }
  }

  /** Walk over live nodes in pre-order, optional post-order (iterative). */
  protected walkNodes(
    before: ((node: MindMapNode) => void) | null,
    after: ((node: MindMapNode) => void) | null = null,
    from: MindMapNode | null = this.root,
  ): void {
    if (!from) return;
    // The flag marks the second visit of a node: its post-order one, after its children. Two
    // parallel stacks, so that a walk over a large map makes no garbage per node.
    const nodes: MindMapNode[] = [from];
    const done: boolean[] = [false];
    while (nodes.length) {
      const n = nodes.pop()!;
      if (done.pop()) {
        after!(n);
        continue;
      }
      before?.(n);
      if (after) {
        nodes.push(n);
        done.push(true);
      }
      for (let i = n.children.length - 1; i >= 0; i--) {
        nodes.push(n.children[i]);
        done.push(false);
      }
    }
  }

  protected setRootPosition(node: MindMapNode): void {
    const pos = this.mindMap.opt.initRootNodePosition;
    const one = (value: unknown, S: number, s: number) => {
      if (typeof value === "number") return value;
      if (typeof value === "string") {
        if (value in initRootNodePositionMap) return (S - s) * initRootNodePositionMap[value];
        if (/^\d+(\.\d+)?%$/.test(value)) return (parseFloat(value) / 100) * S;
      }
      return (S - s) / 2;
    };
    const ok = Array.isArray(pos) && pos.length >= 2;
    node.left = ok ? one(pos[0], this.mindMap.width, node.width) : (this.mindMap.width - node.width) / 2;
    node.top = ok ? one(pos[1], this.mindMap.height, node.height) : (this.mindMap.height - node.height) / 2;
  }

  /**
   * Pushes the node's siblings (earlier up, later down) and then its ancestors' siblings; with
   * `sameSide` only the siblings on the node's side. The push is recorded once per level, at the
   * node it starts from, and shared out among the siblings when the moves are applied: pushing
   * each sibling at once made a pass over a wide or deep map quadratic in the number of siblings.
   */
  protected updateBrothers(node: MindMapNode, amount: number, sameSide = false): void {
    const pushes = sameSide ? this.sidePushes : this.pushes;
    for (let n: MindMapNode | null = node; n?.parent; n = n.parent)
      pushes.set(n, (pushes.get(n) ?? 0) + amount);
  }

  /** Records a move of a node's whole subtree, applied by `applyOffsets`. */
  protected addOffset(node: MindMapNode, dx: number, dy: number): void {
    if (dy) this.offsets.set(node, (this.offsets.get(node) ?? 0) + dy);
    if (dx) this.offsetsX.set(node, (this.offsetsX.get(node) ?? 0) + dx);
  }

  /** Applies the pending subtree moves; a node with a custom position keeps its descendants in place. */
  protected applyOffsets(): void {
    const pushing = this.pushes.size > 0 || this.sidePushes.size > 0;
    if ((!this.offsets.size && !this.offsetsX.size && !pushing) || !this.root) return;
    const nodes: MindMapNode[] = [this.root];
    const xs: number[] = [0];
    const ys: number[] = [0];
    while (nodes.length) {
      const n = nodes.pop()!;
      const dx = xs.pop()! + (this.offsetsX.get(n) ?? 0);
      const dy = ys.pop()! + (this.offsets.get(n) ?? 0);
      if (dx) n.left = n.left + dx;
      if (dy) n.top = n.top + dy;
      const custom = n.hasCustomPosition();
      const kids = n.children;
      if (pushing && kids.length > 1) this.sharePushes(kids);
      for (let i = 0; i < kids.length; i++) {
        nodes.push(kids[i]);
        xs.push(custom ? 0 : dx);
        ys.push((custom ? 0 : dy) + (pushing && kids.length > 1 ? this.pushShare[i] : 0));
      }
    }
    this.offsets.clear();
    this.offsetsX.clear();
    this.pushes.clear();
    this.sidePushes.clear();
  }

  /**
   * Each sibling's share of the pushes recorded among them, into `pushShare`: what the siblings
   * before it pushed down less what those after it pushed up. A sibling with a custom position stays.
   */
  private sharePushes(kids: MindMapNode[]): void {
    const share = this.pushShare;
    share.length = kids.length;
    let total = 0;
    for (let i = 0; i < kids.length; i++) total += this.pushes.get(kids[i]) ?? 0;
    let before = 0;
    for (let i = 0; i < kids.length; i++) {
      const own = this.pushes.get(kids[i]) ?? 0;
      share[i] = before - (total - before - own);
      before += own;
    }
    if (this.sidePushes.size) {
      // Per side: only siblings on the same side push each other.
      const totals = new Map<string, number>();
      for (const k of kids) {
        const own = this.sidePushes.get(k);
        if (own) totals.set(k.dir, (totals.get(k.dir) ?? 0) + own);
      }
      if (totals.size) {
        const befores = new Map<string, number>();
        for (let i = 0; i < kids.length; i++) {
          const k = kids[i];
          const sideTotal = totals.get(k.dir) ?? 0;
          const own = this.sidePushes.get(k) ?? 0;
          const sideBefore = befores.get(k.dir) ?? 0;
          share[i] += sideBefore - (sideTotal - sideBefore - own);
          if (own) befores.set(k.dir, sideBefore + own);
        }
      }
    }
    for (let i = 0; i < kids.length; i++) if (kids[i].hasCustomPosition()) share[i] = 0;
  }

  /** Moves a node and its subtree at once; descendants of a node with a custom position stay. */
  moveSubtree(node: MindMapNode, dx: number, dy: number): void {
    if (!dx && !dy) return;
    const stack = [node];
    while (stack.length) {
      const n = stack.pop()!;
      if (dx) n.left = n.left + dx;
      if (dy) n.top = n.top + dy;
      if (!n.hasCustomPosition()) for (const c of n.children) stack.push(c);
    }
  }

  /** The node's expand-button size when it has children in its data (collapsed ones count). */
  /** Records the height a stacked branch takes: the node with its button and margin, then its
   *  children's own stacked heights (children first, as a post-order walk gives them). */
  protected recordStackedHeight(node: MindMapNode, heights: Map<MindMapNode, number>): void {
    let sum = node.height + this.btnSize(node) + this.getMarginY(node.layerIndex);
    for (const c of node.children) sum += heights.get(c)!;
    heights.set(node, sum);
  }

  protected btnSize(node: MindMapNode): number {
    return node.nodeData.children?.length ? this.mindMap.opt.expandBtnSize : 0;
  }

  /** Box of a node and its drawn descendants, widened by their summaries. */
  getNodeBoundaries(nodes: MindMapNode[], dir: "h" | "v", owner?: MindMapNode) {
    let left = Infinity;
    let right = -Infinity;
    let top = Infinity;
    let bottom = -Infinity;
    const margin = Number(this.mindMap.themeConfig.generalizationNodeMargin) || 0;
    const stack = [...nodes];
    while (stack.length) {
      const n = stack.pop()!;
      let l = n.left;
      let r = n.left + n.width;
      let b = n.top + n.height;
      if (n !== owner && n.generalizationList.length && n.nodeData.data.expand !== false) {
        if (dir === "h") {
          l -= n._generalizationNodeWidth + margin;
          r += n._generalizationNodeWidth + margin;
        } else b += n._generalizationNodeHeight + margin;
      }
      left = Math.min(left, l);
      right = Math.max(right, r);
      top = Math.min(top, n.top);
      bottom = Math.max(bottom, b);
      for (const c of n.children) stack.push(c);
    }
    return {
      left,
      right,
      top,
      bottom,
      generalizationLineMargin: Number(this.mindMap.themeConfig.generalizationLineMargin) || 0,
      generalizationNodeMargin: margin,
    };
  }

  /** Size of the expand button as the line geometry counts it. */
  protected lineBtnSize(node: MindMapNode): number {
    const opt = this.mindMap.opt;
    return opt.alwaysShowExpandBtn && !node.isRoot ? opt.expandBtnSize : 0;
  }

  /** Lines from a node to its children, growing right or left. */
  protected plotHorizontalLines(node: MindMapNode): void {
    // Most nodes of a large map are leaves: nothing to plot, no style to resolve.
    if (!node.children.length) {
      if (node.linePaths.length) node.linePaths = [];
      return;
    }
    const theme = this.mindMap.themeConfig;
    const lineStyle = String(node.getStyle("lineStyle", true));
    const useLine = !!theme.nodeUseLineStyle;
    const s = this.lineBtnSize(node);
    const radius = Number(theme.lineRadius) || 0;
    const paths: string[] = new Array(node.children.length);
    node.children.forEach((child, i) => {
      const left = child.dir === "left";
      const sx = left ? node.left - s : node.left + node.width + s;
      const sy = useLine && !node.isRoot ? node.top + node.height : node.top + node.height / 2;
      const ex = left ? child.left + child.width : child.left;
      const ey = useLine ? child.top + child.height : child.top + child.height / 2;
      const u = (this.getMarginX(child.layerIndex) - s) * 0.6 * (left ? -1 : 1);
      // A re-layout after one edit leaves most lines where they were: their texts are kept.
      const g = child.lineGeom;
      if (
        child.lineD &&
        g[0] === sx &&
        g[1] === sy &&
        g[2] === ex &&
        g[3] === ey &&
        g[4] === u &&
        g[5] === node.left &&
        g[6] === node.width &&
        child.lineKey === lineStyle &&
        child.lineRadius === radius &&
        child.lineUseLine === useLine &&
        child.lineFromRoot === node.isRoot
      ) {
        paths[i] = child.lineD;
        return;
      }
      const tailX = left ? child.left : child.left + child.width;
      const tail = useLine ? ` L${tailX},${ey}` : "";
      // The line's box as its text will read, for the drawing's test against the view.
      const box = new PointBox();
      if (useLine) box.add(tailX, ey);
      let d: string;
      if (lineStyle === "curve") {
        const fromCentre = node.isRoot && !theme.rootLineStartPositionKeepSameInCurve;
        const x1 = fromCentre ? node.left + node.width / 2 : sx;
        const y1 = fromCentre ? node.top + node.height / 2 : sy;
        d =
          (node.isRoot && !theme.rootLineKeepSameInCurve
            ? quadraticCurvePath(x1, y1, ex, ey, false, box)
            : cubicBezierPath(x1, y1, ex, ey, false, box)) + tail;
      } else if (lineStyle === "direct") {
        d = `M${sx},${sy} L${ex},${ey}` + tail;
        box.add(sx, sy);
        box.add(ex, ey);
      } else
        d =
          createFoldLine(
            [
              [sx, sy],
              [sx + u, sy],
              [sx + u, ey],
              [ex, ey],
            ],
            radius,
            box,
          ) + tail;
      child.lineGeom = [sx, sy, ex, ey, u, node.left, node.width];
      child.lineKey = lineStyle;
      child.lineRadius = radius;
      child.lineUseLine = useLine;
      child.lineFromRoot = node.isRoot;
      child.lineD = d;
      child.lineBounds = box.bounds();
      paths[i] = d;
    });
    node.linePaths = paths;
  }

  protected placeExpandBtn(node: MindMapNode): void {
    const size = this.mindMap.opt.expandBtnSize;
    const left = node.dir === "left";
    const y = this.mindMap.themeConfig.nodeUseLineStyle ? node.height : node.height / 2;
    const x = left ? -size : node.width;
    node.expandBtnPos.x = x;
    node.expandBtnPos.y = y;
    this.setHitArea(node, x, 0, size, node.height);
  }

  /** Sets the expand button's hit area, marking it for redrawing when it changed. */
  protected setHitArea(node: MindMapNode, x: number, y: number, width: number, height: number): void {
    const r = node.expandBtnPlaceholderRect;
    if (r.x !== x || r.y !== y || r.width !== width || r.height !== height) node.needRedrawPlaceholder = true;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
  }

  /** Summaries to the right (or left) of what they span, centred on it. */
  protected placeHorizontalGeneralizations(node: MindMapNode, forceLeft = false): void {
    for (const item of node.generalizationList) {
      const spanned = item.range ? node.children.slice(item.range[0], item.range[1] + 1) : [node];
      if (!spanned.length) continue;
      const left = forceLeft || (spanned[0] ?? node).dir === "left";
      const b = this.getNodeBoundaries(spanned, "h", node);
      const x = left ? b.left - b.generalizationLineMargin : b.right + b.generalizationLineMargin;
      const mid = (b.top + b.bottom) / 2;
      const bulge = left ? -20 : 20;
      item.lineD = `M${x},${b.top} Q${x + bulge},${mid} ${x},${b.bottom}`;
      const g = item.generalizationNode;
      g.dir = left ? "left" : "right";
      g.left = left ? x - b.generalizationNodeMargin - g.width : x + b.generalizationNodeMargin;
      g.top = mid - g.height / 2;
    }
  }
}
