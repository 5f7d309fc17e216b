// Arrow keys move the selection to the nearest node in that direction.
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { drawnNodes } from "./Select";

export type Dir = "Left" | "Up" | "Right" | "Down";

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const centre = (b: Box) => ({ x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 });

/** The candidate extends beyond the reference in the direction and overlaps it across. */
function overlapTest(dir: Dir, c: Box, ref: Box): boolean {
  const vertical = c.top < ref.bottom && c.bottom > ref.top;
  const horizontal = c.left < ref.right && c.right > ref.left;
  if (dir === "Left") return c.left < ref.left && vertical;
  if (dir === "Right") return c.right > ref.right && vertical;
  if (dir === "Up") return c.top < ref.top && horizontal;
  return c.bottom > ref.bottom && horizontal;
}

/** The candidate's centre lies in the 90° cone of the direction (y grows downwards). */
function coneTest(dir: Dir, c: Box, ref: Box): boolean {
  const a = centre(c);
  const b = centre(ref);
  const dx = a.x - b.x;
  const dy = a.y - b.y;
  if (dx === 0 && dy === 0) return false;
  if (dir === "Left") return dx <= 0 && dx <= dy && dx <= -dy;
  if (dir === "Right") return dx > 0 && dx >= -dy && dx >= dy;
  if (dir === "Up") return dy <= 0 && dy < dx && dy < -dx;
  return dy > 0 && -dy < dx && dy > dx;
}

/** The candidate lies wholly beyond the reference's edge. */
function beyondTest(dir: Dir, c: Box, ref: Box): boolean {
  if (dir === "Left") return c.right <= ref.left;
  if (dir === "Right") return c.left >= ref.right;
  if (dir === "Up") return c.bottom <= ref.top;
  return c.top >= ref.bottom;
}

/** Index of the winner among the candidate boxes, or -1: the first test that accepts any decides. */
export function pickNeighbour(dir: Dir, ref: Box, candidates: Box[]): number {
  const rc = centre(ref);
  for (const test of [overlapTest, coneTest, beyondTest]) {
    let best = -1;
    let bestDist = Infinity;
    candidates.forEach((c, i) => {
      if (!test(dir, c, ref)) return;
      const p = centre(c);
      const d = Math.hypot(p.x - rc.x, p.y - rc.y);
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    });
    if (best !== -1) return best;
  }
  return -1;
}

export class KeyboardNavigation {
  static instanceName = "keyboardNavigation";
  private mindMap: MindMap;
  private handlers: Array<[Dir, () => void]>;

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    this.handlers = (["Left", "Up", "Right", "Down"] as Dir[]).map((d) => [d, () => this.onKeyup(d)]);
    for (const [d, fn] of this.handlers) mindMap.keyCommand.addShortcut(d, fn);
  }

  onKeyup(dir: Dir): void {
    const r = this.mindMap.renderer;
    const current = r.activeNodeList[0];
    if (!current) {
      if (r.root) this.mindMap.execCommand("GO_TARGET_NODE", r.root);
      return;
    }
    const candidates: MindMapNode[] = drawnNodes(r.root, false).filter(
      (n) => n !== current && n.uid !== current.uid,
    );
    const i = pickNeighbour(
      dir,
      current.getRect(),
      candidates.map((n) => n.getRect()),
    );
    if (i !== -1) this.mindMap.execCommand("GO_TARGET_NODE", candidates[i]);
  }

  private unbind(): void {
    for (const [d, fn] of this.handlers) this.mindMap.keyCommand.removeShortcut(d, fn);
  }

  beforePluginRemove(): void {
    this.unbind();
  }

  beforePluginDestroy(): void {
    this.unbind();
  }
}
