// Engine options with their defaults, and how given options are merged over them.
import { mergeOptions } from "../utils/values";
import { themes } from "../theme/themeRegistry";
import type { Measurer } from "../utils/measurer";
import type { IconGroup } from "../node/icons";
import type { MindMapNode } from "../node/MindMapNode";
import type { OrganizationLayout } from "../layouts/Organization";

const noop = null as null | ((...args: any[]) => any);

export const defaultOpt = {
  el: null as HTMLElement | null,
  data: null as Record<string, any> | null,
  viewData: null as Record<string, any> | null,
  readonly: false,
  layout: "logicalStructure",
  fishboneDeg: 45,
  theme: "default",
  themeConfig: {} as Record<string, any>,
  // view and pointer
  scaleRatio: 0.2,
  translateRatio: 1,
  minZoomRatio: 20,
  maxZoomRatio: 400,
  customCheckIsTouchPad: noop,
  mouseScaleCenterUseMousePosition: true,
  customHandleMousewheel: noop,
  mousewheelAction: "move",
  mousewheelMoveStep: 100,
  mousewheelZoomActionReverse: true,
  disableMouseWheelZoom: false,
  fit: false,
  fitPadding: 50,
  /** False: the data given is not drawn until the first `render` (a map is about to replace it). */
  renderOnInit: true,
  initRootNodePosition: null as Array<string | number> | null,
  isLimitMindMapInCanvas: false,
  isLimitMindMapInCanvasWhenHasScrollbar: true,
  isDisableDrag: false,
  mousedownEventPreventDefault: false,
  useLeftKeySelectionRightKeyDrag: false,
  enableDblclickBackToRootNode: false,
  enableShortcutOnlyWhenMouseInSvg: true,
  customCheckEnableShortcut: noop,
  beforeShortcutRun: noop,
  // node content
  maxTag: 5,
  expandBtnSize: 20,
  imgTextMargin: 5,
  textContentMargin: 2,
  textAutoWrapWidth: 500,
  emptyTextMeasureHeightText: "abc123我和你",
  expandBtnStyle: { color: "#808080", fill: "#fff", fontSize: 13, strokeColor: "#333333" },
  expandBtnIcon: { open: "", close: "" },
  expandBtnNumHandler: noop,
  isShowExpandNum: true,
  alwaysShowExpandBtn: false,
  notShowExpandBtn: false,
  iconList: [] as IconGroup[],
  defaultNodeImage: "",
  hoverRectColor: "rgb(94, 200, 248)",
  hoverRectPadding: 2,
  tagsColorMap: {} as Record<string, string>,
  noteIcon: { icon: "", style: {} as { color?: string; size?: number } },
  hyperlinkIcon: { icon: "", style: {} as { color?: string; size?: number } },
  attachmentIcon: { icon: "", style: {} as { color?: string; size?: number } },
  customNoteContentShow: null as null | { show: (...a: any[]) => void; hide: () => void },
  nodeNoteTooltipZIndex: 3000,
  isShowCreateChildBtnIcon: true,
  quickCreateChildBtnIcon: { icon: "", style: {} as { color?: string } },
  customQuickCreateChildBtnClick: noop,
  enableInheritAncestorLineStyle: true,
  isUseCustomNodeContent: false,
  customCreateNodeContent: noop,
  createNodePrefixContent: noop,
  createNodePostfixContent: noop,
  addCustomContentToNode: null as null | Record<string, any>,
  customInnerElsAppendTo: null as HTMLElement | null,
  customCreateNodePath: noop,
  customCreateNodePolygon: noop,
  customTransformNodeLinePath: noop,
  customHandleLine: noop,
  enableDragModifyNodeWidth: true,
  minNodeTextModifyWidth: 20,
  maxNodeTextModifyWidth: -1,
  maxNodeCacheCount: 1000,
  openPerformance: false,
  performanceConfig: { time: 250, padding: 100, removeNodeWhenOutCanvas: true },
  // text editing
  nodeTextEditZIndex: 3000,
  isEndNodeTextEditOnClickOuter: true,
  beforeTextEdit: noop,
  enableAutoEnterTextEditWhenKeydown: false,
  autoEmptyTextWhenKeydownEnterEdit: false,
  selectTextOnEnterEditText: false,
  openRealtimeRenderOnNodeTextEdit: false,
  // commands, history, clipboard
  maxHistoryCount: 500,
  addHistoryTime: 100,
  addHistoryOnInit: true,
  deleteNodeActive: true,
  createNewNodeBehavior: "default",
  defaultInsertSecondLevelNodeText: "二级节点",
  defaultInsertBelowSecondLevelNodeText: "分支主题",
  defaultGeneralizationText: "概要",
  defaultAssociativeLineText: "关联",
  customHandleClipboardText: noop,
  handleIsSplitByWrapOnPasteCreateNewNode: noop,
  handleNodePasteImg: noop,
  onlyPasteTextWhenHasImgAndText: true,
  disabledClipboard: false,
  customHyperlinkJump: noop,
  enableCtrlKeyNodeSelection: true,
  resetScaleOnMoveNodeToCenter: false,
  errorHandler: ((type: string, error: unknown) => {
    console.error(type, error);
  }) as (type: string, error: unknown) => void,
  // dragging and rectangle selection
  selectTranslateStep: 3,
  selectTranslateLimit: 20,
  enableFreeDrag: false,
  autoMoveWhenMouseInEdgeOnDrag: true,
  dragMultiNodeRectConfig: { width: 40, height: 20, fill: "rgb(94, 200, 248)" },
  dragPlaceholderRectFill: "rgb(94, 200, 248)",
  dragPlaceholderLineConfig: { color: "rgb(94, 200, 248)", width: 2 },
  dragOpacityConfig: { cloneNodeOpacity: 0.5, beingDragNodeOpacity: 0.3 },
  handleDragCloneNode: noop,
  beforeDragStart: noop,
  beforeDragEnd: noop,
  // export
  exportPaddingX: 10,
  exportPaddingY: 10,
  resetCss: "* { margin: 0; padding: 0; box-sizing: border-box; }",
  minExportImgCanvasScale: 2,
  maxCanvasSize: 16384,
  addContentToHeader: noop,
  addContentToFooter: noop,
  handleBeingExportSvg: noop,
  // relation lines, search, rainbow lines, presentation
  associativeLineIsAlwaysAboveNode: true,
  associativeLineInitPointsPosition: { from: "", to: "" },
  enableAdjustAssociativeLinePoints: true,
  beforeAssociativeLineConnection: noop,
  isOnlySearchCurrentRenderNodes: false,
  rainbowLinesConfig: { open: false, colorsList: [] as string[] },
  demonstrateConfig: null as Record<string, any> | null,
  // features this system does not have: accepted and kept
  cooperateStyle: { avatarSize: 22, fontSize: 12 },
  onlyOneEnableActiveNodeOnCooperate: false,
  beforeCooperateUpdate: noop,
  watermarkConfig: {
    onlyExport: false,
    text: "",
    lineSpacing: 100,
    textSpacing: 100,
    angle: 30,
    textStyle: { color: "#999", opacity: 0.5, fontSize: 14 },
    belowNode: false,
  },
  enableEditFormulaInRichTextEdit: true,
  katexFontPath: "",
  getKatexOutputType: noop,
  transformRichTextOnEnterEdit: noop,
  beforeHideRichTextEdit: noop,
  outerFramePaddingX: 10,
  outerFramePaddingY: 10,
  defaultOuterFrameText: "外框",
  onlyPainterNodeCustomStyles: false,
  beforeDeleteNodeImg: noop,
  imgResizeBtnSize: 25,
  minImgResizeWidth: 50,
  minImgResizeHeight: 50,
  maxImgResizeWidthInheritTheme: false,
  maxImgResizeWidth: Infinity,
  maxImgResizeHeight: Infinity,
  customDeleteBtnInnerHTML: "",
  customResizeBtnInnerHTML: "",
  disableTouchZoom: false,
  minTouchZoomScale: 20,
  maxTouchZoomScale: -1,
  // how texts are measured; the page's canvas measurer when not given
  measurer: null as Measurer | null,
  // replaces a node's resolved style value after the engine's own lookup (per-node lookups only)
  resolveNodeStyle: null as ((node: MindMapNode, key: string, value: unknown) => unknown) | null,
  // one full re-render request rebuilds the nodes once, even when more renders are asked for
  // before it ends (those stay ordinary renders)
  fullRenderOnce: false,
  // runs after an organisation chart's adjustment step, before its lines are drawn
  afterOrganizationAdjust: null as ((layout: OrganizationLayout) => void) | null,
  // asked for the clipboard's text when the system clipboard's read offered neither text nor a
  // picture: a web view reads text only in some of the forms desktop programs offer it in
  clipboardTextFallback: null as (() => Promise<string | null | undefined>) | null,
};

export type MindMapOptions = typeof defaultOpt & Record<string, any>;

/** Options after their names are checked: an unknown theme falls back; a layout name is kept as it is
 *  (one without a layout of its own is drawn as the logical structure and saved as given). */
function checkOptions(opt: MindMapOptions): MindMapOptions {
  if (typeof opt.layout !== "string" || !opt.layout) opt.layout = "logicalStructure";
  if (!themes[opt.theme]) opt.theme = "default";
  return opt;
}

export function buildOptions(given: Partial<MindMapOptions> = {}): MindMapOptions {
  return checkOptions(mergeOptions<MindMapOptions>({}, defaultOpt, given));
}

export function updateOptions(current: MindMapOptions, changes: Partial<MindMapOptions>): MindMapOptions {
  return checkOptions(mergeOptions<MindMapOptions>({}, defaultOpt, current, changes));
}
