// Putting AI answers into the open map. The map and node are remembered by id and uid while the
// model answers and found again afterwards: an answer never lands in a map opened in the meantime.
import type { MindMap, MindMapNode, NodeRecord } from "../editor/engine";
import { targetNodes } from "../editor/commandHelpers";
import { stripHtml, treeToOutlineText } from "../editor/outlineText";
import { nodeAction } from "./operations";
import type { NodeActionName } from "./prompts";

export interface NodeAiHost {
  engine: MindMap | null;
  openMapId(): string | null;
  notify(message: string, options?: { error?: boolean; action?: { label: string; run: () => void } }): void;
  setAiBusy(busy: boolean): void;
  setStatus(text: string): void;
  markdownToTree(markdown: string, title: string): Promise<unknown>;
  /** Fits the view once the next render has ended. */
  fitAfterRender(): void;
}

const VERBS: Record<NodeActionName, string> = {
  expand: "넓히는",
  examples: "예시를 찾는",
  questions: "질문을 만드는",
  shorten: "다듬는",
};

const TMP = "__tmp__";

function plain(node: MindMapNode): string {
  return stripHtml(String(node.getData("text") ?? ""), node.getData("richText") === true);
}

function asRecord(v: unknown): NodeRecord | null {
  return v && typeof v === "object" && (v as NodeRecord).data ? (v as NodeRecord) : null;
}

/** The new topics of an outline read under a placeholder title. */
async function newTopics(host: NodeAiHost, markdown: string): Promise<NodeRecord[]> {
  const tree = asRecord(await host.markdownToTree(markdown, TMP));
  if (!tree) return [];
  return tree.data.text === TMP ? (tree.children ?? []) : [tree];
}

/** Text, note (when kept and present) and children only: nothing else of the answer reaches the map. */
function copyTopic(node: NodeRecord, keepNote: boolean): NodeRecord {
  const data: NodeRecord["data"] = { text: String(node.data?.text ?? "") };
  if (keepNote && typeof node.data?.note === "string" && node.data.note !== "") data.note = node.data.note;
  return { data, children: (node.children ?? []).map((c) => copyTopic(c, keepNote)) };
}

function insertUnder(engine: MindMap, parent: MindMapNode, topics: NodeRecord[]): void {
  for (const t of topics) engine.execCommand("INSERT_CHILD_NODE", false, [parent], t.data, t.children ?? []);
}

function pathOf(node: MindMapNode): string[] {
  const path: string[] = [];
  for (let n: MindMapNode | null | undefined = node; n; n = n.parent) path.unshift(plain(n));
  return path;
}

export async function runNodeAiAction(host: NodeAiHost, action: NodeActionName = "expand"): Promise<void> {
  const engine = host.engine;
  const target = targetNodes(host)[0];
  if (!engine || !target) return;
  const mapId = host.openMapId();
  const uid = target.uid;
  const path = pathOf(target);
  const text = path[path.length - 1];
  const children = target.children.map(plain);
  const root = engine.getData();
  const mapText = root ? treeToOutlineText(root) : "";
  host.setAiBusy(true);
  host.setStatus(`'${text}' 주제를 AI가 ${VERBS[action] ?? VERBS.shorten} 중…`);
  try {
    const answer = await nodeAction(action, path, children, mapText);
    const topics = (await newTopics(host, answer)).map((t) => copyTopic(t, true));
    const now = host.engine;
    const parent = now && host.openMapId() === mapId ? now.renderer.findNodeByUid(uid) : null;
    host.setStatus("");
    if (!now || !parent) {
      host.notify(`'${text}' 주제가 열린 맵에 없어 AI 답을 넣지 않았습니다`, { error: true });
      return;
    }
    insertUnder(now, parent, topics);
    host.notify(`'${text}' 아래에 ${topics.length}개 주제를 추가했습니다`, {
      action: { label: "되돌리기", run: () => now.execCommand("BACK") },
    });
  } catch (e) {
    host.setStatus("");
    host.notify(e instanceof Error ? e.message : String(e), { error: true });
  } finally {
    host.setAiBusy(false);
  }
}

/** Adds the outline under the first target node; answers the number of topics added. */
export async function insertAiMarkdown(host: NodeAiHost, markdown: string, mapId?: string): Promise<number> {
  const topics = (await newTopics(host, markdown)).map((t) => copyTopic(t, false));
  if (mapId !== undefined && host.openMapId() !== mapId) return 0;
  const engine = host.engine;
  const parent = targetNodes(host)[0];
  if (!engine || !parent) return 0;
  insertUnder(engine, parent, topics);
  return topics.length;
}

/** Replaces the whole map by the outline, as one undoable step; nothing when another map is open. */
export async function replaceMapFromMarkdown(
  host: NodeAiHost,
  markdown: string,
  mapId?: string,
): Promise<boolean> {
  const engine = host.engine;
  const root = engine?.renderer.root;
  if (!engine || !root) return false;
  const tree = asRecord(await host.markdownToTree(markdown, plain(root)));
  if (!tree || host.engine !== engine || (mapId !== undefined && host.openMapId() !== mapId)) return false;
  host.fitAfterRender();
  engine.updateData(tree);
  return true;
}
