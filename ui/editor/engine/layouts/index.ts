// Layout names to the layout that draws them; names without a layout fall back to the logical structure.
import type { Renderer } from "../render/Renderer";
import type { Base } from "./Base";
import { LogicalStructure } from "./LogicalStructure";
import { MindMap } from "./MindMap";

const layouts: Record<string, (r: Renderer) => Base> = {
  logicalStructure: (r) => new LogicalStructure(r),
  logicalStructureLeft: (r) => new LogicalStructure(r, true),
  mindMap: (r) => new MindMap(r),
};

/** The layout for a name, or null when the name has none. */
export function createLayout(name: string, renderer: Renderer): Base | null {
  const make = layouts[name];
  return make ? make(renderer) : null;
}
