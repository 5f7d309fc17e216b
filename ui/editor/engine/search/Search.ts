// Finds the nodes and summaries whose text contains a search text and steps through them one by
// one, opening collapsed branches and centring each match.
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { getTextFromHtml } from "../utils/html";
import { bfsWalk, generalizationList } from "../utils/tree";
import type { GeneralizationData, NodeRecord } from "../utils/types";

/** A drawn node, a record not drawn yet, or a summary entry (reached through its owner). */
export type SearchMatch = MindMapNode | NodeRecord | { data: GeneralizationData; owner: NodeRecord };

declare module "../facade/events" {
  interface EngineEvents {
    search_info_change: [info: { currentIndex: number; total: number }];
    search_match_node_list_change: [list: SearchMatch[]];
  }
}

/** The text a search looks in: HTML is read as HTML only when the node says it is rich text. */
export function searchableText(data: { text?: unknown; richText?: unknown } | undefined): string {
  const text = String(data?.text ?? "");
  return data?.richText === true ? getTextFromHtml(text) : text;
}

/** Matches in breadth-first order: each record, then its summaries. Case-sensitive substrings. */
export function collectMatches(root: NodeRecord | null, text: string): SearchMatch[] {
  const list: SearchMatch[] = [];
  if (!root || !text) return list;
  bfsWalk(root, (record) => {
    if (searchableText(record.data).includes(text))
      list.push((record._node as MindMapNode | undefined) ?? record);
    for (const entry of generalizationList(record.data)) {
      if (searchableText(entry).includes(text)) list.push({ data: entry, owner: record });
    }
  });
  return list;
}

/** Commands a step runs or a selection makes: none of them edits the map. */
const STEP_COMMANDS = ["GO_TARGET_NODE", "SET_NODE_ACTIVE", "CLEAR_ACTIVE_NODE"];

const isSummary = (m: SearchMatch): m is { data: GeneralizationData; owner: NodeRecord } => "owner" in m;
const isLive = (m: SearchMatch): m is MindMapNode => "nodeData" in m;

function matchUid(m: SearchMatch): string | undefined {
  if (isSummary(m)) return m.owner.data?.uid;
  return isLive(m) ? m.uid : m.data?.uid;
}

export class Search {
  static instanceName = "search";
  isSearching = false;
  searchText = "";
  matchNodeList: SearchMatch[] = [];
  currentIndex = -1;
  /** Keeps the search text through the next data change (a step's own expansions change data). */
  notResetSearchText = false;
  /** Repeats the search after the next data change. */
  isJumpNext = false;
  /**
   * A step's own history entry (the selection it made, the branches it opened) is still to come:
   * it is taken a moment after the step, and its data change is the step's, not an edit.
   */
  private ownEntryPending = false;
  /** The history entry being taken now is a step's own. */
  private takingOwnEntry = false;
  private mindMap: MindMap;
  private onBeforeAddHistory = () => {
    if (!this.ownEntryPending) return;
    this.ownEntryPending = false;
    this.takingOwnEntry = true;
    // The entry's data change, when it has one, comes before this runs.
    queueMicrotask(() => (this.takingOwnEntry = false));
  };
  private onAfterExecCommand = (name: string) => {
    // An edit made before the step's entry was taken joins that entry, which then is a change.
    if (!STEP_COMMANDS.includes(name)) this.ownEntryPending = false;
  };
  private onDataChange = () => {
    if (this.takingOwnEntry) {
      this.takingOwnEntry = false;
      this.notResetSearchText = false;
      return;
    }
    if (this.isJumpNext) {
      this.isJumpNext = false;
      const text = this.searchText;
      this.searchText = "";
      this.search(text);
      return;
    }
    if (this.notResetSearchText) {
      this.notResetSearchText = false;
      return;
    }
    // The map changed under the search: the next search collects anew and starts at the first match.
    this.searchText = "";
  };

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    mindMap.on("data_change", this.onDataChange);
    mindMap.on("beforeAddHistory", this.onBeforeAddHistory);
    mindMap.on("afterExecCommand", this.onAfterExecCommand);
  }

  search(text?: string | null, callback?: () => void): void {
    if (!text) {
      this.endSearch();
      callback?.();
      return;
    }
    this.isSearching = true;
    if (text !== this.searchText) {
      this.searchText = text;
      this.doSearch();
    }
    this.searchNext(callback);
  }

  private doSearch(): void {
    this.matchNodeList = [];
    this.currentIndex = -1;
    this.mindMap.emit("search_match_node_list_change", this.matchNodeList);
    this.matchNodeList = collectMatches(this.mindMap.renderer.renderTree, this.searchText);
    this.mindMap.emit("search_match_node_list_change", this.matchNodeList);
  }

  searchNext(callback?: () => void, index?: number): void {
    const total = this.matchNodeList.length;
    if (!total) {
      this.emitInfo();
      return;
    }
    if (index !== undefined && index >= 0 && index < total) this.currentIndex = index;
    else this.currentIndex = this.currentIndex + 1 >= total ? 0 : this.currentIndex + 1;
    this.emitInfo();
    const match = this.matchNodeList[this.currentIndex];
    this.notResetSearchText = true;
    const uid = matchUid(match);
    if (!uid) {
      callback?.();
      return;
    }
    const wasDrawn = isLive(match) || !!this.mindMap.renderer.findNodeByUid(uid);
    const at = this.currentIndex;
    this.mindMap.execCommand("GO_TARGET_NODE", uid, (node) => {
      if (!isLive(match) && !isSummary(match) && this.matchNodeList[at] === match) {
        this.matchNodeList[at] = node;
        this.mindMap.emit("search_match_node_list_change", this.matchNodeList);
      }
      callback?.();
      if (wasDrawn) this.notResetSearchText = false;
      this.ownEntryPending = true;
    });
  }

  jump(index: number, callback?: () => void): void {
    this.searchNext(callback, index);
  }

  endSearch(): void {
    if (!this.isSearching) return;
    this.searchText = "";
    this.matchNodeList = [];
    this.mindMap.emit("search_match_node_list_change", this.matchNodeList);
    this.currentIndex = -1;
    this.isSearching = false;
    this.notResetSearchText = false;
    this.ownEntryPending = false;
    this.emitInfo();
  }

  private emitInfo(): void {
    this.mindMap.emit("search_info_change", {
      currentIndex: this.currentIndex,
      total: this.matchNodeList.length,
    });
  }

  beforePluginRemove(): void {
    this.mindMap.off("data_change", this.onDataChange);
    this.mindMap.off("beforeAddHistory", this.onBeforeAddHistory);
    this.mindMap.off("afterExecCommand", this.onAfterExecCommand);
  }

  beforePluginDestroy(): void {
    this.beforePluginRemove();
  }
}
