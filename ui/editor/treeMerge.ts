// Three-way merge of node trees by uid, and of a map's own fields: the changes made to `base` in
// `mine` are laid onto `theirs`. The document host uses it when an outside program changed the open
// map while the user's edits were not yet saved; the outline uses it when the map changed under its
// pending edits. Where both sides changed the same field of the same node, or one side removed what
// the other changed, mine wins and the case is counted, so the caller can keep their side elsewhere.
import type { NodeRecord } from "./engine";
import { dropSummariesPastChildren } from "./engine/utils/tree";
import type { TypedField } from "./pendingEdits";

export interface MergeResult {
  tree: NodeRecord;
  /** Places where their change was overruled by mine. */
  conflicts: number;
}

interface Entry {
  node: NodeRecord;
  parent: string | null;
  /** Its place among its parent's children. */
  at: number;
}

// Selection marks are not part of the map.
const IGNORED_FIELDS = new Set(["isActive"]);
// What an absent field means; drawing a node writes it in, which is no edit.
const FIELD_DEFAULTS: Record<string, unknown> = { expand: true };

const uidOf = (node: NodeRecord): string | undefined => {
  const uid = node.data?.uid;
  return typeof uid === "string" && uid ? uid : undefined;
};

const same = (a: unknown, b: unknown): boolean => a === b || JSON.stringify(a) === JSON.stringify(b);

/** Every node with a uid, parent first (an explicit stack: deep trees must not overflow the call stack). */
function index(root: NodeRecord): Map<string, Entry> {
  const out = new Map<string, Entry>();
  const stack: Entry[] = [{ node: root, parent: null, at: 0 }];
  while (stack.length) {
    const e = stack.pop()!;
    const uid = uidOf(e.node);
    if (uid !== undefined && !out.has(uid)) out.set(uid, e);
    const kids = e.node.children ?? [];
    for (let i = kids.length - 1; i >= 0; i--) stack.push({ node: kids[i], parent: uid ?? null, at: i });
  }
  return out;
}

/**
 * The nodes `mine` moved: those under another parent than in `base`, and under the same parent the
 * fewest whose order among their siblings changed. A sibling added or removed moves no other node:
 * only the longest run of siblings kept in their order stays put (a longest increasing subsequence
 * of their places in `base`).
 */
function movedNodes(b: Map<string, Entry>, m: Map<string, Entry>): Set<string> {
  const moved = new Set<string>();
  // Mine's children of each parent that were its children in base, in mine's order (the index is
  // parent first, children in order).
  const kept = new Map<string | null, string[]>();
  for (const [uid, e] of m) {
    const was = b.get(uid);
    if (!was) continue;
    if (was.parent !== e.parent) moved.add(uid);
    else {
      const list = kept.get(e.parent);
      if (list) list.push(uid);
      else kept.set(e.parent, [uid]);
    }
  }
  for (const list of kept.values()) {
    // Patience sorting: tails[k] ends the best run of length k + 1 found so far.
    const at = list.map((uid) => b.get(uid)!.at);
    const tails: number[] = [];
    const before = new Array<number>(list.length).fill(-1);
    for (let i = 0; i < list.length; i++) {
      let lo = 0;
      let hi = tails.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (at[tails[mid]] < at[i]) lo = mid + 1;
        else hi = mid;
      }
      if (lo > 0) before[i] = tails[lo - 1];
      tails[lo] = i;
    }
    const stay = new Set<number>();
    for (let i = tails.length ? tails[tails.length - 1] : -1; i >= 0; i = before[i]) stay.add(i);
    list.forEach((uid, i) => {
      if (!stay.has(i)) moved.add(uid);
    });
  }
  return moved;
}

const sameField = (k: string, a: unknown, b: unknown): boolean =>
  same(a === undefined ? FIELD_DEFAULTS[k] : a, b === undefined ? FIELD_DEFAULTS[k] : b);

