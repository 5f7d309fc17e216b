// The fish of the fishbone layout with a head: the head outline the root is drawn in, and the tail at
// the end of the spine (drawn in the line layer, filled and bordered like the root).
import type { MindMapNode } from "../node/MindMapNode";
import type { EngineContext } from "../utils/engineTypes";

export const FISH_HEAD = "fishHead";
export const TAIL_CLASS = "mm-layout-fishbone-tail";

const HEAD_W = 288;
const HEAD_H = 354;
/** Rounded on the left, flat on the right (where the spine leaves it). */
const HEAD: Array<[string, number[]]> = [
  ["M", [288, 0]],
  ["L", [288, 354]],
  ["L", [150, 354]],
  ["C", [60, 354, 0, 280, 0, 177]],
  ["C", [0, 74, 60, 0, 150, 0]],
  ["Z", []],
];
const TAIL_W = 212;
const TAIL_H = 354;
/** A fin: a narrow stem on the left, forked into two lobes on the right. */
const TAIL: Array<[string, number[]]> = [
  ["M", [0, 150]],
  ["C", [70, 140, 130, 70, 212, 0]],
  ["C", [175, 80, 160, 140, 180, 177]],
  ["C", [160, 214, 175, 274, 212, 354]],
  ["C", [130, 284, 70, 214, 0, 204]],
  ["Z", []],
];

/** Path text of an outline scaled to W × H; mirrored puts its left side on the right. */
function scaled(
  outline: Array<[string, number[]]>,
  w: number,
  h: number,
  W: number,
  H: number,
  mirrored: boolean,
): string {
  const sx = W / w;
  const sy = H / h;
  return outline
    .map(([cmd, pts]) => {
      const out: string[] = [];
      for (let i = 0; i < pts.length; i += 2) {
        const x = mirrored ? W - pts[i] * sx : pts[i] * sx;
        out.push(`${Math.round(x * 100) / 100},${Math.round(pts[i + 1] * sy * 100) / 100}`);
      }
      return cmd + out.join(" ");
    })
    .join(" ");
}

export const fishHeadOutline = (W: number, H: number) => scaled(HEAD, HEAD_W, HEAD_H, W, H, false);
export const mirroredFishHeadOutline = (W: number, H: number) => scaled(HEAD, HEAD_W, HEAD_H, W, H, true);

/** The head is as high as it is wide, with room around the text for the rounded side. */
export function fishHeadPadding(a: { width: number; height: number; paddingX: number; paddingY: number }): {
  paddingX: number;
  paddingY: number;
} {
  let W = a.width + 2 * a.paddingX;
  const H = a.height + 2 * a.paddingY;
  const paddingX = 0.3 * W;
  W += 2 * paddingX;
  return { paddingX, paddingY: Math.max(0, (W - H) / 2) };
}

function tailEl(mindMap: EngineContext): SVGPathElement | null {
  const layer = (mindMap as { lineDraw?: { node: SVGGElement } }).lineDraw?.node;
  if (!layer) return null;
  let el = layer.querySelector<SVGPathElement>(`path.${TAIL_CLASS}`);
  if (!el) {
    el = layer.ownerDocument.createElementNS("http://www.w3.org/2000/svg", "path");
    el.setAttribute("class", TAIL_CLASS);
    layer.appendChild(el);
  }
  return el;
}

/** Draws the tail with its near end at x, centred on the root; mirrored it points left. */
export function placeFishTail(mindMap: EngineContext, root: MindMapNode, x: number, mirrored: boolean): void {
  const el = tailEl(mindMap);
  if (!el) return;
  const H = root.height;
  const W = 0.6 * H;
  const left = mirrored ? x - W : x;
  const top = root.top + root.height / 2 - H / 2;
  el.setAttribute("d", scaled(TAIL, TAIL_W, TAIL_H, W, H, mirrored));
  el.setAttribute("transform", `translate(${left},${top})`);
  el.setAttribute("fill", String(root.getStyle("fillColor") || "none"));
  el.setAttribute("stroke", String(root.getStyle("borderColor") || "none"));
  el.setAttribute("stroke-width", String(Number(root.getStyle("borderWidth")) || 0));
  const dash = root.getStyle("borderDasharray");
  if (dash && dash !== "none") el.setAttribute("stroke-dasharray", String(dash));
  else el.removeAttribute("stroke-dasharray");
}

export function removeFishTail(mindMap: EngineContext): void {
  const layer = (mindMap as { lineDraw?: { node: SVGGElement } }).lineDraw?.node;
  layer?.querySelector(`path.${TAIL_CLASS}`)?.remove();
}
