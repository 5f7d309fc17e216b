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
