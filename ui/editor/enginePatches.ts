// The editor's changes to engine behaviour, made through the engine's options: first-level colours
// from the map palette, one full rebuild per full re-render request, and even spacing of the
// first-level branches in the organisation charts.
import { MindMap, type MindMapNode, type MindMapOptions } from "./engine";
import { respaceFirstLevel } from "./respaceFirstLevel";
import type { Palette } from "./themes/mapThemes";
import { branchColors, type BranchColors } from "./themes/themeConfig";

const PALETTE_KEYS = ["fillColor", "borderColor", "color"];
let installed = false;

/** Position of a node among its parent's child records (0 when not found). */
function branchIndex(node: MindMapNode): number {
  const list = node.parent?.nodeData.children ?? [];
  const i = list.indexOf(node.nodeData);
  return i === -1
    ? Math.max(
        0,
        list.findIndex((r) => r.data.uid === node.uid),
      )
    : i;
}

/** First-level nodes without colours of their own take their branch's colours from the palette. */
function paletteNodeStyle(node: MindMapNode, key: string, value: unknown): unknown {
  if (!PALETTE_KEYS.includes(key)) return value;
  const palette = node.mindMap?.opt?.bmapPalette as Palette | undefined;
  if (!palette || node.isGeneralization || node.layerIndex !== 1) return value;
  if (node.getData()[key] !== undefined) return value;
  return branchColors(palette, branchIndex(node))[key as keyof BranchColors] ?? value;
}

/** The engine options through which the editor adapts the engine. */
export const editorEngineOptions: Partial<MindMapOptions> = {
  resolveNodeStyle: paletteNodeStyle,
  fullRenderOnce: true,
  afterOrganizationAdjust: (layout) => respaceFirstLevel(layout.root, layout.firstLevelGap(), layout),
};

export function installEnginePatches(): void {
  if (installed) return;
  installed = true;
  // The editor's own node keys are content, not styles: clearing formatting keeps them.
  MindMap.extendNodeDataNoStylePropList(["bmapDue", "bmapWho"]);
}
