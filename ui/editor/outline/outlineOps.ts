// The outline's edits as operations on a tree, named by uid, so that the same edit can be applied
// to the working copy and, when the map moved meanwhile, again to the map's current tree.
import type { NodeRecord } from "../engine";

export interface OutlineRow {
  node: NodeRecord;
  parent: NodeRecord | null;
  depth: number;
}

export type OutlineOp =
  | { kind: "text"; uid: string; text: string }
  /** `asChild`: the new node is the first child, else the next sibling after the row. */
  | { kind: "enter"; uid: string; newUid: string; asChild: boolean }
  | { kind: "indent"; uid: string }
  | { kind: "outdent"; uid: string }
  | { kind: "remove"; uid: string }
  | { kind: "swap"; uid: string; dir: -1 | 1 };

/** Depth-first rows, parent first; the children of a folded uid are left out. */
export function flattenRows(root: NodeRecord | null, folded: ReadonlySet<string>): OutlineRow[] {
  const rows: OutlineRow[] = [];
  if (!root) return rows;
  // An explicit stack: a 10,000-deep chain must not overflow the call stack.
  const stack: OutlineRow[] = [{ node: root, parent: null, depth: 0 }];
  while (stack.length) {
    const row = stack.pop()!;
    rows.push(row);
    const uid = row.node.data.uid;
    if (uid && folded.has(uid)) continue;
    const children = row.node.children ?? [];
    for (let i = children.length - 1; i >= 0; i--)
      stack.push({ node: children[i], parent: row.node, depth: row.depth + 1 });
  }
  return rows;
}

/** Twelve lowercase hexadecimal digits. */
export function newOutlineUid(): string {
  const c = globalThis.crypto;
  if (c?.randomUUID) return c.randomUUID().replace(/-/g, "").slice(0, 12);
  return Math.random().toString(36).slice(2, 14);
}

function find(root: NodeRecord, uid: string): { node: NodeRecord; parent: NodeRecord | null } | null {
  const stack: Array<{ node: NodeRecord; parent: NodeRecord | null }> = [{ node: root, parent: null }];
  while (stack.length) {
    const e = stack.pop()!;
    if (e.node.data.uid === uid) return e;
    for (const c of e.node.children ?? []) stack.push({ node: c, parent: e.node });
  }
  return null;
}

const kids = (n: NodeRecord) => (n.children ??= []);

/**
 * Applies the operation to a copy of the tree; the given tree is left as it is. `changed` is false
 * when the operation does nothing here (the root, a first child, either end, a uid that is gone).
 */
export function applyOp(tree: NodeRecord, op: OutlineOp): { tree: NodeRecord; changed: boolean } {
  const root = structuredClone(tree);
  const hit = find(root, op.uid);
  if (!hit) return { tree, changed: false };
  const { node, parent } = hit;
  const siblings = parent ? kids(parent) : null;
  const index = siblings ? siblings.indexOf(node) : -1;
  switch (op.kind) {
    case "text":
      node.data.text = op.text;
      node.data.richText = false;
      break;
    case "enter": {
      const fresh: NodeRecord = { data: { text: "", uid: op.newUid }, children: [] };
      if (op.asChild || !siblings) kids(node).unshift(fresh);
      else siblings.splice(index + 1, 0, fresh);
      break;
    }
    case "indent": {
      if (!siblings || index < 1) return { tree, changed: false };
      const prev = siblings[index - 1];
      siblings.splice(index, 1);
      kids(prev).push(node);
      break;
    }
    case "outdent": {
      const up = parent ? find(root, parent.data.uid ?? "") : null;
      if (!siblings || !parent || !up?.parent) return { tree, changed: false };
      const grand = kids(up.parent);
      const following = siblings.splice(index);
      following.shift();
      kids(node).push(...following);
      grand.splice(grand.indexOf(parent) + 1, 0, node);
      break;
    }
    case "remove":
      if (!siblings) return { tree, changed: false };
      siblings.splice(index, 1, ...(node.children ?? []));
      break;
    case "swap": {
      const other = index + op.dir;
      if (!siblings || other < 0 || other >= siblings.length) return { tree, changed: false };
      [siblings[index], siblings[other]] = [siblings[other], siblings[index]];
      break;
    }
  }
  return { tree: root, changed: true };
}
