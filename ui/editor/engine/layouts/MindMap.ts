// Mind map layout: first-level nodes alternate right and left of the root (or follow their `dir`),
// deeper nodes follow their parent's side.
import type { MindMapNode } from "../node/MindMapNode";
import { Base } from "./Base";

export class MindMap extends Base {
  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [() => this.computedBaseValue(), () => this.computedTopValue(), () => this.adjustTopValue()],
      (root) => {
        this.walkNodes((node) => {
          this.plotHorizontalLines(node);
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
        if (layer === 1) {
          const dir = node.getData("dir");
          node.dir = dir === "left" || dir === "right" ? dir : index % 2 === 0 ? "right" : "left";
        } else node.dir = parent!.dir;
        node.left =
          node.dir === "right"
            ? parent!.left + parent!.width + this.getMarginX(layer)
            : parent!.left - this.getMarginX(layer) - node.width;
      },
      (node) => {
        const gap = this.getMarginY(node.layerIndex + 1);
        const collapsed = node.nodeData.data.expand === false;
        let lh = 0;
        let lc = 0;
        let rh = 0;
        let rc = 0;
        for (const c of node.children) {
          if (c.dir === "left") {
            lh += c.height;
            lc++;
          } else {
            rh += c.height;
            rc++;
          }
        }
        node.leftChildrenAreaHeight = collapsed ? 0 : lh + (lc + 1) * gap;
        node.rightChildrenAreaHeight = collapsed ? 0 : rh + (rc + 1) * gap;
        const summary = node.generalizationList.length ? node._generalizationNodeHeight + gap : 0;
        node.leftChildrenAreaHeight2 = Math.max(node.leftChildrenAreaHeight, summary);
        node.rightChildrenAreaHeight2 = Math.max(node.rightChildrenAreaHeight, summary);
      },
    );
  }

  private computedTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      const centre = node.top + node.height / 2 + gap;
      let left = centre - node.leftChildrenAreaHeight / 2;
      let right = centre - node.rightChildrenAreaHeight / 2;
      for (const child of node.children) {
        if (child.dir === "left") {
          child.top = left;
          left += child.height + gap;
        } else {
          child.top = right;
          right += child.height + gap;
        }
      }
    });
  }

  private adjustTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || node.isRoot) return;
      const gap = this.getMarginY(node.layerIndex + 1);
      const area = node.dir === "left" ? node.leftChildrenAreaHeight2 : node.rightChildrenAreaHeight2;
      const excess = area - gap * 2 - node.height;
      if (excess > 0) this.updateBrothers(node, excess / 2, true);
    });
    this.applyOffsets();
  }
}
