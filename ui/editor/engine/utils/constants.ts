// Shared vocabulary of the engine: layout names, shapes, the non-style node keys and the theme keys
// whose change needs no re-measuring.

export const CONSTANTS = {
  LAYOUT: {
    LOGICAL_STRUCTURE: "logicalStructure",
    LOGICAL_STRUCTURE_LEFT: "logicalStructureLeft",
    MIND_MAP: "mindMap",
    ORGANIZATION_STRUCTURE: "organizationStructure",
    CATALOG_ORGANIZATION: "catalogOrganization",
    TIMELINE: "timeline",
    TIMELINE2: "timeline2",
    FISHBONE: "fishbone",
    FISHBONE2: "fishbone2",
    RIGHT_FISHBONE: "rightFishbone",
    RIGHT_FISHBONE2: "rightFishbone2",
    VERTICAL_TIMELINE: "verticalTimeline",
    VERTICAL_TIMELINE2: "verticalTimeline2",
    VERTICAL_TIMELINE3: "verticalTimeline3",
  },
  DIR: { UP: "up", LEFT: "left", DOWN: "down", RIGHT: "right" },
  KEY_DIR: { LEFT: "Left", UP: "Up", RIGHT: "Right", DOWN: "Down" },
  LAYOUT_GROW_DIR: { LEFT: "left", TOP: "top", RIGHT: "right", BOTTOM: "bottom" },
  INIT_ROOT_NODE_POSITION: { LEFT: "left", TOP: "top", RIGHT: "right", BOTTOM: "bottom", CENTER: "center" },
  MOUSE_WHEEL_ACTION: { ZOOM: "zoom", MOVE: "move" },
  MODE: { READONLY: "readonly", EDIT: "edit" },
  PASTE_TYPE: { CLIP_BOARD: "clipBoard", CANVAS: "canvas" },
  SCROLL_BAR_DIR: { VERTICAL: "vertical", HORIZONTAL: "horizontal" },
  CREATE_NEW_NODE_BEHAVIOR: { DEFAULT: "default", NOT_ACTIVE: "notActive", ACTIVE_ONLY: "activeOnly" },
  TAG_PLACEMENT: { RIGHT: "right", BOTTOM: "bottom" },
  IMG_PLACEMENT: { LEFT: "left", TOP: "top", RIGHT: "right", BOTTOM: "bottom" },
  CHANGE_THEME: "changeTheme",
  CHANGE_LAYOUT: "changeLayout",
  /** Node keys that change how a shape is filled and bordered. */
  SHAPE_KEYS: [
    "gradientStyle",
    "startColor",
    "endColor",
    "startDir",
    "endDir",
    "fillColor",
    "borderColor",
    "borderWidth",
    "borderDasharray",
  ],
} as const;

/**
 * Class of what the drawing holds only while the map is edited (selection and hover frames, the fold
 * button of an unfolded node, the add-child button, a chosen link's handles): exports leave it out.
 */
export const EDIT_MARK = "mm-edit-mark";

/** Node classes that show a state of editing (selected, found, dragged); exports drop them too. */
export const EDIT_STATE_CLASSES = ["active", "mm-node-highlight", "mm-node-dragging"];

export const layoutValueList: readonly string[] = Object.values(CONSTANTS.LAYOUT);

export const initRootNodePositionMap: Record<string, number> = {
  left: 0,
  top: 0,
  right: 1,
  bottom: 1,
  center: 0.5,
};

export const shapeList = [
  "rectangle",
  "diamond",
  "parallelogram",
  "roundedRectangle",
  "octagonalRectangle",
  "outerTriangularRectangle",
  "innerTriangularRectangle",
  "ellipse",
  "circle",
] as const;

export const ERROR_TYPES = {
  READ_CLIPBOARD_ERROR: "read_clipboard_error",
  PARSE_PASTE_DATA_ERROR: "parse_paste_data_error",
  CUSTOM_HANDLE_CLIPBOARD_TEXT_ERROR: "custom_handle_clipboard_text_error",
  LOAD_CLIPBOARD_IMAGE_ERROR: "load_clipboard_image_error",
  BEFORE_TEXT_EDIT_ERROR: "before_text_edit_error",
  EXPORT_ERROR: "export_error",
  EXPORT_LOAD_IMAGE_ERROR: "export_load_image_error",
  DATA_CHANGE_DETAIL_EVENT_ERROR: "data_change_detail_event_error",
} as const;

/** Content and state keys of node data; every other key not starting with "_" is a style override. */
export const nodeDataNoStylePropList: string[] = [
  "text",
  "image",
  "imageTitle",
  "imageSize",
  "icon",
  "tag",
  "hyperlink",
  "hyperlinkTitle",
  "note",
  "expand",
  "isActive",
  "generalization",
  "richText",
  "resetRichText",
  "uid",
  "activeStyle",
  "associativeLineTargets",
  "associativeLineTargetControlOffsets",
  "associativeLinePoint",
  "associativeLineText",
  "attachmentUrl",
  "attachmentName",
  "notation",
  "outerFrame",
  "number",
  "range",
  "customLeft",
  "customTop",
  "customTextWidth",
  "checkbox",
  "dir",
  "needUpdate",
  "imgMap",
  "nodeLink",
];

export const lineStyleProps = [
  "lineColor",
  "lineDasharray",
  "lineWidth",
  "lineMarkerDir",
  "lineFlow",
  "lineFlowDuration",
  "lineFlowForward",
];

/** Theme keys whose change redraws without re-measuring any node. */
export const themeNoResizeKeys = [
  "lineWidth",
  "lineColor",
  "lineDasharray",
  "lineStyle",
  "generalizationLineWidth",
  "generalizationLineColor",
  "associativeLineWidth",
  "associativeLineColor",
  "associativeLineActiveWidth",
  "associativeLineActiveColor",
  "associativeLineTextColor",
  "associativeLineTextFontSize",
  "associativeLineTextLineHeight",
  "associativeLineTextFontFamily",
  "backgroundColor",
  "backgroundImage",
  "backgroundRepeat",
  "backgroundPosition",
  "backgroundSize",
  "rootLineKeepSameInCurve",
  "rootLineStartPositionKeepSameInCurve",
  "showLineMarker",
  "lineRadius",
  "hoverRectColor",
  "hoverRectRadius",
  "lineFlow",
  "lineFlowDuration",
  "lineFlowForward",
  "textAlign",
];

export const textStyleProps = [
  "fontFamily",
  "fontSize",
  "fontWeight",
  "fontStyle",
  "textDecoration",
  "color",
  "textAlign",
];

/** Every text line is this many font sizes high. */
export const LINE_HEIGHT = 1.2;

/**
 * UTF-16 units of a node's text that the node shows; past it the node shows the beginning and an
 * ellipsis (the whole text stays in the data). A page or two, some 150 wrapped lines: drawing many
 * thousands of lines for one node would stall the page (WebKit takes about a second for 350).
 */
export const MAX_SHOWN_TEXT_LENGTH = 3000;

export const ENGINE_VERSION = "1.0.0";
