// Built-in icon groups and the small link, note and attachment icons, drawn with our own shapes.
import type { G } from "@svgdotjs/svg.js";

const PRIORITY_COLORS = ["#E93B30", "#FA8D2E", "#2E66FA"];

export interface IconEntry {
  name: string;
  /** SVG text or a picture address. */
  icon: string;
  /** Path data on a 20 by 20 grid and its fill, drawn in preference to `icon`. */
  path?: string;
  color?: string;
}

export interface IconGroup {
  type: string;
  name?: string;
  list: IconEntry[];
}

const GLYPH_GRID = 20;
const BUILT_IN_COUNT: Record<string, number> = { priority: 10, progress: 8, expression: 20, sign: 23 };

export const nodeIconList: IconGroup[] = [
  { type: "priority", name: "优先级图标", list: range(10) },
  { type: "progress", name: "进度图标", list: range(8) },
  { type: "expression", name: "表情图标", list: range(20) },
  { type: "sign", name: "标记图标", list: range(23) },
];

function range(n: number) {
  return Array.from({ length: n }, (_, i) => ({ name: String(i + 1), icon: "" }));
}

/** Splits "priority_1" into group and icon name. */
export function parseIconName(full: string): { type: string; name: string } {
  const parts = full.split("_");
  return { type: parts[0] ?? "", name: parts[1] ?? "" };
}

function findIcon(type: string, name: string, extra: IconGroup[] | undefined): IconEntry | undefined {
  return extra?.find((grp) => grp.type === type)?.list.find((i) => i.name === name);
}

/**
 * Whether the engine has a picture for an icon name. Names it cannot draw (a sticker key this
 * version does not know, say) stay in the data but take no room in the node.
 */
export function canDrawIcon(full: string, extra: IconGroup[] | undefined): boolean {
  const { type, name } = parseIconName(full);
  const custom = findIcon(type, name, extra);
  if (custom) return !!(custom.path || custom.icon);
  const n = Number(name);
  return Number.isInteger(n) && n >= 1 && n <= (BUILT_IN_COUNT[type] ?? 0);
}

/** Draws one icon into a group of size s. */
export function drawIcon(g: G, full: string, s: number, extra: IconGroup[]): void {
  const { type, name } = parseIconName(full);
  g.rect(s, s).fill("transparent");
  const custom = findIcon(type, name, extra);
  if (custom?.path) {
    g.group()
      .attr("transform", `scale(${s / GLYPH_GRID})`)
      .path(custom.path)
      .fill(custom.color || "currentColor");
    return;
  }
  if (custom?.icon) {
    if (custom.icon.startsWith("<svg")) g.group().svg(custom.icon).children()[0]?.size(s, s);
    else g.image(custom.icon).size(s, s);
    return;
  }
  const n = Number(name);
  const r = s / 2;
  if (type === "priority" && n >= 1 && n <= 10) {
    g.circle(s).fill(PRIORITY_COLORS[n - 1] ?? "#6D768D");
    g.plain(name)
      .attr({ x: r, y: r, "text-anchor": "middle", "dominant-baseline": "central" })
      .font({ size: s * 0.6, weight: "bold" })
      .fill("#fff");
  } else if (type === "progress" && n >= 1 && n <= 8) {
    g.circle(s).fill("#12BB37");
    if (n === 8) {
      g.path(`M${s * 0.28},${s * 0.52} L${s * 0.44},${s * 0.68} L${s * 0.74},${s * 0.36}`)
        .fill("none")
        .stroke({ color: "#fff", width: s * 0.1 });
    } else {
      const ri = r * 0.8;
      g.circle(ri * 2)
        .move(r - ri, r - ri)
        .fill("#fff");
      const a = (n / 8) * Math.PI * 2;
      const x = r + ri * Math.sin(a);
      const y = r - ri * Math.cos(a);
      g.path(`M${r},${r} L${r},${r - ri} A${ri},${ri} 0 ${n > 4 ? 1 : 0},1 ${x},${y} Z`).fill("#12BB37");
    }
  } else if (type === "expression" && n >= 1 && n <= 20) {
    g.circle(s).fill("#FFCD3C");
    g.circle(s * 0.12)
      .move(s * 0.28, s * 0.32)
      .fill("#333");
    g.circle(s * 0.12)
      .move(s * 0.6, s * 0.32)
      .fill("#333");
    g.path(`M${s * 0.3},${s * 0.62} Q${r},${s * 0.82} ${s * 0.7},${s * 0.62}`)
      .fill("none")
      .stroke({ color: "#333", width: s * 0.06 });
  } else if (type === "sign" && n >= 1 && n <= 23) {
    g.path(`M${r},0 L${s},${r} L${r},${s} L0,${r} Z`).fill("#6D768D");
  }
}

export function drawLinkIcon(g: G, s: number, color: string): void {
  g.path(
    `M${s * 0.42},${s * 0.58} L${s * 0.58},${s * 0.42} M${s * 0.35},${s * 0.45} L${s * 0.22},${s * 0.58} ` +
      `A${s * 0.14},${s * 0.14} 0 0,0 ${s * 0.42},${s * 0.78} L${s * 0.55},${s * 0.65} ` +
      `M${s * 0.45},${s * 0.35} L${s * 0.58},${s * 0.22} A${s * 0.14},${s * 0.14} 0 0,1 ${s * 0.78},${s * 0.42} ` +
      `L${s * 0.65},${s * 0.55}`,
  )
    .fill("none")
    .stroke({ color, width: s * 0.08, linecap: "round" });
}

export function drawNoteIcon(g: G, s: number, color: string): void {
  g.rect(s * 0.64, s * 0.8)
    .move(s * 0.18, s * 0.1)
    .radius(s * 0.06)
    .fill("none")
    .stroke({ color, width: s * 0.07 });
  for (const y of [0.32, 0.5, 0.68]) {
    g.line(s * 0.3, s * y, s * 0.7, s * y).stroke({ color, width: s * 0.06 });
  }
}

export function drawAttachmentIcon(g: G, s: number, color: string): void {
  g.path(
    `M${s * 0.62},${s * 0.3} L${s * 0.62},${s * 0.68} A${s * 0.12},${s * 0.12} 0 0,1 ${s * 0.38},${s * 0.68} ` +
      `L${s * 0.38},${s * 0.22} A${s * 0.08},${s * 0.08} 0 0,1 ${s * 0.54},${s * 0.22} L${s * 0.54},${s * 0.64}`,
  )
    .fill("none")
    .stroke({ color, width: s * 0.07, linecap: "round" });
}

export function drawPlusCircle(g: G, s: number, color: string, minus = false): void {
  g.circle(s).fill("none").stroke({ color, width: 1 });
  g.line(s * 0.28, s / 2, s * 0.72, s / 2).stroke({ color, width: 1.5 });
  if (!minus) g.line(s / 2, s * 0.28, s / 2, s * 0.72).stroke({ color, width: 1.5 });
}
