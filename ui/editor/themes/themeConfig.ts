// Builds the engine theme configuration from a map theme, font, line style and layout, and the
// first-level colours of each branch.
import { mixColor } from "./color";
import { DEFAULT_FONT, type MapTheme, type Palette } from "./mapThemes";

export interface BranchColors {
  fillColor: string;
  borderColor: string;
  color: string;
}

export function branchColors(palette: Palette, index: number): BranchColors {
  const list = palette.branches;
  const c = list[((index % list.length) + list.length) % list.length];
  if (palette.dark)
    return {
      fillColor: mixColor(c, palette.bg, 0.2),
      borderColor: mixColor(c, palette.bg, 0.75),
      color: mixColor(c, "#FFFFFF", 0.35),
    };
  return {
    fillColor: mixColor(c, palette.bg, 0.12),
    borderColor: mixColor(c, palette.bg, 0.7),
    color: mixColor(c, "#000000", 0.62),
  };
}

export function lineColorOf(p: Palette): string {
  return mixColor(p.nodeText, p.bg, p.dark ? 0.35 : 0.3);
}

export function buildThemeConfig(
  theme: MapTheme,
  font = DEFAULT_FONT,
  line = "curve",
  layout = "mindMap",
): Record<string, unknown> {
  const p = theme.palette;
  const org = layout === "organizationStructure" || layout === "catalogOrganization";
  const lc = lineColorOf(p);
  const deeper = org
    ? {
        shape: "rectangle",
        fillColor: p.dark ? mixColor("#FFFFFF", p.bg, 0.05) : "#FFFFFF",
        color: p.nodeText,
        fontFamily: font,
        fontSize: 13.5,
        fontWeight: "500",
        borderWidth: 1,
        borderColor: mixColor(p.nodeText, p.bg, 0.18),
        borderRadius: 6,
        marginX: 28,
        marginY: 10,
        hoverRectRadius: 7,
      }
    : {
        shape: "rectangle",
        fillColor: "transparent",
        color: p.nodeText,
        fontFamily: font,
        fontSize: 14.5,
        fontWeight: "500",
        borderWidth: 0,
        borderColor: "transparent",
        borderRadius: 4,
        marginX: 40,
        marginY: 8,
        hoverRectRadius: 7,
      };
  return {
    backgroundColor: p.bg,
    lineColor: lc,
    lineWidth: 2.5,
    lineStyle: line,
    lineRadius: 8,
    rootLineKeepSameInCurve: false,
    rootLineStartPositionKeepSameInCurve: false,
    generalizationLineColor: lc,
    generalizationLineWidth: 1.5,
    associativeLineColor: mixColor(p.nodeText, p.bg, 0.6),
    associativeLineActiveColor: p.branches[1] ?? p.branches[0],
    associativeLineTextColor: p.nodeText,
    associativeLineTextFontFamily: font,
    paddingX: 18,
    paddingY: 9,
    nodeUseLineStyle: false,
    iconSize: 18,
    root: {
      shape: "roundedRectangle",
      fillColor: p.rootFill,
      color: p.rootText,
      fontFamily: font,
      fontSize: 22,
      fontWeight: "800",
      borderWidth: 0,
      borderColor: "transparent",
      borderRadius: 14,
      hoverRectRadius: 17,
    },
    second: {
      shape: "rectangle",
      fillColor: p.bg,
      color: p.nodeText,
      fontFamily: font,
      fontSize: 16,
      fontWeight: "650",
      borderWidth: 1.5,
      borderColor: lc,
      borderRadius: 10,
      marginX: 80,
      marginY: 30,
      hoverRectRadius: 13,
    },
    node: deeper,
    generalization: {
      fillColor: p.dark ? mixColor("#FFFFFF", p.bg, 0.06) : "#FFFFFF",
      color: p.nodeText,
      fontFamily: font,
      borderColor: lc,
      borderRadius: 999,
    },
  };
}
