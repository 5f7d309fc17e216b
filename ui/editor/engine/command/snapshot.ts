// Undo snapshots as frozen trees that share unchanged branches with the snapshot before them.
// A snapshot record is what the history copy makes of a live record (data deep-copied as JSON
// would, nothing selected, run-time "_" keys left out, the root marked with the engine version),
// with its children's snapshot records. A live record that still matches the snapshot record last
// made for it keeps that record, so one edit makes new records only along its path to the root.
import { ENGINE_VERSION } from "../utils/constants";
import { copyRecordWith, isRuntimeKey } from "../utils/tree";
import type { NodeRecord, RootRecord } from "../utils/types";

/** A stored step: frozen, never written again. */
export type Snapshot = RootRecord;

/** Live record to the snapshot record last made or kept for it. */
export type SnapshotIndex = WeakMap<object, Snapshot>;

type Obj = Record<string, unknown>;

const EMPTY: readonly Snapshot[] = Object.freeze([]);

/** Values JSON leaves out of objects (and writes as null in arrays). */
const isDropped = (v: unknown) => v === undefined || typeof v === "function" || typeof v === "symbol";

const isObject = (v: unknown): v is Obj => v !== null && typeof v === "object";

/** Whether `snap` is the JSON copy of `live` (an object's own key order counts, as in its text). */
function sameValue(live: unknown, snap: unknown): boolean {
  switch (typeof live) {
    case "string":
    case "boolean":
      return live === snap;
    case "number":
      return Number.isFinite(live) ? live === snap : snap === null;
    case "object": {
      if (live === null) return snap === null;
      // A value with its own JSON form is compared by making it: not worth it, the record is copied.
      if (!isObject(snap) || typeof (live as Obj).toJSON === "function") return false;
      if (Array.isArray(live)) {
        if (!Array.isArray(snap) || snap.length !== live.length) return false;
        for (let i = 0; i < live.length; i++) {
          const v: unknown = live[i];
          if (isDropped(v) ? snap[i] !== null : !sameValue(v, snap[i])) return false;
        }
        return true;
      }
      return !Array.isArray(snap) && sameFields(live as Obj, snap, false, false);
    }
    default:
      return false;
  }
}

/**
 * Key by key, in order. `top`: a node's data, whose "_" keys are left out and whose summary
 * entries are unselected in the copy. `unselected`: the copy holds `isActive` false, in the live
 * key's place or, when the live object has none, last.
 */
function sameFields(live: Obj, snap: Obj, top: boolean, unselected: boolean): boolean {
  const snapKeys = Object.keys(snap);
  let i = 0;
  let sawActive = false;
  for (const k of Object.keys(live)) {
    if (top && isRuntimeKey(k)) continue;
    const v = live[k];
    if (isDropped(v)) continue;
    if (snapKeys[i++] !== k) return false;
    if (unselected && k === "isActive") sawActive = true;
    else if (top && k === "generalization") {
      if (!sameSummaries(v, snap[k])) return false;
    } else if (!sameValue(v, snap[k])) return false;
  }
  if (unselected && !sawActive && snapKeys[i++] !== "isActive") return false;
  return i === snapKeys.length;
}

const isPlainEntry = (v: unknown): v is Obj =>
  isObject(v) && !Array.isArray(v) && typeof v.toJSON !== "function";

/** A node's summary entry, or list of them, whose copies are unselected. */
function sameSummaries(live: unknown, snap: unknown): boolean {
  if (isPlainEntry(live)) return isPlainEntry(snap) && sameFields(live, snap, false, true);
  if (!Array.isArray(live)) return sameValue(live, snap);
  if (!Array.isArray(snap) || snap.length !== live.length) return false;
  for (let i = 0; i < live.length; i++) {
    const v: unknown = live[i];
    if (isPlainEntry(v)) {
      if (!isPlainEntry(snap[i]) || !sameFields(v, snap[i] as Obj, false, true)) return false;
    } else if (isObject(v) && !Array.isArray(v)) return false;
    else if (isDropped(v) ? snap[i] !== null : !sameValue(v, snap[i])) return false;
  }
  return true;
}

