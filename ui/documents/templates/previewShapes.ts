// The thumbnail of a template card, computed as a list of shapes (the component only draws them):
// a root pill and one pill per first-level branch placed by the template's layout family, with a
// few bars standing for the items under each branch.
import { findMapTheme, type Palette } from "../../editor/themes/mapThemes";
import { mixColor } from "../../editor/themes/color";
import type { TemplateRecord } from "./builtinTemplates";

export const PREVIEW_WIDTH = 160;
export const PREVIEW_HEIGHT = 96;

export type PreviewShape =
  | {
      kind: "rect";
      role: "bg" | "root" | "pill" | "bar";
      x: number;
      y: number;
      w: number;
      h: number;
      r: number;
      fill: string;
      stroke?: string;
    }
  | { kind: "path"; role: "line"; d: string; stroke: string; width: number };

export interface OutlineShape {
  /** Item count per "## " section, in order. */
  sections: number[];
}

const ITEM_LINE = /^\s*[-*]\s/;

/** Counts the "## " sections and, per section, every list line under it whatever its depth. */
export function outlineShape(markdown: string | undefined): OutlineShape | null {
  if (markdown === undefined) return null;
  const sections: number[] = [];
  for (const line of markdown.split(/\r?\n/)) {
    if (line.startsWith("## ")) sections.push(0);
    else if (sections.length && ITEM_LINE.test(line)) sections[sections.length - 1]++;
  }
  return { sections };
}

function pill(x: number, y: number, w: number, colour: string, bg: string): PreviewShape {
  return {
    kind: "rect",
    role: "pill",
    x,
    y,
    w,
    h: 8,
    r: 3,
    fill: mixColor(colour, bg, 0.14),
    stroke: mixColor(colour, bg, 0.75),
  };
}

function bar(x: number, y: number, w: number, p: Palette): PreviewShape {
  return { kind: "rect", role: "bar", x, y, w, h: 3, r: 1.5, fill: mixColor(p.nodeText, p.bg, 0.28) };
}

const line = (d: string, stroke: string, width = 1.6): PreviewShape => ({
  kind: "path",
  role: "line",
  d,
  stroke,
  width,
});

export function previewShapes(tpl: Pick<TemplateRecord, "layout" | "theme" | "markdown">): PreviewShape[] {
  const p = findMapTheme(tpl.theme).palette;
  const shape = outlineShape(tpl.markdown);
  const s = Math.min(shape && shape.sections.length ? shape.sections.length : 4, 8);
  const items = (k: number) => Math.min(shape?.sections[k] ?? 0, 3);
  const branch = (k: number) => p.branches[k % p.branches.length];
  const out: PreviewShape[] = [
    { kind: "rect", role: "bg", x: 0, y: 0, w: PREVIEW_WIDTH, h: PREVIEW_HEIGHT, r: 0, fill: p.bg },
  ];
  let root: { x: number; y: number; w: number };
  const layout = tpl.layout;

  if (layout === "organizationStructure" || layout === "catalogOrganization") {
    root = { x: 62, y: 10, w: 36 };
    const n = shape ? Math.min(s, 5) : 3;
    const w = 140 / n;
    const trunk = mixColor(p.nodeText, p.bg, 0.3);
    out.push(line("M80 22 L80 30", trunk));
    if (n > 1) out.push(line(`M${10 + w / 2} 30 L${10 + w * (n - 0.5)} 30`, trunk));
    for (let k = 0; k < n; k++) {
      const cx = 10 + w * (k + 0.5);
      out.push(line(`M${cx} 30 L${cx} 38`, branch(k)));
      out.push(pill(cx - w / 2 + 3, 38, w - 6, branch(k), p.bg));
      for (let j = 0; j < items(k); j++) out.push(bar(cx - w / 2 + 7, 54 + 9 * j, w - 14, p));
    }
  } else if (layout.includes("timeline") || layout.includes("ishbone")) {
    root = { x: 6, y: 42, w: 32 };
    const n = shape ? Math.min(s, 6) : 4;
    const step = 110 / n;
    const fishbone = layout.includes("ishbone");
    out.push(line("M38 48 L152 48", mixColor(p.nodeText, p.bg, 0.4), 2));
    for (let k = 0; k < n; k++) {
      const x = 46 + step * k;
      const upper = k % 2 === 0;
      const y = upper ? 14 : 74;
      const edge = upper ? y + 8 : y;
      out.push(
        fishbone
          ? line(`M${x + 6} ${edge} L${x + 0.7 * step} 48`, branch(k))
          : line(`M${x + step / 2 - 3} ${edge} L${x + step / 2 - 3} 48`, branch(k)),
      );
      out.push(pill(x, y, step - 6, branch(k), p.bg));
    }
  } else {
    const n = shape ? s : 4;
    const logical = layout === "logicalStructure" || layout === "logicalStructureLeft";
    const rootX = layout === "logicalStructure" ? 8 : layout === "logicalStructureLeft" ? 118 : 62;
    root = { x: rootX, y: 42, w: logical ? 34 : 36 };
    const right =
      layout === "logicalStructure" ? n : layout === "logicalStructureLeft" ? 0 : Math.ceil(n / 2);
    const pw = logical ? 30 : 28;
    for (let k = 0; k < n; k++) {
      const onRight = k < right;
      const m = onRight ? right : n - right;
      const index = onRight ? k : k - right;
      const y = 8 + (80 / m) * (index + 0.5);
      const px = onRight ? (logical ? 62 : 110) : logical ? 98 - pw : 50 - pw;
      const x0 = onRight ? root.x + root.w : root.x;
      const x1 = onRight ? px : px + pw;
      const mid = x0 + (x1 - x0) / 2;
      out.push(line(`M${x0} 48 C${mid} 48 ${mid} ${y} ${x1} ${y}`, branch(k)));
      out.push(pill(px, y - 4, pw, branch(k), p.bg));
      const count = items(k);
      const bx = onRight ? px + pw + 8 : px - 26;
      for (let j = 0; j < count; j++) out.push(bar(bx, y - (count - 1) * 2.5 + 5 * j - 1.5, 18, p));
    }
  }

  out.push({ kind: "rect", role: "root", x: root.x, y: root.y, w: root.w, h: 12, r: 6, fill: p.rootFill });
  return out;
}
