// Vertical timeline layouts: the first-level nodes stand in a column under the root on a vertical time
// axis; deeper nodes grow sideways like the logical structure. "verticalTimeline" alternates the
// branches right and left, "verticalTimeline2" puts them all left, "verticalTimeline3" all right.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { Base } from "./Base";

export type VerticalSide = "alternate" | "left" | "right";

export class VerticalTimeline extends Base {
  constructor(
    renderer: Renderer,
    private side: VerticalSide = "alternate",
  ) {
    super(renderer);
  }

  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [() => this.computedBaseValue(), () => this.computedTopValue(), () => this.adjustTopValue()],
      (root) => {
        this.walkNodes((node) => {
          if (node.isRoot) this.plotAxis(node);
          else this.plotHorizontalLines(node);
          this.placeExpandBtn(node);
          this.placeHorizontalGeneralizations(node);
        });
        callback(root);
      },
    );
  }

  private computedBaseValue(): void {
    this.walkRecords(
      (node, parent, isRoot, layer, index) => {
        if (isRoot) {
          node.dir = "";
          this.setRootPosition(node);
          return;
        }
        node.dir =
          parent!.dir || (this.side === "alternate" ? (index % 2 === 0 ? "right" : "left") : this.side);
        if (layer === 1) node.left = parent!.left + (parent!.width - node.width) / 2;
        else if (node.dir === "right") node.left = parent!.left + parent!.width + this.getMarginX(layer);
        else node.left = parent!.left - this.getMarginX(layer) - node.width;
      },
      (node) => {
        if (node.isRoot) return;
        const n = node.children.length;
        const gap = this.getMarginY(node.layerIndex + 1);
        node.childrenAreaHeight = n ? node.children.reduce((s, c) => s + c.height, 0) + (n + 1) * gap : 0;
      },
    );
  }

  private computedTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      let top = node.isRoot
        ? node.top + node.height + gap
        : node.top + node.height / 2 + gap - node.childrenAreaHeight / 2;
      for (const c of node.children) {
        c.top = top;
        top += c.height + gap;
      }
    });
  }

  private adjustTopValue(): void {
    this.walkNodes((node) => {
      if (node.isRoot || node.nodeData.data.expand === false) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      const excess = node.childrenAreaHeight - (2 * gap + node.height);
      if (excess > 0) this.makeRoom(node, excess / 2);
    });
    this.applyOffsets();
  }

  /** Under the root the column below opens (node by t, later ones by 2t); elsewhere siblings part by t. */
  private makeRoom(node: MindMapNode, t: number): void {
    for (let n = node; n.parent; n = n.parent) {
      const list = n.parent.children;
      const index = list.indexOf(n);
      const underRoot = n.parent.isRoot;
      list.forEach((sib, i) => {
        if (sib.hasCustomPosition()) return;
        const d = underRoot ? (i < index ? 0 : i === index ? t : 2 * t) : i < index ? -t : i > index ? t : 0;
        this.addOffset(sib, 0, d);
      });
    }
  }

  /** The axis: vertical segments along the root's centre line, root to first branch and branch to branch. */
  private plotAxis(root: MindMapNode): void {
    const x = root.left + root.width / 2;
    root.linePaths = root.children.map((c, i) => {
      const from = i === 0 ? root : root.children[i - 1];
      return `M${x},${from.top + from.height} L${x},${c.top}`;
    });
  }
}
