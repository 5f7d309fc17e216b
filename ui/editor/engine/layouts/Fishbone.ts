// Fishbone layouts: the root is the head, a spine runs from it, first-level nodes are bones slanting
// off the spine above and below it, deeper nodes are listed along their bone. "fishbone2" draws the
// root as a fish head and adds a tail at the spine's end. The "right" variants are the mirror image:
// the head on the right, the spine running left.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { CONSTANTS } from "../utils/constants";
import { Base } from "./Base";
import {
  FISH_HEAD,
  fishHeadOutline,
  fishHeadPadding,
  mirroredFishHeadOutline,
  placeFishTail,
  removeFishTail,
} from "./fishboneParts";
import { addShape, removeShape } from "../theme/shape";

const BONE_INDENT = 0.3;
const CHILD_INDENT = 0.5;
/** The lower bones start this far right of their upper partners. */
const LOWER_BONE_STAGGER = 20;

/** Root shapes the user had before "fishbone2" made the root a head, by root record data. */
const shapeBeforeHead = new WeakMap<object, unknown>();

export class Fishbone extends Base {
  private area = new Map<MindMapNode, number>();
  private spineEnd = 0;
  private tailListener: ((name: string, ...args: unknown[]) => void) | null = null;

  constructor(
    renderer: Renderer,
    private withHead = false,
    private mirrored = false,
  ) {
    super(renderer);
    if (withHead) {
      removeShape(FISH_HEAD);
      addShape({
        name: FISH_HEAD,
        createShape: mirrored ? mirroredFishHeadOutline : fishHeadOutline,
        getPadding: fishHeadPadding,
      });
      this.tailListener = (name: string, ...args: unknown[]) => {
        if (name !== "SET_NODE_DATA" || !this.root) return;
        const data = args[1] as Record<string, unknown> | undefined;
        if (Object.keys(data ?? {}).some((k) => (CONSTANTS.SHAPE_KEYS as readonly string[]).includes(k))) {
          placeFishTail(this.mindMap, this.root, this.spineEnd, this.mirrored);
        }
      };
      this.mindMap.on("afterExecCommand", this.tailListener);
    }
  }

  private get tan(): number {
    return Math.tan((Number(this.mindMap.opt.fishboneDeg) * Math.PI) / 180);
  }

  override beforeChange(): void {
    if (!this.withHead) return;
    const rootRec = this.renderer.renderTree;
    if (rootRec) {
      const data = rootRec.data as Record<string, unknown>;
      // The user's own shape comes back; one we never saw (a map saved with a head) goes to the default.
      const before = shapeBeforeHead.has(data) ? shapeBeforeHead.get(data) : undefined;
      shapeBeforeHead.delete(data);
      if (before === undefined || before === FISH_HEAD) delete data.shape;
      else data.shape = before;
      data.needUpdate = true;
    }
    removeFishTail(this.mindMap);
    if (this.tailListener) this.mindMap.off("afterExecCommand", this.tailListener);
    this.tailListener = null;
    removeShape(FISH_HEAD);
  }

  doLayout(callback: (root: MindMapNode) => void): void {
    this.runSteps(
      [() => this.computedBaseValue(), () => this.computedTopValue(), () => this.adjustTopValue()],
      (root) => {
        this.walkNodes((node) => {
          this.plotLines(node);
          this.placeBtn(node);
        });
        if (this.mirrored) this.mirror();
        this.walkNodes((node) => this.placeHorizontalGeneralizations(node, this.mirrored));
        if (this.withHead) placeFishTail(this.mindMap, root, this.spineEnd, this.mirrored);
        this.area.clear();
        callback(root);
      },
    );
  }

  /** Extra lift of the first-level row towards the spine when the root is a head. */
  private get k(): number {
    return this.withHead && this.root ? this.root.height / 4 : 0;
  }

