// Organisation charts. "organizationStructure" grows downward level by level, each row centred under
// its parent; "catalogOrganization" puts the first level in a row under the root and lists deeper nodes
// downward under their parent, like a table of contents.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { cubicBezierPath, quadraticCurvePath } from "./lines";
import { Base } from "./Base";

const TRUNK_INDENT = 0.3;

/** What the step after an organisation chart's adjustment may read and move. */
export interface OrganizationLayout {
  root: MindMapNode | null;
  /** The first level's horizontal margin. */
  firstLevelGap(): number;
  subtreeExtent(node: MindMapNode): { left: number; right: number };
  shiftSubtree(node: MindMapNode, dx: number): void;
}

abstract class OrgBase extends Base implements OrganizationLayout {
  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [
        () => this.computedBaseValue(),
        () => this.computedLeftValue(),
        () => {
          this.adjustLeftValue();
          this.mindMap.opt.afterOrganizationAdjust?.(this);
        },
      ],
      (root) => {
        this.walkNodes((node) => {
          this.plotLines(node);
          this.placeBtn(node);
          this.placeGeneralizations(node);
        });
        callback(root);
      },
    );
  }

  protected abstract computedBaseValue(): void;
  protected abstract computedLeftValue(): void;
  /** The adjustment step; the option `afterOrganizationAdjust` runs after it. */
  protected abstract adjustLeftValue(): void;
  protected abstract plotLines(node: MindMapNode): void;
  protected abstract placeBtn(node: MindMapNode): void;
  protected abstract placeGeneralizations(node: MindMapNode): void;

  subtreeExtent(node: MindMapNode): { left: number; right: number } {
    const b = this.getNodeBoundaries([node], "h");
    return { left: b.left, right: b.right };
  }

  shiftSubtree(node: MindMapNode, dx: number): void {
    this.moveSubtree(node, dx, 0);
  }

  firstLevelGap(): number {
    return this.getMarginX(1);
  }

  protected heightWithSummaries(node: MindMapNode): number {
    return Math.max(node.height, node.generalizationList.length ? node._generalizationNodeHeight : 0);
  }

  /** Stub from the parent, a bar over the children, and a drop to each child (ends on its bottom when above). */
  protected barLines(node: MindMapNode, l: number, s: number): string[] {
    const cx = node.left + node.width / 2;
    const b = node.top + node.height;
    const y = b + l;
    const centres = node.children.map((c) => c.left + c.width / 2);
    const lo = Math.min(cx, ...centres);
    const hi = Math.max(cx, ...centres);
    return node.children.map((c, i) => {
      const end = c.top < y ? c.top + c.height : c.top;
      const drop = `M${centres[i]},${y} L${centres[i]},${end}`;
      // The stub and the bar travel with the first child's line.
      return i === 0 ? `M${cx},${b + s} L${cx},${y} M${lo},${y} L${hi},${y} ${drop}` : drop;
    });
  }
}

export class OrganizationStructure extends OrgBase {
  private area = new Map<MindMapNode, { w: number; w2: number }>();

  constructor(renderer: Renderer) {
    super(renderer);
  }

  protected computedBaseValue(): void {
    this.area.clear();
    this.walkRecords(
      (node, parent, isRoot, layer) => {
        node.dir = "";
        if (isRoot) this.setRootPosition(node);
        else node.top = parent!.top + parent!.height + this.getMarginX(layer);
      },
      (node) => {
        const n = node.children.length;
        const gap = this.getMarginY(node.layerIndex + 1);
        const w = n ? node.children.reduce((s, c) => s + c.width, 0) + (n + 1) * gap : 0;
        const summary = node.generalizationList.length ? node._generalizationNodeWidth + gap : 0;
        this.area.set(node, { w, w2: Math.max(w, summary) });
      },
    );
  }

  protected computedLeftValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      let left = node.left + node.width / 2 - this.area.get(node)!.w / 2 + gap;
      for (const c of node.children) {
        c.left = left;
        left += c.width + gap;
      }
    });
  }

  protected adjustLeftValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false) return;
      const excess = this.area.get(node)!.w2 - 2 * this.getMarginY(node.layerIndex + 1) - node.width;
      if (excess > 0) this.partSiblings(node, excess / 2);
    });
    this.applyOffsets();
  }

  private partSiblings(node: MindMapNode, amount: number): void {
    for (let n = node; n.parent; n = n.parent) {
      const list = n.parent.children;
      const index = list.indexOf(n);
      list.forEach((sib, i) => {
        if (i !== index && !sib.hasCustomPosition()) this.addOffset(sib, i < index ? -amount : amount, 0);
      });
    }
  }

  protected plotLines(node: MindMapNode): void {
    if (!node.children.length || node.nodeData.data.expand === false) {
      node.linePaths = [];
      return;
    }
    const style = String(node.getStyle("lineStyle", true));
    const s = this.lineBtnSize(node);
    const cx = node.left + node.width / 2;
    const b = node.top + node.height;
    if (style === "direct") {
      node.linePaths = node.children.map((c) => `M${cx},${b} L${c.left + c.width / 2},${c.top}`);
    } else if (style === "curve") {
      const theme = this.mindMap.themeConfig;
      const fromCentre = node.isRoot && !theme.rootLineStartPositionKeepSameInCurve;
      const y1 = fromCentre ? node.top + node.height / 2 : b + s;
      const quad = node.isRoot && !theme.rootLineKeepSameInCurve;
      node.linePaths = node.children.map((c) =>
        (quad ? quadraticCurvePath : cubicBezierPath)(cx, y1, c.left + c.width / 2, c.top, true),
      );
    } else {
      node.linePaths = this.barLines(node, this.getMarginX(node.layerIndex + 1) * 0.7, s);
    }
  }

  protected placeBtn(node: MindMapNode): void {
    const size = this.mindMap.opt.expandBtnSize;
    node.expandBtnPos.x = node.width / 2 - size / 2;
    node.expandBtnPos.y = node.height + size / 2;
    this.setHitArea(node, 0, node.height, node.width, size);
  }

  /** Summaries under what they span, centred on it. */
  protected placeGeneralizations(node: MindMapNode): void {
    for (const item of node.generalizationList) {
      const spanned = item.range ? node.children.slice(item.range[0], item.range[1] + 1) : [node];
      if (!spanned.length) continue;
      const b = this.getNodeBoundaries(spanned, "v", node);
      const y = b.bottom + b.generalizationLineMargin;
      const mid = (b.left + b.right) / 2;
      item.lineD = `M${b.left},${y} Q${mid},${y + 20} ${b.right},${y}`;
      const g = item.generalizationNode;
      g.top = b.bottom + b.generalizationNodeMargin;
      g.left = mid - g.width / 2;
    }
  }
}

