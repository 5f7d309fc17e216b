// Timeline layouts: the first-level nodes stand in a row on a horizontal time axis through the root,
// deeper nodes are listed downward under their parent. "timeline2" puts every other first-level
// branch above the axis, its list mirrored upward.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { Base } from "./Base";

export class Timeline extends Base {
  /** Area height of each drawn subtree, for this pass only. */
  private area = new Map<MindMapNode, number>();

  constructor(
    renderer: Renderer,
    private alternate = false,
  ) {
    super(renderer);
  }

  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [() => this.computedBaseValue(), () => this.computedTopValue(), () => this.adjustTopValue()],
      (root) => {
        this.walkNodes((node) => {
          this.plotLines(node);
          this.placeBtn(node);
          this.placeHorizontalGeneralizations(node);
        });
        this.area.clear();
        callback(root);
      },
    );
  }

  private isTop(node: MindMapNode): boolean {
    return node.layerIndex === 1 && node.dir === "top";
  }

  private computedBaseValue(): void {
    this.area.clear();
    this.walkRecords(
      (node, parent, isRoot, layer, index) => {
        if (isRoot) {
          node.dir = "";
          this.setRootPosition(node);
          return;
        }
        node.dir = this.alternate ? parent!.dir || (index % 2 === 0 ? "bottom" : "top") : "";
        if (layer === 1) node.top = parent!.top + (parent!.height - node.height) / 2;
      },
      (node) => this.recordStackedHeight(node, this.area),
    );
  }

  private computedTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      if (node.isRoot) {
        const m = this.getMarginX(1);
        let x = node.left + node.width + m;
        for (const c of node.children) {
          c.left = x;
          x += c.width + m;
        }
        return;
      }
      const gap = this.getMarginY(node.layerIndex + 1);
      let top = node.top + node.height + gap + this.btnSize(node);
      for (const c of node.children) {
        c.left = node.left + node.width / 2;
        c.top = top;
        top += c.height + this.btnSize(c) + gap;
      }
    });
  }

  private adjustTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false) return;
      if (node.isRoot) {
        // Each branch makes room for how far the previous ones reach past their own width.
        let shift = 0;
        for (const c of node.children) {
          this.moveSubtree(c, shift, 0);
          const b = this.getNodeBoundaries([c], "h");
          const overhang = b.right - b.left - c.width;
          if (overhang > 0) shift += overhang;
        }
        return;
      }
      if (node.layerIndex < 2 || !node.children.length) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      let total = node.children.length * gap;
      for (const c of node.children) total += c.height + this.btnSize(c);
      this.pushLaterSiblings(node, total);
    });
    this.applyOffsets();
    // Branches above the axis: their lists are mirrored upward, block by block.
    for (const bone of this.root?.children ?? []) {
      if (!this.isTop(bone) || bone.nodeData.data.expand === false) continue;
      for (const c of bone.children) {
        const top = bone.top - (c.top - bone.top) - this.area.get(c)! + bone.height;
        this.moveSubtree(c, 0, top - c.top);
      }
    }
  }

  /** Later siblings move down with their subtrees, then the parent's, stopping below the first level. */
  private pushLaterSiblings(node: MindMapNode, amount: number): void {
    for (let n = node; n.parent && n.layerIndex >= 2; n = n.parent) {
      const list = n.parent.children;
      for (let i = list.indexOf(n) + 1; i < list.length; i++) {
        if (!list[i].hasCustomPosition()) this.addOffset(list[i], 0, amount);
      }
    }
  }

  private plotLines(node: MindMapNode): void {
    if (!node.children.length) {
      node.linePaths = [];
      return;
    }
    if (node.isRoot) {
      // The time axis: root to the first branch, then branch to branch.
      const y = node.top + node.height / 2;
      node.linePaths = node.children.map((c, i) => {
        const from = i === 0 ? node : node.children[i - 1];
        return `M${from.left + from.width},${y} L${c.left},${y}`;
      });
      return;
    }
    const x = node.left + node.width * 0.3;
    const up = this.isTop(node);
    const y0 = up ? node.top : node.top + node.height + this.lineBtnSize(node);
    node.linePaths = node.children.map((c) => {
      const cy = c.top + c.height / 2;
      return `M${x},${y0} L${x},${cy} L${c.left},${cy}`;
    });
  }

  private placeBtn(node: MindMapNode): void {
    const size = this.mindMap.opt.expandBtnSize;
    const up = this.isTop(node);
    node.expandBtnPos.x = node.width * 0.3 - size / 2;
    node.expandBtnPos.y = up ? -size / 2 : node.height + size / 2;
    this.setHitArea(node, 0, up && this.alternate ? -size : node.height, node.width, size);
  }
}
