// Walks and copies of node record trees and live node trees.
import { v4 as uuidv4 } from "uuid";
import { isUndef, simpleDeepClone } from "./values";
import type { GeneralizationData, NodeData, NodeRecord } from "./types";

/** Deepest tree a map file can hold: the back end reads JSON nested at most 2048 levels, and each
 *  tree level takes two (a record and its children list) below the file's own object. Deeper trees
 *  would also overflow the page's JSON copies. */
export const MAX_TREE_DEPTH = 1023;

export class TreeTooDeepError extends Error {
  constructor() {
    super(`맵이 너무 깊어 열 수 없습니다 (최대 ${MAX_TREE_DEPTH}단계)`);
    this.name = "TreeTooDeepError";
  }
}

/** Levels below the root of a record tree (0 for a lone root), walked without recursion. */
export function treeDepth(root: unknown): number {
  let deepest = 0;
  const stack: Array<[unknown, number]> = [[root, 0]];
  while (stack.length) {
    const [rec, d] = stack.pop()!;
    if (d > deepest) deepest = d;
    // Past the limit the answer is known (and a tree that loops back on itself ends here too).
    if (d > MAX_TREE_DEPTH) return d;
    const kids = (rec as { children?: unknown } | null)?.children;
    if (Array.isArray(kids)) for (const c of kids) stack.push([c, d + 1]);
  }
  return deepest;
}

export function createUid(): string {
  return uuidv4();
}

interface Walkable<T> {
  children?: T[];
}

type WalkFn<T> = (
  node: T,
  parent: T | null,
  isRoot: boolean,
  layerIndex: number,
  index: number,
  ancestors: T[],
) => boolean | void;

/** Depth-first walk; a before-callback answering true skips the node's children. */
export function walk<T extends Walkable<T>>(
  root: T,
  parent: T | null,
  before: WalkFn<T> | null,
  after: WalkFn<T> | null,
  isRoot = true,
  layerIndex = 0,
  index = 0,
  ancestors: T[] = [],
): void {
  const stop = before ? before(root, parent, isRoot, layerIndex, index, ancestors) : false;
  if (!stop && root.children) {
    const next = [...ancestors, root];
    root.children.forEach((child, i) => walk(child, root, before, after, false, layerIndex + 1, i, next));
  }
  if (after) after(root, parent, isRoot, layerIndex, index, ancestors);
}

/** Breadth-first walk; a callback answering "stop" ends it. */
export function bfsWalk<T extends Walkable<T>>(root: T, fn: (node: T, parent: T | null) => unknown): void {
  const queue: Array<[T, T | null]> = [[root, null]];
  while (queue.length) {
    const [node, parent] = queue.shift()!;
    if (fn(node, parent) === "stop") return;
    for (const child of node.children ?? []) queue.push([child, node]);
  }
}

export function generalizationList(data: NodeData): GeneralizationData[] {
  const g = data.generalization;
  if (!g) return [];
  return Array.isArray(g) ? g : [g];
}

/**
 * Drops from a node's data the summaries whose range is empty or reaches past its last child (an
 * entry without range spans the node itself and stays); answers those kept. Run before a node's
 * summaries are drawn, and on a tree merged from another program's, so that a topic removed by
 * either leaves the same map.
 */
export function dropSummariesPastChildren(record: NodeRecord): GeneralizationData[] {
  const data = record.data;
  const count = record.children?.length ?? 0;
  const list = generalizationList(data);
  const kept = list.filter((g) => {
    if (!Array.isArray(g.range)) return true;
    return g.range.length > 0 && g.range[0] <= count - 1 && g.range[g.range.length - 1] <= count - 1;
  });
  if (kept.length !== list.length) data.generalization = kept;
  return kept;
}

/** Live links on records are not enumerable, so that copies and JSON of a tree leave them out. */
export function linkLiveNode(record: NodeRecord, node: unknown): void {
  Object.defineProperty(record, "_node", {
    value: node,
    writable: true,
    configurable: true,
    enumerable: false,
  });
}

export const isRuntimeKey = (k: string) => k.charCodeAt(0) === 95;

/** A value as a JSON round trip gives it back; `undefined` where JSON leaves the key out. */
function jsonCopy(v: unknown): unknown {
  if (typeof v === "string" || typeof v === "boolean") return v;
  if (typeof v === "number") return Number.isFinite(v) ? v : null;
  if (v === undefined || typeof v === "function" || typeof v === "symbol") return undefined;
  const text = JSON.stringify(v);
  return text === undefined ? undefined : JSON.parse(text);
}

/** Own enumerable keys copied as JSON would, run-time ("_") keys left out. */
function copyFields(src: Record<string, unknown>, into: Record<string, unknown>): void {
  for (const k of Object.keys(src)) {
    if (isRuntimeKey(k)) continue;
    const v = jsonCopy(src[k]);
    if (v !== undefined) into[k] = v;
  }
}

/** Copy of one record whose children list is made by `children` (given the record's own list). */
export function copyRecordWith(
  rec: NodeRecord,
  removeActive: boolean,
  children: (list: NodeRecord[]) => NodeRecord[],
): NodeRecord {
  const out: Record<string, unknown> = {};
  for (const k of Object.keys(rec)) {
    if (isRuntimeKey(k)) continue;
    const v = (rec as Record<string, unknown>)[k];
    if (k === "children" && Array.isArray(v)) {
      out.children = children(v);
    } else if (k === "data" && v !== null && typeof v === "object" && !Array.isArray(v)) {
      const data: NodeData = {};
      copyFields(v as NodeData, data);
      out.data = data;
    } else {
      const c = jsonCopy(v);
      if (c !== undefined) out[k] = c;
    }
  }
  if (!out.data) out.data = {};
  if (!Array.isArray(out.children)) out.children = [];
  const node = out as unknown as NodeRecord;
  if (removeActive) {
    node.data.isActive = false;
    for (const g of generalizationList(node.data)) if (g && typeof g === "object") g.isActive = false;
  }
  return node;
}

