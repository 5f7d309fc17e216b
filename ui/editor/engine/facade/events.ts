// The engine's events by name, each with the values its listeners receive. `on`, `off` and `emit`
// are checked against this map. A plug-in adds its own events by merging into the interface:
//
//   declare module "<path to>/engine/facade/events" {
//     interface EngineEvents { associative_line_click: [e: MouseEvent, line: Path] }
//   }
import type { Element as SvgElement } from "@svgdotjs/svg.js";
import type { DataChangeDetail } from "../command/Command";
import type { MindMapOptions } from "./options";
import type { MindMapNode } from "../node/MindMapNode";
import type { RootRecord, ViewData } from "../utils/types";
import type { Event as PointerEvents } from "../view/Event";

type NodeEvent = [node: MindMapNode, e: MouseEvent];
type NodePieceEvent = [node: MindMapNode, e: MouseEvent, piece: SvgElement];
type IconEvent = [node: MindMapNode, name: string, e: MouseEvent, piece: SvgElement];
type ImageEvent = [node: MindMapNode, image: SvgElement, e: MouseEvent];

export interface EngineEvents {
  // Data and history
  before_set_data: [root: RootRecord | null];
  set_data: [root: RootRecord | null];
  before_update_data: [root: RootRecord | null];
  update_data: [root: RootRecord | null];
  data_change: [data: RootRecord | undefined];
  /** A step waiting to be recorded found the map as the last step holds it: no data_change follows. */
  data_unchanged: [];
  data_change_detail: [changes: DataChangeDetail[]];
  back_forward: [activeIndex: number, length: number];
  beforeAddHistory: [];
  afterExecCommand: [name: string, ...args: unknown[]];
  /** A paste from the clipboard begins; a refusal comes through the error handler. */
  paste_start: [];
  // Options, theme, layout, mode
  before_update_config: [opt: MindMapOptions];
  after_update_config: [opt: MindMapOptions, old: MindMapOptions];
  view_theme_change: [theme: string];
  layout_change: [layout: string];
  mode_change: [mode: string];
  resize: [];
  beforeDestroy: [];
  // Rendering
  node_tree_render_start: [];
  node_tree_render_end: [];
  node_layout_end: [node: MindMapNode];
  // Selection
  before_node_active: [node: MindMapNode, list: MindMapNode[]];
  node_active: [node: MindMapNode | null, list: MindMapNode[]];
  // Text editing
  before_show_text_edit: [];
  /** `node` is null when a relation line's text was edited. */
  hide_text_edit: [el: HTMLElement, activeList: MindMapNode[], node: MindMapNode | null];
  node_text_edit_change: [change: { node: MindMapNode; text: string; richText: boolean }];
  /** Text typed in a relation line's box. */
  associative_line_text_edit_change: [];
  // View
  view_data_change: [data: ViewData];
  translate: [x: number, y: number];
  scale: [scale: number];
  // Pointer and keys on the page, the drawing and the container
  body_mousedown: [e: MouseEvent];
  body_click: [e: MouseEvent];
  draw_click: [e: MouseEvent];
  svg_mousedown: [e: MouseEvent];
  svg_mouseenter: [e: MouseEvent];
  svg_mouseleave: [e: MouseEvent];
  contextmenu: [e: MouseEvent];
  mousedown: [e: MouseEvent, events: PointerEvents];
  mousemove: [e: MouseEvent, events: PointerEvents];
  mouseup: [e: MouseEvent, events: PointerEvents];
  drag: [e: MouseEvent, events: PointerEvents];
  mousewheel: [e: WheelEvent, dirs: string[], events: PointerEvents, isTouchPad: boolean];
  keyup: [e: KeyboardEvent];
  // Nodes
  node_click: NodeEvent;
  node_mousedown: NodeEvent;
  node_mouseup: NodeEvent;
  /** From the keyboard or a new node there is no mouse event; `isInserting` marks a new node. */
  node_dblclick: [node: MindMapNode, e: MouseEvent | null, isInserting?: boolean];
  node_contextmenu: [e: MouseEvent, node: MindMapNode];
  node_mouseenter: NodeEvent;
  node_mouseleave: NodeEvent;
  expand_btn_click: [node: MindMapNode];
  quick_create_btn_click: [node: MindMapNode];
  node_img_click: ImageEvent;
  node_img_mouseenter: ImageEvent;
  node_img_mouseleave: ImageEvent;
  node_img_mousemove: ImageEvent;
  node_img_dblclick: NodePieceEvent;
  node_icon_click: IconEvent;
  node_icon_mouseenter: IconEvent;
  node_icon_mouseleave: IconEvent;
  node_tag_click: [node: MindMapNode, tag: unknown, index: number, piece: SvgElement];
  node_note_click: NodePieceEvent;
  node_note_dblclick: NodePieceEvent;
  node_attachmentClick: NodePieceEvent;
  node_attachmentContextmenu: NodePieceEvent;
}

export type EventName = keyof EngineEvents & string;
export type EventArgs<K extends EventName> = EngineEvents[K];
export type EventListener<K extends EventName> = (...args: EngineEvents[K]) => void;
