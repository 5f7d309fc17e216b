// The map as an indented outline of plain texts, for the AI features and the Markdown fallback.
import { getTextFromHtml } from "./engine/utils/html";
import type { NodeRecord } from "./engine/utils/types";

/** Plain text of a node's text: HTML is read only from rich texts; a plain "<" stays as it is. */
export function stripHtml(text: string, richText: boolean): string {
  if (!richText || !text.includes("<")) return text;
  return getTextFromHtml(text);
}

export function treeToOutlineText(node: NodeRecord, depth = 0): string {
  const text = stripHtml(String(node.data?.text ?? ""), node.data?.richText === true);
  let out = `${"  ".repeat(depth)}- ${text}\n`;
  for (const child of node.children ?? []) out += treeToOutlineText(child, depth + 1);
  return out;
}
