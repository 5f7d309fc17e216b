// The export snapshot: the drawing copied at zoom 1 into a free-standing SVG, with the engine's style
// sheet inside, sized to the drawing plus padding, without the marks of editing. The live view is not
// touched.
import type { MindMapNode } from "../node/MindMapNode";
import { EDIT_MARK, EDIT_STATE_CLASSES } from "../utils/constants";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SvgSnapshot {
  /** The free-standing copy; not attached to any document. */
  svg: SVGSVGElement;
  width: number;
  height: number;
  /** With a node: that node's subtree in the copy's coordinates (padding included). */
  clipData: Rect | null;
}

export interface SnapshotOptions {
  paddingX?: number;
  paddingY?: number;
  node?: MindMapNode | null;
}

/** The parts of the engine the snapshot reads. */
export interface SnapshotSource {
  svg: { node: SVGSVGElement };
  draw: { node: SVGGElement };
  renderer: { root: MindMapNode | null };
}

function union(a: Rect | null, b: Rect): Rect {
  if (!a) return { ...b };
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}

/** Boxes of the node and its drawn descendants and summaries, in drawing units. */
export function subtreeBox(node: MindMapNode): Rect | null {
  let box: Rect | null = null;
  const visit = (n: MindMapNode) => {
    box = union(box, { x: n.left, y: n.top, width: n.width, height: n.height });
    for (const g of n.generalizationList ?? []) {
      const s = g.generalizationNode;
      if (s) box = union(box, { x: s.left, y: s.top, width: s.width, height: s.height });
    }
    if (n.getData("expand") !== false) for (const c of n.children) visit(c);
  };
  visit(node);
  return box;
}

/** The group's box with its marks of editing left out, which the export leaves out too. */
function boxWithoutEditMarks(g: SVGGElement & { getBBox?: () => DOMRect }): DOMRect | undefined {
  const marks = Array.from(g.querySelectorAll<SVGElement>(`.${EDIT_MARK}`));
  const before = marks.map((m) => m.style.getPropertyValue("display"));
  // Hidden only while measured, within this task: the view never draws them hidden.
  for (const m of marks) m.style.setProperty("display", "none");
  try {
    return g.getBBox?.();
  } finally {
    marks.forEach((m, i) => {
      if (before[i]) m.style.setProperty("display", before[i]);
      else m.style.removeProperty("display");
    });
  }
}

/** The drawing's box at zoom 1: the browser's measure when it has one, else the nodes' boxes. */
function drawingBox(source: SnapshotSource): Rect {
  try {
    // The group's own box ignores its own transform, which is the view's pan and zoom.
    const b = boxWithoutEditMarks(source.draw.node);
    if (b && (b.width > 0 || b.height > 0)) return { x: b.x, y: b.y, width: b.width, height: b.height };
  } catch {
    // Not laid out (hidden container, or no layout engine): fall back to the node boxes.
  }
  const root = source.renderer.root;
  return (root && subtreeBox(root)) ?? { x: 0, y: 0, width: 0, height: 0 };
}

const SVG_NS = "http://www.w3.org/2000/svg";

/**
 * The map as it shows with nothing selected or hovered: what is drawn only for editing goes, and the
 * nodes lose the classes of a state of editing, so the selection never reaches an export.
 */
export function removeEditMarks(svg: SVGSVGElement): void {
  for (const el of Array.from(svg.querySelectorAll(`.${EDIT_MARK}`))) el.remove();
  for (const el of Array.from(svg.querySelectorAll(".mm-node"))) el.classList.remove(...EDIT_STATE_CLASSES);
}

export function takeSnapshot(
  source: SnapshotSource,
  cssText: string,
  opts: SnapshotOptions = {},
): SvgSnapshot {
  const px = Number(opts.paddingX) || 0;
  const py = Number(opts.paddingY) || 0;
  const box = drawingBox(source);
  const width = Math.ceil(box.width + px * 2);
  const height = Math.ceil(box.height + py * 2);
  const svg = source.svg.node.cloneNode(true) as SVGSVGElement;
  svg.removeAttribute("style");
  svg.removeAttribute("viewBox");
  // The serializer declares the namespace itself; a copied plain "xmlns" attribute would repeat it.
  svg.removeAttribute("xmlns");
  removeEditMarks(svg);
  svg.setAttribute("width", String(width));
  svg.setAttribute("height", String(height));
  // The copy's drawing group is the live one's clone: move the drawing to the padding corner at zoom 1.
  const index = Array.prototype.indexOf.call(source.svg.node.children, source.draw.node);
  const draw = index >= 0 ? svg.children[index] : null;
  draw?.setAttribute("transform", `translate(${px - box.x}, ${py - box.y})`);
  const style = svg.ownerDocument.createElementNS(SVG_NS, "style");
  style.textContent = cssText;
  svg.insertBefore(style, svg.firstChild);
  let clipData: Rect | null = null;
  if (opts.node) {
    const sub = subtreeBox(opts.node);
    // The subtree sits at (sub - box + padding) in the copy; its clip keeps the same padding around it.
    if (sub)
      clipData = {
        x: sub.x - box.x,
        y: sub.y - box.y,
        width: sub.width + px * 2,
        height: sub.height + py * 2,
      };
  }
  return { svg, width, height, clipData };
}
