// Public face of the mind-map engine.
export { MindMap, prepareData, ERROR_NO_EL, ERROR_ZERO_SIZE } from "./facade/MindMap";
export { buildOptions, defaultOpt, type MindMapOptions } from "./facade/options";
export {
  CONSTANTS,
  ENGINE_VERSION,
  layoutValueList,
  shapeList,
  nodeDataNoStylePropList,
} from "./utils/constants";
export { CanvasMeasurer, FakeMeasurer, type Measurer, type FontSpec } from "./utils/measurer";
export type { NodeRecord, NodeData, RootRecord, FullData, ViewData } from "./utils/types";
export type { MindMapNode } from "./node/MindMapNode";
export { defaultTheme } from "./theme/defaultTheme";
