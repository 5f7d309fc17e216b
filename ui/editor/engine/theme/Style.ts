// Style resolution for one node (own data first, then its level block, then the theme's top level)
// and the application of resolved styles to the drawn elements.
import type { Element as SvgElement, Path } from "@svgdotjs/svg.js";
import { lineStyleProps, nodeDataNoStylePropList } from "../utils/constants";
import type { NodeData } from "../utils/types";
import type { Theme } from "./defaultTheme";
import type { FontSpec } from "../utils/measurer";

/** What the resolver needs to know about a node. */
export interface StyleTarget {
  layerIndex: number;
  isGeneralization: boolean;
  getData(): NodeData;
  parent: StyleTarget | null;
}

export function levelKey(node: StyleTarget): "root" | "second" | "node" | "generalization" {
  if (node.isGeneralization) return "generalization";
  if (node.layerIndex === 0) return "root";
  if (node.layerIndex === 1) return "second";
  return "node";
}

/** Lets the engine's user replace a per-node value after the engine's own lookup. */
export type StyleResolver = (node: StyleTarget, key: string, value: unknown) => unknown;

export class Style {
  constructor(
    private node: StyleTarget,
    private getTheme: () => Theme,
    private resolve: StyleResolver | null = null,
  ) {}

  /** Resolved value of a key; the empty text when nothing defines it. */
  merge(key: string, isTopLevel = false): any {
    const value = this.lookup(key, isTopLevel);
    return isTopLevel || !this.resolve ? value : this.resolve(this.node, key, value);
  }

  private lookup(key: string, isTopLevel: boolean): unknown {
    const own = this.node.getData()[key];
    if (own !== undefined) return own;
    const theme = this.getTheme();
    if (!isTopLevel) {
      const block = theme[levelKey(this.node)] as Record<string, unknown> | undefined;
      if (block && block[key] !== undefined) return block[key];
    }
    const top = theme[key];
    return top === undefined ? "" : top;
  }

  getSelfStyle(key: string): unknown {
    return this.node.getData()[key];
  }

  /** Own value, else the nearest ancestor's (line keys inherit down the tree). */
  getSelfOrAncestorStyle(key: string): unknown {
    for (let n: StyleTarget | null = this.node; n; n = n.parent) {
      const v = n.getData()[key];
      if (v !== undefined) return v;
    }
    return undefined;
  }

  font(): FontSpec {
    return {
      family: String(this.merge("fontFamily")),
      size: Number(this.merge("fontSize")) || 16,
      weight: String(this.merge("fontWeight") || "normal"),
      style: String(this.merge("fontStyle") || "normal"),
    };
  }

  borderWidth(): number {
    return Number(this.merge("borderWidth")) || 0;
  }

  /** Font and colour of SVG text (attributes on the text or its group). */
  text(el: Element): void {
    el.setAttribute("fill", String(this.merge("color")));
    el.setAttribute("font-family", String(this.merge("fontFamily")));
    el.setAttribute("font-size", `${this.merge("fontSize")}px`);
    el.setAttribute("font-weight", String(this.merge("fontWeight") || "normal"));
    el.setAttribute("font-style", String(this.merge("fontStyle") || "normal"));
    el.setAttribute("text-decoration", String(this.merge("textDecoration") || "none"));
  }

  /** Outline fill and stroke; a gradient is made once per node and reused. */
  shape(el: Element, gradient: () => SvgElement | null): void {
    let fill = String(this.merge("fillColor") || "transparent");
    if (this.merge("gradientStyle")) {
      const g = gradient();
      if (g) fill = `url(#${g.id()})`;
    }
    el.setAttribute("fill", fill);
    // Attributes left at their defaults are not written: thousands of nodes are drawn at once.
    const stroke = String(this.merge("borderColor") || "transparent");
    const width = this.borderWidth();
    if (stroke === "transparent" || !width) return;
    el.setAttribute("stroke", stroke);
    el.setAttribute("stroke-width", String(width));
    const dash = String(this.merge("borderDasharray") || "none");
    if (dash !== "none") el.setAttribute("stroke-dasharray", dash);
  }

  iconColor(color?: string): string {
    return color || String(this.merge("color"));
  }

  /** Line width, colour and dash of the line from the parent to this node. */
  lineStyle(inherit: boolean, rainbowColor?: string): { width: number; color: string; dasharray: string } {
    let width: unknown;
    let color: unknown;
    let dash: unknown;
    // One walk up the tree for all three keys: this runs for every line of every render.
    for (let n: StyleTarget | null = this.node; n; n = inherit ? n.parent : null) {
      const d = n.getData();
      if (width === undefined) width = d.lineWidth;
      if (color === undefined) color = d.lineColor;
      if (dash === undefined) dash = d.lineDasharray;
      if (width !== undefined && color !== undefined && dash !== undefined) break;
    }
    const theme = this.getTheme();
    return {
      width: Number(width ?? theme.lineWidth) || 0,
      color: String(color ?? rainbowColor ?? theme.lineColor),
      dasharray: String(dash ?? theme.lineDasharray),
    };
  }

  generalizationLine(path: Path): void {
    path.attr({
      stroke: this.merge("generalizationLineColor", true),
      "stroke-width": this.merge("generalizationLineWidth", true),
      fill: "none",
    });
  }
}

/** Keys of a node's data that are style overrides. */
export function getNodeCustomStyleKeys(data: NodeData): string[] {
  return Object.keys(data).filter((k) => !k.startsWith("_") && !nodeDataNoStylePropList.includes(k));
}

export function hasCustomStyles(data: NodeData): boolean {
  return getNodeCustomStyleKeys(data).length > 0;
}

export function isOnlyLineStyleKeys(keys: string[]): boolean {
  return keys.length > 0 && keys.every((k) => lineStyleProps.includes(k));
}