  private computedBaseValue(): void {
    this.area.clear();
    const rootRec = this.renderer.renderTree;
    if (this.withHead && rootRec) {
      const data = rootRec.data as Record<string, unknown>;
      if (data.shape !== FISH_HEAD) {
        shapeBeforeHead.set(data, data.shape);
        data.shape = FISH_HEAD;
        data.needUpdate = true;
      } else if (!shapeBeforeHead.has(data)) shapeBeforeHead.set(data, undefined);
    }
    this.walkRecords(
      (node, parent, isRoot, layer, index) => {
        if (isRoot) {
          node.dir = "";
          this.setRootPosition(node);
          return;
        }
        node.dir = parent!.dir || (index % 2 === 0 ? "top" : "bottom");
        if (layer !== 1) return;
        const m = this.getMarginY(1);
        node.top =
          node.dir === "top"
            ? parent!.top - node.height - m + this.k
            : parent!.top + parent!.height + m - this.k;
      },
      (node) => this.recordStackedHeight(node, this.area),
    );
  }

  private computedTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length) return;
      if (node.isRoot) {
        const m = this.getMarginX(1);
        const x0 = node.left + node.width + node.height / (this.withHead ? 2 : 1) + m;
        let top = x0;
        let bottom = x0;
        for (const c of node.children) {
          if (c.dir === "top") {
            c.left = top;
            top += c.width + m;
          } else {
            c.left = bottom + LOWER_BONE_STAGGER;
            bottom += c.width + m;
          }
        }
        return;
      }
      const gap = this.getMarginY(node.layerIndex + 1);
      const left = node.left + node.width * CHILD_INDENT;
      if (node.dir === "bottom" && node.layerIndex >= 2) {
        // Deeper lists below the spine grow upward, towards it.
        let bottom = node.top - this.btnSize(node) - gap;
        for (const c of node.children) {
          c.left = left;
          c.top = bottom - c.height;
          bottom = c.top - this.btnSize(c) - gap;
        }
        return;
      }
      const lowerByBtn = node.dir === "bottom";
      let top = node.top + node.height + this.btnSize(node) + gap;
      for (const c of node.children) {
        c.left = left;
        c.top = top + (lowerByBtn ? this.btnSize(c) : 0);
        top += c.height + this.btnSize(c) + gap;
      }
    });
  }

  private adjustTopValue(): void {
    this.walkNodes((node) => {
      if (node.nodeData.data.expand === false || !node.children.length || node.layerIndex < 2) return;
      const top = node.dir === "top";
      if (!top && node.layerIndex <= 2) return;
      let total = 0;
      for (const c of node.children) total += c.height + this.btnSize(c) + this.getMarginY(c.layerIndex);
      this.pushLaterSiblings(node, top ? total : -total);
    });
    this.applyOffsets();
    const tan = this.tan;
    const root = this.root!;
    for (const bone of root.children) {
      if (bone.nodeData.data.expand === false) continue;
      const x = bone.left + bone.width * BONE_INDENT;
      if (bone.dir === "top") {
        let r = this.btnSize(bone) + this.getMarginY(2);
        for (const c of bone.children) {
          const area = this.area.get(c)!;
          const top = bone.top - (c.top - bone.top) - area + bone.height;
          this.moveSubtree(c, x + (area + r) / tan - c.left, top - c.top);
          r += area;
        }
      } else {
        let r = this.btnSize(bone);
        let o = 0;
        for (const c of bone.children) {
          const area = this.area.get(c)!;
          const d = c.nodeData.children?.length ? area - c.height - this.btnSize(c) - this.getMarginY(2) : 0;
          this.moveSubtree(c, x + (area + r) / tan - c.left, o + d);
          o += d;
          r += area;
        }
      }
    }
    // Bones on each side make room for how far the branches before them reach past the bone itself
    // (leaf bones stay one margin apart).
    const shift: Record<string, number> = { top: 0, bottom: 0 };
    this.spineEnd = root.left + root.width;
    for (const bone of root.children) {
      this.moveSubtree(bone, shift[bone.dir], 0);
      const b = this.getNodeBoundaries([bone], "h");
      shift[bone.dir] += Math.max(0, b.right - b.left - bone.width);
      this.spineEnd = Math.max(this.spineEnd, b.right);
    }
  }

  /** Later siblings move by the amount; passing up from the third layer below the spine it becomes 0. */
  private pushLaterSiblings(node: MindMapNode, amount: number): void {
    let a = amount;
    for (let n = node; n.parent && !n.parent.isRoot; n = n.parent) {
      if (a) {
        const list = n.parent.children;
        for (let i = list.indexOf(n) + 1; i < list.length; i++) {
          if (!list[i].hasCustomPosition()) this.addOffset(list[i], 0, a);
        }
      }
      if (n.dir === "bottom" && n.layerIndex === 3) a = 0;
    }
  }

  private plotLines(node: MindMapNode): void {
    if (!node.children.length || node.nodeData.data.expand === false) {
      node.linePaths = [];
      return;
    }
    const tan = this.tan;
    if (node.isRoot) {
      const o = node.height / 2 + this.getMarginY(1) - this.k;
      const h = o / tan;
      const cy = node.top + node.height / 2;
      const spineEnd = this.withHead
        ? this.spineEnd
        : Math.max(...node.children.map((c) => c.left)) - (node.height / 2 + this.getMarginY(1)) / tan;
      node.linePaths = node.children.map((c, i) => {
        const y = c.dir === "top" ? c.top + c.height : c.top;
        const y0 = c.dir === "top" ? y + o : y - o;
        const bone = `M${c.left - h},${y0} L${c.left},${y}`;
        // The spine travels with the first bone's line.
        return i === 0 ? `M${node.left + node.width},${cy} L${spineEnd},${cy} ${bone}` : bone;
      });
      return;
    }
    const x = node.left + node.width * BONE_INDENT;
    if (node.layerIndex === 1) {
      const up = node.dir === "top";
      const y = up ? node.top : node.top + node.height;
      node.linePaths = node.children.map((c) => {
        const d = Math.max(0, c.left - x);
        return `M${x},${y} L${x + d},${up ? y - tan * d : y + tan * d}`;
      });
      return;
    }
    const up = node.dir === "bottom";
    const y0 = up ? node.top : node.top + node.height + this.lineBtnSize(node);
    node.linePaths = node.children.map((c) => {
      const cy = c.top + c.height / 2;
      return `M${x},${y0} L${x},${cy} L${c.left},${cy}`;
    });
  }

  private placeBtn(node: MindMapNode): void {
    const size = this.mindMap.opt.expandBtnSize;
    // Above the node for a bone above the spine and for deeper nodes below it; else below.
    const above = (node.dir === "top") === (node.layerIndex === 1);
    node.expandBtnPos.x = node.width * BONE_INDENT - size / 2;
    node.expandBtnPos.y = above ? -size / 2 : node.height + size / 2;
    this.setHitArea(node, 0, above ? -size : node.height, node.width, size);
  }

  /** Mirror image about the root's centre line: nodes, lines and expand buttons. */
  private mirror(): void {
    const root = this.root!;
    const axis2 = 2 * (root.left + root.width / 2);
    const flip = (d: string) =>
      d.replace(/([MLQC ])(-?[\d.e+-]+),(-?[\d.e+-]+)/g, (_m, cmd: string, x: string, y: string) => {
        return `${cmd}${axis2 - Number(x)},${y}`;
      });
    this.walkNodes((node) => {
      node.linePaths = node.linePaths.map(flip);
      if (!node.isRoot) node.left = axis2 - node.left - node.width;
      const size = this.mindMap.opt.expandBtnSize;
      node.expandBtnPos.x = node.width - node.expandBtnPos.x - size;
      const r = node.expandBtnPlaceholderRect;
      this.setHitArea(node, node.width - r.x - r.width, r.y, r.width, r.height);
    });
    this.spineEnd = axis2 - this.spineEnd;
  }
}