/** Whether a live record's own keys (its children aside) copy to `snap`'s. */
function sameRecord(rec: NodeRecord, snap: Snapshot, isRoot: boolean): boolean {
  const snapKeys = Object.keys(snap);
  let i = 0;
  let sawData = false;
  let sawChildren = false;
  let sawVersion = false;
  for (const k of Object.keys(rec)) {
    if (isRuntimeKey(k)) continue;
    const v = (rec as Obj)[k];
    if (k === "children") {
      if (v === undefined) continue;
      if (!Array.isArray(v) || snapKeys[i++] !== k) return false;
      sawChildren = true;
    } else if (k === "data") {
      // Data that is not an object is copied as the copy decides; it never matches here.
      if (!isObject(v) || Array.isArray(v)) return false;
      if (snapKeys[i++] !== k || !sameFields(v, snap.data as Obj, true, true)) return false;
      sawData = true;
    } else if (!isDropped(v)) {
      if (snapKeys[i++] !== k) return false;
      if (isRoot && k === "engineVersion") sawVersion = true;
      else if (!sameValue(v, (snap as Obj)[k])) return false;
    }
  }
  if (!sawData) return false;
  if (!sawChildren && snapKeys[i++] !== "children") return false;
  if (isRoot && !sawVersion && snapKeys[i++] !== "engineVersion") return false;
  return i === snapKeys.length;
}

function deepFreeze(v: unknown): void {
  if (!isObject(v) || Object.isFrozen(v)) return;
  Object.freeze(v);
  for (const k of Object.keys(v)) deepFreeze(v[k]);
}

/** A new snapshot record of `rec` over the given children (never written after this). */
function makeRecord(rec: NodeRecord, kids: readonly Snapshot[], isRoot: boolean): Snapshot {
  const out = copyRecordWith(rec, true, () => kids as Snapshot[]) as Snapshot;
  if (isRoot) out.engineVersion = ENGINE_VERSION;
  for (const k of Object.keys(out)) if (k !== "children") deepFreeze((out as Obj)[k]);
  Object.freeze(out.children);
  return Object.freeze(out);
}

function take(
  rec: NodeRecord,
  candidate: Snapshot | undefined,
  index: SnapshotIndex,
  isRoot: boolean,
): Snapshot {
  const prev = index.get(rec) ?? candidate;
  const live = Array.isArray(rec.children) ? rec.children : EMPTY;
  const prevKids = prev?.children;
  // The children's records, made only once one differs from the previous snapshot's.
  let kids: Snapshot[] | null = prevKids && prevKids.length === live.length ? null : [];
  for (let i = 0; i < live.length; i++) {
    const kid = take(live[i] as NodeRecord, prevKids?.[i], index, false);
    if (kids) kids.push(kid);
    else if (kid !== prevKids![i]) {
      kids = prevKids!.slice(0, i);
      kids.push(kid);
    }
  }
  let out: Snapshot;
  if (!kids && prev && sameRecord(rec, prev, isRoot)) out = prev;
  else out = makeRecord(rec, kids ?? (prevKids as Snapshot[]), isRoot);
  if (out !== index.get(rec)) index.set(rec, out);
  return out;
}

/**
 * The snapshot of a live tree. Records without a snapshot of their own (a tree just handed to the
 * engine) are matched with `previous`, the current step, position by position, so that a tree
 * equal to it shares it whole.
 */
export function takeSnapshot(root: NodeRecord, index: SnapshotIndex, previous?: Snapshot): Snapshot {
  return take(root, previous, index, true);
}

/** Whether two snapshots copy to the same text; shared branches are not walked. */
export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  if (a === b) return true;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) {
    const k = ka[i];
    if (kb[i] !== k) return false;
    if (k === "children") {
      const ca = a.children!;
      const cb = b.children!;
      if (ca.length !== cb.length) return false;
      for (let j = 0; j < ca.length; j++)
        if (!sameSnapshot(ca[j] as Snapshot, cb[j] as Snapshot)) return false;
    } else if (!sameValue((a as Obj)[k], (b as Obj)[k])) return false;
  }
  return true;
}

function setOwn(out: Obj, k: string, v: unknown): void {
  // A "__proto__" key from a map file is data, as JSON.parse gives it, not the object's prototype.
  if (k === "__proto__")
    Object.defineProperty(out, k, { value: v, writable: true, enumerable: true, configurable: true });
  else out[k] = v;
}

/** A writable copy of a JSON value, as parsing its text would give. */
function thawValue(v: unknown): unknown {
  if (!isObject(v)) return v === 0 ? 0 : v;
  if (Array.isArray(v)) return v.map(thawValue);
  const out: Obj = {};
  for (const k of Object.keys(v)) setOwn(out, k, thawValue(v[k]));
  return out;
}

/**
 * A writable deep copy of a stored step, to become the live tree; each copied record is noted as
 * matching the step's record, so the next snapshot shares the step's unchanged branches.
 */
export function thawSnapshot(snap: Snapshot, index?: SnapshotIndex): RootRecord {
  const out: Obj = {};
  for (const k of Object.keys(snap)) {
    if (k === "children") out.children = snap.children!.map((c) => thawSnapshot(c as Snapshot, index));
    else setOwn(out, k, thawValue((snap as Obj)[k]));
  }
  index?.set(out, snap);
  return out as RootRecord;
}
