// The editor's changes to engine behaviour, made by wrapping engine methods once per page:
// first-level colours from the map palette, one full rebuild per full re-render request, and even
// spacing of the first-level branches in the organisation charts.
import { MindMap } from "./engine/facade/MindMap";
import type { MindMapNode } from "./engine/node/MindMapNode";
import { CatalogOrganization, OrganizationStructure } from "./engine/layouts";
import { Renderer } from "./engine/render/Renderer";
import { respaceFirstLevel } from "./respaceFirstLevel";
import { Style } from "./engine/theme/Style";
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

function installStylePatch(): void {
  const proto = Style.prototype as unknown as { merge(key: string, isTopLevel?: boolean): unknown };
  const merge = proto.merge;
  proto.merge = function (this: Style, key: string, isTopLevel = false) {
    const value = merge.call(this, key, isTopLevel);
    if (isTopLevel || !PALETTE_KEYS.includes(key)) return value;
    const node = (this as unknown as { node: MindMapNode }).node;
    const palette = node?.mindMap?.opt?.bmapPalette as Palette | undefined;
    if (!palette || node.isGeneralization || node.layerIndex !== 1) return value;
    if (node.getData()[key] !== undefined) return value;
    return branchColors(palette, branchIndex(node))[key as keyof BranchColors] ?? value;
  };
}

function installRenderPatch(): void {
  type R = { isRendering: boolean; reRender: boolean; __bmapReRenderStarted?: boolean; _render(): void };
  const rProto = Renderer.prototype as unknown as R;
  const render = rProto._render;
  rProto._render = function (this: R) {
    // Renders asked for while a full rebuild is under way stay ordinary ones.
    if (!this.isRendering && this.reRender) {
      if (!this.__bmapReRenderStarted) this.__bmapReRenderStarted = true;
      else this.reRender = false;
    }
    return render.call(this);
  };
  const reRender = MindMap.prototype.reRender;
  MindMap.prototype.reRender = function (this: MindMap, ...args: Parameters<MindMap["reRender"]>) {
    (this.renderer as unknown as R).__bmapReRenderStarted = false;
    return reRender.apply(this, args);
  };
}

function installRespacePatch(): void {
  for (const Layout of [CatalogOrganization, OrganizationStructure]) {
    const proto = Layout.prototype as CatalogOrganization | OrganizationStructure;
    const adjust = proto.adjustLeftValue;
    proto.adjustLeftValue = function (this: CatalogOrganization) {
      adjust.call(this);
      respaceFirstLevel(this.root, this.firstLevelGap(), this);
    };
  }
}

export function installEnginePatches(): void {
  if (installed) return;
  installed = true;
  installStylePatch();
  installRenderPatch();
  installRespacePatch();
  // The editor's own node keys are content, not styles: clearing formatting keeps them.
  MindMap.extendNodeDataNoStylePropList(["bmapDue", "bmapWho"]);
}
