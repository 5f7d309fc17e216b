// Layout names to the layout that draws them; names without a layout are drawn as the logical
// structure (the name itself stays as it was set).
import type { Renderer } from "../render/Renderer";
import type { Base } from "./Base";
import { Fishbone } from "./Fishbone";
import { LogicalStructure } from "./LogicalStructure";
import { MindMap } from "./MindMap";
import { CatalogOrganization, OrganizationStructure } from "./Organization";
import { Timeline } from "./Timeline";
import { VerticalTimeline } from "./VerticalTimeline";

const layouts: Record<string, (r: Renderer) => Base> = {
  logicalStructure: (r) => new LogicalStructure(r),
  logicalStructureLeft: (r) => new LogicalStructure(r, true),
  mindMap: (r) => new MindMap(r),
  catalogOrganization: (r) => new CatalogOrganization(r),
  organizationStructure: (r) => new OrganizationStructure(r),
  timeline: (r) => new Timeline(r),
  timeline2: (r) => new Timeline(r, true),
  verticalTimeline: (r) => new VerticalTimeline(r, "alternate"),
  verticalTimeline2: (r) => new VerticalTimeline(r, "left"),
  verticalTimeline3: (r) => new VerticalTimeline(r, "right"),
  fishbone: (r) => new Fishbone(r),
  fishbone2: (r) => new Fishbone(r, true),
  // The mirror image of the fishbone: the head on the right, the bones running left.
  rightFishbone: (r) => new Fishbone(r, false, true),
  rightFishbone2: (r) => new Fishbone(r, true, true),
};

/** The layout for a name, or null when the name has none. */
export function createLayout(name: string, renderer: Renderer): Base | null {
  const make = Object.hasOwn(layouts, name) ? layouts[name] : undefined;
  return make ? make(renderer) : null;
}