export class CatalogOrganization extends OrgBase {
  private rowWidth = 0;

  protected computedBaseValue(): void {
    this.walkRecords(
      (node, parent, isRoot, layer) => {
        node.dir = "";
        if (isRoot) this.setRootPosition(node);
        else if (layer === 1) node.top = parent!.top + parent!.height + this.getMarginX(1);
      },
      (node) => {
        if (!node.isRoot) return;
        const n = node.children.length;
        this.rowWidth = node.children.reduce((s, c) => s + c.width, 0) + (n + 1) * this.getMarginX(1);
      },
    );
  }

  protected computedLeftValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      if (node.isRoot) {
        const m = this.getMarginX(1);
        let left = node.left + node.width / 2 - this.rowWidth / 2 + m;
        for (const c of node.children) {
          c.left = left;
          left += c.width + m;
        }
        return;
      }
      const gap = this.getMarginY(node.layerIndex + 1);
      let top = node.top + this.heightWithSummaries(node) + gap + this.btnSize(node);
      for (const c of node.children) {
        c.left = node.left + node.width / 2;
        c.top = top;
        top += this.heightWithSummaries(c) + gap + this.btnSize(c);
      }
    });
  }

  protected adjustLeftValue(): void {
    const root = this.root!;
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || node.isRoot) return;
      if (node.layerIndex === 1) {
        const w = this.nodeAreaWidth(node) - node.width;
        if (w <= 0) return;
        const list = root.children;
        for (let i = list.indexOf(node) + 1; i < list.length; i++) this.addOffset(list[i], w, 0);
        return;
      }
      if (!node.children.length) return;
      let total = node.children.length * this.getMarginY(node.layerIndex + 1);
      for (const c of node.children) total += this.heightWithSummaries(c) + this.btnSize(c);
      for (let n = node; n.parent && n.layerIndex >= 2; n = n.parent) {
        const list = n.parent.children;
        for (let i = list.indexOf(n) + 1; i < list.length; i++) {
          if (!list[i].hasCustomPosition()) this.addOffset(list[i], 0, total);
        }
      }
    });
    this.applyOffsets();
    // The whole tree centred under the root.
    const b = this.getNodeBoundaries([root], "h");
    const dx = root.left - b.left - (b.right - b.left - root.width) / 2;
    if (dx) for (const c of root.children) this.moveSubtree(c, dx, 0);
  }

  /** Width a first-level branch takes: half a width per parent on the way down, a whole one per leaf. */
  private nodeAreaWidth(node: MindMapNode): number {
    let widest = 0;
    let summaries = 0;
    const stack: Array<[MindMapNode, number]> = [[node, 0]];
    while (stack.length) {
      const [n, offset] = stack.pop()!;
      if (n.generalizationList.length) summaries += n._generalizationNodeWidth;
      if (!n.children.length) {
        widest = Math.max(widest, offset + n.width);
        continue;
      }
      for (const c of n.children) stack.push([c, offset + n.width / 2]);
    }
    return widest + summaries;
  }

  protected plotLines(node: MindMapNode): void {
    if (!node.children.length || node.nodeData.data.expand === false) {
      node.linePaths = [];
      return;
    }
    if (node.isRoot) {
      node.linePaths = this.barLines(node, this.getMarginX(1) * 0.7, 0);
      return;
    }
    const x = node.left + node.width * TRUNK_INDENT;
    const top = node.top;
    const bottom = node.top + node.height;
    const s = this.lineBtnSize(node);
    node.linePaths = node.children.map((c) => {
      const cy = c.top + c.height / 2;
      const wholyLeft = c.left + c.width <= x;
      const near = wholyLeft ? c.left + c.width : c.left;
      if (c.left < x && !wholyLeft) return `M${x},${bottom + s} L${x},${c.top}`;
      if (cy >= top && cy <= bottom)
        return `M${wholyLeft ? node.left : node.left + node.width},${cy} L${near},${cy}`;
      if (cy < top) return `M${x},${top} L${x},${cy} L${near},${cy}`;
      // The trunk reaches down to the lowest child through the drops to each child.
      return `M${x},${bottom + s} L${x},${cy} L${near},${cy}`;
    });
  }

  protected placeBtn(node: MindMapNode): void {
    const size = this.mindMap.opt.expandBtnSize;
    node.expandBtnPos.x = node.width * TRUNK_INDENT - size / 2;
    node.expandBtnPos.y = node.height + size / 2;
    this.setHitArea(node, 0, node.height, node.width, size);
  }

  protected placeGeneralizations(node: MindMapNode): void {
    this.placeHorizontalGeneralizations(node);
  }
}
