// The engine's commands by name, each with the arguments it takes. `execCommand` and the command
// registry are checked against this map, so a misspelt name or a wrong argument fails to compile.
// A plug-in adds its own commands by merging into the interface from its own module:
//
//   declare module "<path to>/engine/facade/commands" {
//     interface EngineCommands { ADD_ASSOCIATIVE_LINE: [from: MindMapNode, to: MindMapNode] }
//   }
import type { MindMapNode } from "../node/MindMapNode";
import type { NodeData, NodeRecord } from "../utils/types";

/** One node, several, or none (then the selection). */
export type CommandNodes = MindMapNode | MindMapNode[] | null | undefined;

export interface NodeImage {
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  custom?: boolean;
}

export interface EngineCommands {
  // Selection
  SET_NODE_ACTIVE: [node: MindMapNode, active: boolean];
  CLEAR_ACTIVE_NODE: [];
  SELECT_ALL: [];
  GO_TARGET_NODE: [nodeOrUid: MindMapNode | string, callback?: (node: MindMapNode) => void];
  // History
  BACK: [step?: number];
  FORWARD: [step?: number];
  // Tree shape
  INSERT_NODE: [openEdit?: boolean, nodes?: CommandNodes, data?: NodeData, children?: NodeRecord[]];
  INSERT_CHILD_NODE: [openEdit?: boolean, nodes?: CommandNodes, data?: NodeData, children?: NodeRecord[]];
  INSERT_MULTI_NODE: [nodes: CommandNodes, records: NodeRecord[]];
  INSERT_MULTI_CHILD_NODE: [nodes: CommandNodes, records: NodeRecord[]];
  INSERT_PARENT_NODE: [openEdit?: boolean, nodes?: CommandNodes, data?: NodeData];
  REMOVE_NODE: [nodes?: CommandNodes];
  REMOVE_CURRENT_NODE: [nodes?: CommandNodes];
  UP_NODE: [node?: MindMapNode];
  DOWN_NODE: [node?: MindMapNode];
  MOVE_UP_ONE_LEVEL: [node?: MindMapNode];
  INSERT_BEFORE: [nodes: CommandNodes, target: MindMapNode];
  INSERT_AFTER: [nodes: CommandNodes, target: MindMapNode];
  MOVE_NODE_TO: [nodes: CommandNodes, target: MindMapNode];
  PASTE_NODE: [records: NodeRecord[]];
  CUT_NODE: [callback?: (copies: NodeRecord[]) => void];
  // Node data
  SET_NODE_DATA: [node: MindMapNode, data: NodeData];
  SET_NODE_TEXT: [node: MindMapNode, text: string, richText?: boolean, resetRichText?: boolean];
  SET_NODE_EXPAND: [node: MindMapNode, expand: boolean];
  SET_NODE_STYLE: [node: MindMapNode, key: string, value: unknown];
  SET_NODE_STYLES: [node: MindMapNode, style: Record<string, unknown>];
  SET_NODE_IMAGE: [node: MindMapNode, image?: NodeImage | null];
  SET_NODE_ICON: [node: MindMapNode, icon: string[]];
  SET_NODE_HYPERLINK: [node: MindMapNode, hyperlink: string, hyperlinkTitle?: string];
  SET_NODE_NOTE: [node: MindMapNode, note: string];
  SET_NODE_ATTACHMENT: [node: MindMapNode, attachmentUrl: string, attachmentName?: string];
  SET_NODE_TAG: [node: MindMapNode, tag: unknown[]];
  SET_NODE_SHAPE: [node: MindMapNode, shape: string];
  INSERT_FORMULA: [];
  SET_NODE_CUSTOM_POSITION: [node: MindMapNode, left?: number, top?: number];
  RESET_LAYOUT: [];
  REMOVE_CUSTOM_STYLES: [node?: MindMapNode];
  REMOVE_ALL_NODE_CUSTOM_STYLES: [nodes?: CommandNodes];
  // Expanding and collapsing
  EXPAND_ALL: [uid?: string];
  UNEXPAND_ALL: [centreRoot?: boolean, uid?: string];
  UNEXPAND_TO_LEVEL: [level: number];
  // Summaries
  ADD_GENERALIZATION: [data?: NodeData | null, openEdit?: boolean];
  REMOVE_GENERALIZATION: [];
}

export type CommandName = keyof EngineCommands & string;
export type CommandArgs<K extends CommandName> = EngineCommands[K];
/** Commands that can run with no arguments at all (on the selection). */
export type ArglessCommandName = {
  [K in CommandName]: [] extends EngineCommands[K] ? K : never;
}[CommandName];
export type CommandHandler<K extends CommandName> = (...args: EngineCommands[K]) => void;
