// Find and replace over a whole map: topics match when their plain title contains the text
// (case-sensitive); replacing all is one update of the whole tree, so one undo brings it back.
import type { MindMap, NodeRecord, RootRecord } from "../../editor/engine";
import { stripHtml } from "../../editor/outlineText";

const plainTitle = (rec: NodeRecord): string =>
  stripHtml(String(rec.data?.text ?? ""), rec.data?.richText === true);

function walk(rec: NodeRecord, visit: (rec: NodeRecord) => void): void {
  visit(rec);
  rec.children?.forEach((c) => walk(c, visit));
}

/** Topics of the tree whose plain title contains the text; an empty text matches nothing. */
export function countMatches(root: NodeRecord | null | undefined, find: string): number {
  if (!root || !find) return 0;
  let n = 0;
  walk(root, (rec) => {
    if (plainTitle(rec).includes(find)) n++;
  });
  return n;
}

/**
 * Replaces the text, literally and left to right, in every matching title of the tree (changed in
 * place); changed titles become plain text. Answers the number of topics changed.
 */
export function replaceInTree(root: NodeRecord, find: string, replacement: string): number {
  if (!find) return 0;
  let n = 0;
  walk(root, (rec) => {
    const title = plainTitle(rec);
    if (!title.includes(find)) return;
    rec.data.text = title.split(find).join(replacement);
    rec.data.richText = false;
    n++;
  });
  return n;
}

/** Replace all on the engine's map, as one undoable update; answers the number of topics changed. */
export function replaceAllInMap(engine: MindMap, find: string, replacement: string): number {
  const copy = engine.getData() as RootRecord | undefined;
  if (!copy) return 0;
  const n = replaceInTree(copy, find, replacement);
  if (n > 0) engine.updateData(copy);
  return n;
}

/** Count of matching topics in the engine's current tree (read in place: counting copies nothing). */
export function countInMap(engine: MindMap | null, find: string): number {
  return engine ? countMatches(engine.renderer.renderTree, find) : 0;
}
