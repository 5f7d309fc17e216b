// Per-node changes between two undo snapshots. A branch that is the same record on both sides (in
// the same parent) is unchanged and is not walked; everything else is listed by uid as a flat table
// of each node's data and child uids would list it.
import { simpleDeepClone, isSameObject } from "../utils/values";
import type { NodeData } from "../utils/types";
import type { Snapshot } from "./snapshot";

export interface DataChangeDetail {
  action: "create" | "update" | "delete";
  data: unknown;
  oldData?: unknown;
}

interface Seen {
  rec: Snapshot;
  isRoot: boolean;
}

type Table = Record<string, Seen>;

const uidOf = (rec: Snapshot) => String(rec.data.uid);

/**
 * Notes `rec` and, below it, every record that is not also a child of `other` (the record of the
 * same uid on the other side); children of the same uid on both sides are compared the same way.
 */
function collect(rec: Snapshot, other: Snapshot | null, isRoot: boolean, into: Table): void {
  into[uidOf(rec)] = { rec, isRoot };
  const kids = rec.children as Snapshot[];
  if (!kids.length) return;
  const otherKids = (other?.children ?? []) as Snapshot[];
  let byUid: Map<string, Snapshot> | null = null;
  if (otherKids.length) {
    byUid = new Map();
    for (const c of otherKids) if (!byUid.has(uidOf(c))) byUid.set(uidOf(c), c);
  }
  const shared = otherKids.length ? new Set(otherKids) : null;
  for (const kid of kids) {
    if (shared?.has(kid)) continue;
    collect(kid, byUid?.get(uidOf(kid)) ?? null, false, into);
  }
}

function entry(seen: Seen): { isRoot: boolean; data: NodeData; children: string[] } {
  return {
    isRoot: seen.isRoot,
    data: simpleDeepClone(seen.rec.data) ?? {},
    children: (seen.rec.children as Snapshot[]).map(uidOf),
  };
}

function sameNode(a: Seen, b: Seen): boolean {
  if (a.isRoot !== b.isRoot || !isSameObject(a.rec.data, b.rec.data)) return false;
  const ka = a.rec.children as Snapshot[];
  const kb = b.rec.children as Snapshot[];
  return ka.length === kb.length && ka.every((c, i) => uidOf(c) === uidOf(kb[i]));
}

/** Nodes created, changed and deleted from `before` to `after`, in the order of their uid tables. */
export function changeList(before: Snapshot, after: Snapshot): DataChangeDetail[] {
  if (before === after) return [];
  // Tables without a prototype, so that any uid is an ordinary key; key order as in a plain object.
  const oldTable: Table = Object.create(null);
  const newTable: Table = Object.create(null);
  collect(before, after, true, oldTable);
  collect(after, before, true, newTable);
  const list: DataChangeDetail[] = [];
  for (const uid of Object.keys(newTable)) {
    const was = oldTable[uid];
    if (!was) list.push({ action: "create", data: entry(newTable[uid]) });
    else if (!sameNode(was, newTable[uid]))
      list.push({ action: "update", oldData: entry(was), data: entry(newTable[uid]) });
  }
  for (const uid of Object.keys(oldTable))
    if (!newTable[uid]) list.push({ action: "delete", data: entry(oldTable[uid]) });
  return list;
}
