// Public face of the mind-map engine: the editor and the page import the engine only from here.
//
// Commands and events are typed by the maps in facade/commands.ts and facade/events.ts; a plug-in
// adds its own by merging into `EngineCommands` / `EngineEvents` from its module and registers the
// command with `mindMap.command.add(name, handler)`. Every deferred engine task runs on
// `mindMap.scheduler`; `await mindMap.whenSettled()` waits until all of them have run.
export {
  MindMap,
  prepareData,
  prepareRecords,
  ERROR_NO_EL,
  ERROR_ZERO_SIZE,
  type PluginClass,
} from "./facade/MindMap";
export { buildOptions, defaultOpt, type MindMapOptions } from "./facade/options";
export type {
  ArglessCommandName,
  CommandArgs,
  CommandHandler,
  CommandName,
  CommandNodes,
  EngineCommands,
  NodeImage,
} from "./facade/commands";
export type { EngineEvents, EventArgs, EventListener, EventName } from "./facade/events";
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
export { isComposingKey } from "./keyboard/KeyCommand";
export { isKeySink, KEY_SINK_ATTR } from "./text/TextEdit";
export { Select } from "./select/Select";
export { KeyboardNavigation } from "./select/KeyboardNavigation";
export { Drag } from "./drag/Drag";
export { AssociativeLine } from "./associativeLine/AssociativeLine";
export type { IconGroup, IconEntry } from "./node/icons";
export { MAX_TREE_DEPTH, TreeTooDeepError, treeDepth } from "./utils/tree";
export { Export, ERROR_NO_PDF_PLUGIN, ERROR_NO_XMIND_PLUGIN } from "./export/Export";
export { loadExportPlugin, parseXmindFile } from "./export/lazy";
export type { XmindReadOptions } from "./export/xmind/parse";
export { dataUrlToBytes, pngSize } from "./export/dataUrl";
export type { SvgSnapshot, SnapshotOptions } from "./export/snapshot";
export { Search, type SearchMatch } from "./search/Search";
export { RainbowLines } from "./rainbowLines/RainbowLines";
export { Demonstrate, buildSteps, type DemonstrateStep } from "./demonstrate/Demonstrate";