function dataChanged(a: NodeRecord, b: NodeRecord): boolean {
  const da = a.data ?? {};
  const db = b.data ?? {};
  for (const k of new Set([...Object.keys(da), ...Object.keys(db)]))
    if (!IGNORED_FIELDS.has(k) && !sameField(k, da[k], db[k])) return true;
  return false;
}

/**
 * `typing`: the fields the user is typing in. Their nodes stay, as nodes mine changed do; a value of
 * such a field changed on their side is counted, since the typed text will replace it.
 */
export function mergeTrees(
  base: NodeRecord,
  mine: NodeRecord,
  theirs: NodeRecord,
  typing: readonly TypedField[] = [],
): MergeResult {
  const b = index(base);
  const m = index(mine);
  const tree = structuredClone(theirs);
  const typedIn = new Map<string, string[]>();
  for (const { uid, field } of typing) typedIn.set(uid, [...(typedIn.get(uid) ?? []), field]);
  let conflicts = 0;

  // The nodes of the result by uid, and each one's parent, kept up to date while nodes move.
  const live = new Map<string, NodeRecord>();
  const parentOf = new Map<NodeRecord, NodeRecord>();
  {
    const stack: NodeRecord[] = [tree];
    while (stack.length) {
      const node = stack.pop()!;
      const uid = uidOf(node);
      if (uid !== undefined && !live.has(uid)) live.set(uid, node);
      for (const c of node.children ?? []) {
        parentOf.set(c, node);
        stack.push(c);
      }
    }
  }
  const mineRoot = uidOf(mine);
  if (mineRoot !== undefined) live.set(mineRoot, tree);

  const movedByMine = movedNodes(b, m);
  const moved = (uid: string): boolean => movedByMine.has(uid);

  // A node is touched when mine added, changed or moved it, or anything below it.
  const order = [...m.entries()];
  const touched = new Set<string>();
  for (let i = order.length - 1; i >= 0; i--) {
    const [uid, e] = order[i];
    const was = b.get(uid);
    if (!was || typedIn.has(uid) || moved(uid) || dataChanged(was.node, e.node) || touched.has(uid)) {
      touched.add(uid);
      if (e.parent !== null) touched.add(e.parent);
    }
  }

  const detach = (node: NodeRecord) => {
    const parent = parentOf.get(node);
    if (!parent?.children) return;
    const i = parent.children.indexOf(node);
    if (i >= 0) parent.children.splice(i, 1);
    parentOf.delete(node);
  };

  // Under mine's parent, right after the nearest earlier sibling of mine that the result holds.
  const place = (node: NodeRecord, e: Entry) => {
    const parent = e.parent === null ? undefined : live.get(e.parent);
    if (!parent) return false;
    const kids = (parent.children ??= []);
    const mineSiblings = m.get(e.parent!)?.node.children ?? [];
    let at = 0;
    for (let i = mineSiblings.indexOf(e.node) - 1; i >= 0; i--) {
      const uid = uidOf(mineSiblings[i]);
      const prev = uid === undefined ? undefined : live.get(uid);
      const j = prev ? kids.indexOf(prev) : -1;
      if (j >= 0) {
        at = j + 1;
        break;
      }
    }
    kids.splice(at, 0, node);
    parentOf.set(node, parent);
    return true;
  };

  // Topics brought back whose branch comes back with them: a topic mine moved is moved with what
  // mine has under it, so their removal of the branch it left (or of itself) takes none of that.
  const carried = new Set<string>();
  for (const [uid, e] of order) {
    const was = b.get(uid);
    let target = live.get(uid);
    if (!target) {
      // Their side removed it: it stays removed unless mine did something in it or moved it.
      const carriedIn = e.parent !== null && carried.has(e.parent);
      if (!touched.has(uid) && !carriedIn) continue;
      // What comes back with a moved topic is part of that one overruled removal.
      if (was && touched.has(uid)) conflicts++;
      target = { data: structuredClone(e.node.data), children: [] };
      if (place(target, e)) {
        live.set(uid, target);
        if (carriedIn || moved(uid)) carried.add(uid);
      }
      continue;
    }
    if (e.parent !== null && (!was || moved(uid))) {
      detach(target);
      place(target, e);
    }
    if (!was) continue;
    const data = (target.data ??= {} as NodeRecord["data"]);
    const mineData = e.node.data ?? {};
    const baseData = was.node.data ?? {};
    for (const k of new Set([...Object.keys(baseData), ...Object.keys(mineData)])) {
      if (IGNORED_FIELDS.has(k) || sameField(k, baseData[k], mineData[k])) continue;
      if (!sameField(k, data[k], baseData[k]) && !sameField(k, data[k], mineData[k])) conflicts++;
      if (mineData[k] === undefined) delete data[k];
      else data[k] = structuredClone(mineData[k]);
    }
    for (const k of typedIn.get(uid) ?? []) if (!sameField(k, data[k], mineData[k])) conflicts++;
  }

  // Removed by mine: gone from the result too; what their side changed or added inside is overruled.
  // A topic mine still has (their side moved it in, or a topic of mine with it) is no part of what
  // mine removed: it goes back where mine has it, and their move is overruled.
  for (const [uid, was] of b) {
    if (m.has(uid)) continue;
    const target = live.get(uid);
    if (!target || target === tree) continue;
    let theirWork = dataChanged(was.node, target);
    const kept: [NodeRecord, Entry][] = [];
    const stack: NodeRecord[] = [target];
    while (stack.length) {
      const node = stack.pop()!;
      for (const c of node.children ?? []) {
        const cu = uidOf(c);
        const mineEntry = cu === undefined ? undefined : m.get(cu);
        if (mineEntry) kept.push([c, mineEntry]);
        else {
          if (cu === undefined || !b.has(cu)) theirWork = true;
          stack.push(c);
        }
      }
    }
    if (theirWork || kept.length) conflicts++;
    for (const [node, e] of kept) {
      detach(node);
      // Under mine's parent; should their side have removed that, under its nearest ancestor left.
      let parent = e.parent;
      while (parent !== null && !live.has(parent)) parent = m.get(parent)?.parent ?? null;
      if (!place(node, parent === e.parent ? e : { ...e, parent: parent ?? mineRoot ?? null })) {
        (tree.children ??= []).push(node);
        parentOf.set(node, tree);
      }
    }
    detach(target);
    live.delete(uid);
  }

  // What pointed at a removed topic is cleaned up as after the user's own removal: a summary over
  // children no longer there goes (the engine would drop it when drawing, after the merged map is
  // saved). A relation line to it stays, as it does then; it draws nothing.
  const stack: NodeRecord[] = [tree];
  while (stack.length) {
    const node = stack.pop()!;
    if (node.data?.generalization) dropSummariesPastChildren(node);
    for (const c of node.children ?? []) stack.push(c);
  }
  return { tree, conflicts };
}

/**
 * Fields of the map itself (its layout; the fields of its theme choice) merged as a node's fields
 * are: mine's changes laid onto theirs; where both changed a field differently, mine stays and the
 * case is counted.
 */
export function mergeFields<T extends object>(base: T, mine: T, theirs: T): { fields: T; conflicts: number } {
  const b = base as Record<string, unknown>;
  const m = mine as Record<string, unknown>;
  const fields: Record<string, unknown> = { ...(theirs as Record<string, unknown>) };
  let conflicts = 0;
  for (const k of new Set([...Object.keys(b), ...Object.keys(m)])) {
    if (same(b[k], m[k])) continue;
    if (!same(fields[k], b[k]) && !same(fields[k], m[k])) conflicts++;
    if (m[k] === undefined) delete fields[k];
    else fields[k] = structuredClone(m[k]);
  }
  return { fields: fields as T, conflicts };
}
