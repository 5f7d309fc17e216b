// Performance mode draws only what reaches into the view, yet a pass from the root would visit every
// node of a large map to learn that. Each such pass leaves on every node it visits the extent of its
// subtree (the nodes and the lines between them, in map coordinates) and whether anything of that
// subtree is drawn. The next pass steps over a subtree that lies wholly outside the view and has
// nothing drawn: visiting it would change nothing. The marks hold only within one drawing epoch,
// which a layout, or any drawing that is not a pass from the root, ends.
import type { Bounds } from "../layouts/lines";

/** A subtree's extent and drawn state as the last pass from the root left them. */
export class SubtreeExtent {
  left = 0;
  top = 0;
  right = 0;
  bottom = 0;
  /** Nothing of the subtree is drawn: no node group, no line. */
  quiet = false;
  /** The drawing epoch the mark was made in; -1 when none is valid. */
  epoch = -1;
  /** The layout the mark was last checked against (see `carryMarks`). */
  laid: LaidOut | null = null;

  /** Starts the mark with the node's own box. */
  reset(left: number, top: number, width: number, height: number): void {
    this.left = left;
    this.top = top;
    this.right = left + width;
    this.bottom = top + height;
  }

  add(left: number, top: number, right: number, bottom: number): void {
    // A NaN bound (a line whose extent is unknown) makes the extent unbounded, never skipped.
    if (!(left >= this.left)) this.left = Number.isNaN(left) ? -Infinity : left;
    if (!(top >= this.top)) this.top = Number.isNaN(top) ? -Infinity : top;
    if (!(right <= this.right)) this.right = Number.isNaN(right) ? Infinity : right;
    if (!(bottom <= this.bottom)) this.bottom = Number.isNaN(bottom) ? Infinity : bottom;
  }

  addExtent(other: SubtreeExtent): void {
    this.add(other.left, other.top, other.right, other.bottom);
  }

  /**
   * Whether a pass with this view (with its margin, in map coordinates) may step over the subtree.
   * One map unit of slack keeps rounding at the edge on the side of drawing.
   */
  skippable(view: Bounds, epoch: number): boolean {
    return (
      this.quiet &&
      this.epoch === epoch &&
      (this.right < view[0] - 1 ||
        this.left > view[2] + 1 ||
        this.bottom < view[1] - 1 ||
        this.top > view[3] + 1)
    );
  }
}

/** What the marks of a subtree were made from: its node's geometry, lines and children. */
interface MarkedNode {
  left: number;
  top: number;
  width: number;
  height: number;
  children: MarkedNode[];
  linePaths: string[];
  nodeData: { data: { expand?: unknown } };
  extent: SubtreeExtent;
}

/** The layout a node's marks were last checked against. */
class LaidOut {
  left = NaN;
  top = NaN;
  width = NaN;
  height = NaN;
  expand: unknown = undefined;
  children: MarkedNode[] = [];
  linePaths: string[] = [];
}

const sameList = <T>(a: readonly T[], b: readonly T[]): boolean => {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
};

/**
 * After a layout: a subtree the layout left exactly as the one before it (same boxes, lines,
 * children and expansion, all the way down) keeps the marks the last pass left on it, moved from
 * epoch `from` to `to`, so that the drawing after an edit steps over the unchanged branches out of
 * view as a pan does. Nothing was drawn between (that would have ended `from`), so visiting such a
 * subtree would only find the same marks again. Answers whether the subtree was left as it was.
 */
export function carryMarks(node: MarkedNode, from: number, to: number): boolean {
  const laid = (node.extent.laid ??= new LaidOut());
  const expand = node.nodeData.data.expand;
  let same =
    laid.left === node.left &&
    laid.top === node.top &&
    laid.width === node.width &&
    laid.height === node.height &&
    laid.expand === expand &&
    sameList(laid.children, node.children) &&
    sameList(laid.linePaths, node.linePaths);
  laid.left = node.left;
  laid.top = node.top;
  laid.width = node.width;
  laid.height = node.height;
  laid.expand = expand;
  laid.children = node.children.length ? node.children.slice() : [];
  laid.linePaths = node.linePaths.length ? node.linePaths.slice() : [];
  // Every child is checked, so that each holds this layout for the next.
  for (const child of node.children) if (!carryMarks(child, from, to)) same = false;
  if (same && node.extent.epoch === from) node.extent.epoch = to;
  return same;
}
