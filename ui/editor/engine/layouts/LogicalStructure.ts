// Logical structure layout: the tree grows to the right (or, mirrored, to the left) of the root.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { Base } from "./Base";

export class LogicalStructure extends Base {
  constructor(
    renderer: Renderer,
    private isLeft = false,
  ) {
    super(renderer);
  }

  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [() => this.computedBaseValue(), () => this.computedTopValue(), () => this.adjustTopValue()],
      (root) => {
        this.finish();
        callback(root);
      },
    );
  }

  private computedBaseValue(): void {
    let sortIndex = 0;
    this.walkRecords(
      (node, parent, isRoot) => {
        node.sortIndex = sortIndex++;
        node.dir = this.isLeft ? "left" : "right";
        if (isRoot) this.setRootPosition(node);
        else if (this.isLeft) node.left = parent!.left - node.width - this.getMarginX(node.layerIndex);
        else node.left = parent!.left + parent!.width + this.getMarginX(node.layerIndex);
      },
      (node) => {
        const n = node.children.length;
        const gap = this.getMarginY(node.layerIndex + 1);
        node.childrenAreaHeight = n ? node.children.reduce((s, c) => s + c.height, 0) + (n + 1) * gap : 0;
        const summary = node.generalizationList.length ? node._generalizationNodeHeight + gap : 0;
        node.childrenAreaHeight2 = Math.max(node.childrenAreaHeight, summary);
      },
    );
  }

  private computedTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      let top = node.top + node.height / 2 - node.childrenAreaHeight / 2 + gap;
      for (const child of node.children) {
        child.top = top;
        top += child.height + gap;
      }
    });
  }

  private adjustTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      const excess = node.childrenAreaHeight2 - gap * 2 - node.height;
      if (excess > 0) this.updateBrothers(node, excess / 2);
    });
    this.applyOffsets();
  }

  private finish(): void {
    this.walkNodes((node) => {
      this.plotHorizontalLines(node);
      this.placeExpandBtn(node);
      this.placeHorizontalGeneralizations(node);
    });
  }
}