function copyRecord(rec: NodeRecord, removeActive: boolean): NodeRecord {
  return copyRecordWith(rec, removeActive, (list) => list.map((c) => copyRecord(c, removeActive)));
}

/** Copy of a record tree: data deep-copied, run-time ("_") keys left out, optionally unselected. */
export function copyRenderTree(root: NodeRecord, removeActive = false): NodeRecord {
  // Built record by record: the same result as a JSON round trip of the whole tree followed by a
  // walk over the copy, several times faster on large maps (this runs for every undo snapshot).
  return copyRecord(root, removeActive);
}

/**
 * `copyRenderTree` made in parts, for a large map whose whole copy would fill a frame: after about
 * `budgetMs` of copying it waits for `pause`, which answers false when the tree may have changed
 * meanwhile. The copy is then given up: null.
 */
export async function copyRenderTreeInParts(
  root: NodeRecord,
  removeActive: boolean,
  pause: () => Promise<boolean>,
  budgetMs = 4,
): Promise<NodeRecord | null> {
  // Children lists still to copy: the live list, its copy so far.
  const todo: Array<[NodeRecord[], NodeRecord[]]> = [];
  const later = (list: NodeRecord[]) => {
    const out: NodeRecord[] = [];
    todo.push([list, out]);
    return out;
  };
  const copy = copyRecordWith(root, removeActive, later);
  let since = performance.now();
  while (todo.length > 0) {
    const job = todo.pop()!;
    const [list, out] = job;
    while (out.length < list.length) {
      out.push(copyRecordWith(list[out.length], removeActive, later));
      if (performance.now() - since <= budgetMs) continue;
      // A long list goes on in a later part.
      if (out.length < list.length) todo.push(job);
      if (!(await pause())) return null;
      since = performance.now();
      break;
    }
  }
  return copy;
}

/** Copy of a node's data tree; uids removed by default, else missing ones filled. */
export function copyNodeTree(
  root: NodeRecord,
  opts: { removeActive?: boolean; keepId?: boolean } = {},
): NodeRecord {
  const out = copyRenderTree(root, !!opts.removeActive);
  walk(
    out,
    null,
    (n) => {
      if (opts.keepId) {
        if (isUndef(n.data.uid)) n.data.uid = createUid();
      } else delete n.data.uid;
    },
    null,
  );
  return out;
}

/** Gives every record (and optionally every summary entry) without a uid a new one. */
export function createUidForAppointNodes(
  list: NodeRecord[],
  createNewId = false,
  handle?: (node: NodeRecord) => void,
  handleGeneralization = false,
): NodeRecord[] {
  const visit = (node: NodeRecord) => {
    if (!node.data) node.data = {};
    if (isUndef(node.data.uid) || createNewId) node.data.uid = createUid();
    if (handleGeneralization) {
      for (const g of generalizationList(node.data)) {
        if (isUndef(g.uid) || createNewId) g.uid = createUid();
      }
    }
    handle?.(node);
    node.children?.forEach(visit);
  };
  list.forEach(visit);
  return list;
}

/** Live or record nodes whose ancestors are not in the same list. */
export function getTopAncestorsFomNodeList<T extends { uid: string; parent: T | null }>(list: T[]): T[] {
  const uids = new Set(list.map((n) => n.uid));
  return list.filter((n) => {
    for (let p = n.parent; p; p = p.parent) if (uids.has(p.uid)) return false;
    return true;
  });
}

/** Summary targets of a selection: parents with several selected children get a range. */
export function parseAddGeneralizationNodeList<
  T extends { uid: string; parent: T | null; getIndexInBrothers(): number },
>(list: T[]): Array<{ node: T; range: number[] | null }> {
  const byParent = new Map<string, { parent: T; nodes: T[] }>();
  const singles: T[] = [];
  for (const n of list) {
    if (!n.parent) singles.push(n);
    else {
      const g = byParent.get(n.parent.uid) ?? { parent: n.parent, nodes: [] };
      g.nodes.push(n);
      byParent.set(n.parent.uid, g);
    }
  }
  const out: Array<{ node: T; range: number[] | null }> = singles.map((node) => ({ node, range: null }));
  for (const { parent, nodes } of byParent.values()) {
    if (nodes.length > 1) {
      const idx = nodes.map((n) => n.getIndexInBrothers());
      out.push({ node: parent, range: [Math.min(...idx), Math.max(...idx)] });
    } else out.push({ node: nodes[0], range: null });
  }
  return out;
}

/** Uid table of a record tree: uid to root flag, data copy and child uids. */
export function transformTreeDataToObject(
  root: NodeRecord,
): Record<string, { isRoot: boolean; data: NodeData; children: string[] }> {
  const out: Record<string, { isRoot: boolean; data: NodeData; children: string[] }> = {};
  walk(
    root,
    null,
    (n, _p, isRoot) => {
      out[n.data.uid as string] = {
        isRoot,
        data: simpleDeepClone(n.data) ?? {},
        children: (n.children ?? []).map((c) => c.data.uid as string),
      };
    },
    null,
  );
  return out;
}

export function isSameNodeList(a: Array<{ uid: string }>, b: Array<{ uid: string }>): boolean {
  if (a.length !== b.length) return false;
  const set = new Set(b.map((n) => n.uid));
  return a.every((n) => set.has(n.uid));
}

export function sortNodeList<T extends { sortIndex: number }>(list: T[]): T[] {
  return [...list].sort((a, b) => a.sortIndex - b.sortIndex);
}
