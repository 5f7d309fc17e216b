// Clipboard text of two or more lines is read as a Markdown outline: each top-level item becomes a
// pasted branch. Copied nodes and other JSON keep the engine's own path.
import { api } from "../bridge";
import type { NodeRecord } from "./engine";

/** The title the outline is converted under; a root bearing it means "no single top item". */
const PASTE_TITLE = "__paste__";

type Convert = (markdown: string, title: string) => Promise<unknown>;

interface TreeNode {
  data?: { text?: unknown; note?: unknown };
  children?: unknown;
}

/** A converted node and its subtree with only `text` and, when present, `note`. */
function reduce(node: TreeNode): NodeRecord {
  const data: NodeRecord["data"] = { text: String(node.data?.text ?? "") };
  if (node.data?.note !== undefined && node.data.note !== null && node.data.note !== "")
    data.note = String(node.data.note);
  const children = Array.isArray(node.children) ? (node.children as TreeNode[]) : [];
  return { data, children: children.map(reduce) };
}

export function makeOutlinePasteHandler(convert: Convert = api.markdownToTree) {
  return async (text: string): Promise<{ tavrolin: true; data: NodeRecord[] } | undefined> => {
    if (!text || /^\s*\{/.test(text)) return undefined;
    const filled = text.split(/\r?\n/).filter((l) => l.trim() !== "");
    if (filled.length < 2) return undefined;
    const root = (await convert(text, PASTE_TITLE)) as TreeNode | null;
    if (!root || typeof root !== "object") return undefined;
    const list =
      root.data?.text === PASTE_TITLE
        ? Array.isArray(root.children)
          ? (root.children as TreeNode[])
          : []
        : [root];
    return { tavrolin: true, data: list.map(reduce) };
  };
}
