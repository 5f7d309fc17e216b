// Saves of maps the user left while their save was held back or failing. What is left to save of
// such a map, the user's edits laid over its file as last read, goes on being tried with no engine
// open for it, after a growing pause, until it gets through; each try runs on the document host's
// lane, so the host stays the one writer of map files in the page. Opening the map again takes what
// is left back into the engine, laid over the file as it is then.
import { isObject } from "../app/settings/settings";
import { isSaveRefused } from "../bridge/commands";
import { MAX_TREE_DEPTH, prepareData, treeDepth, type NodeRecord } from "../editor/engine";
import { readThemeChoice } from "../editor/themes/mapThemes";
import { mergeFields, mergeTrees } from "../editor/treeMerge";
import { MAX_REFUSED_SAVES, SAVE_RETRY_MAX_MS, SAVE_RETRY_MS } from "./saveSchedule";
import { fieldsOfFile, type LoadedDoc, type MapFields } from "./takeIn";
import type { HostBackend } from "./DocumentHost";

/** What is left to save of a map the user left. */
export interface LeftSave {
  id: string;
  title: string;
  /** The map as the user left it (their edits on the file last read): its tree, fields and the rest. */
  mine: { root: NodeRecord; fields: MapFields; rest: Record<string, unknown> };
  /** That file, the base of the next merge: its tree, its fields and its time. */
  base: { root: NodeRecord | null; fields: MapFields | null; mtime: number | null };
  /** The user's latest edits are in a version (the held one). */
  held: boolean;
  /** The file holds an outside change the user undid: it is kept as a version before a save drops it. */
  keepFileFirst: boolean;
}

/** The user's edits laid over a file read. */
export interface Laid {
  tree: NodeRecord;
  fields: MapFields;
  /** The file's tree, given its uids, and its own fields and time: the base from now on. */
  theirs: NodeRecord;
  theirFields: MapFields;
  mtime: number | null;
  /** Places where the file's change was overruled by the user's. */
  conflicts: number;
}

/**
 * Lays what is left to save over a file read, as the take-in does (by node uid, the layout and the
 * theme choice field by field; the user's value wins where both changed the same). Null when the
 * file holds no map that can be taken.
 */
export function layOnto(left: LeftSave, doc: LoadedDoc): Laid | null {
  const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
  const stored = mindMap.root;
  if (!isObject(stored) || treeDepth(stored) > MAX_TREE_DEPTH) return null;
  const theirs = prepareData(stored);
  if (!theirs) return null;
  // Without a base nothing tells which side changed what: the user's map wins whole, and the file
  // counts as overruled, so that it is kept.
  const merged = left.base.root
    ? mergeTrees(left.base.root, left.mine.root, theirs)
    : { tree: structuredClone(left.mine.root), conflicts: 1 };
  const theirFields = fieldsOfFile(mindMap);
  const baseFields = left.base.fields ?? theirFields;
  const mineFields = left.mine.fields;
  const layout = mergeFields(
    { layout: baseFields.layout },
    { layout: mineFields.layout },
    { layout: theirFields.layout },
  );
  const choice = mergeFields(baseFields.choice, mineFields.choice, theirFields.choice);
  return {
    tree: merged.tree,
    fields: { layout: layout.fields.layout, choice: readThemeChoice(choice.fields) },
    theirs,
    theirFields,
    mtime: typeof doc.mtime === "number" ? doc.mtime : null,
    conflicts: merged.conflicts + layout.conflicts + choice.conflicts,
  };
}

/** A map's tree, fields and the rest of its map object, as a stored document holds them; null for none. */
function partsOf(doc: unknown): LeftSave["mine"] | null {
  const mindMap = isObject(doc) && isObject(doc.mindMap) ? doc.mindMap : null;
  const stored = mindMap?.root;
  if (!mindMap || !isObject(stored) || treeDepth(stored) > MAX_TREE_DEPTH) return null;
  const root = prepareData(stored);
  if (!root) return null;
  const rest = { ...mindMap };
  delete rest.root;
  delete rest.layout;
  delete rest.bmapTheme;
  return { root, fields: fieldsOfFile(mindMap), rest };
}

/** The uids of a tree's nodes (an explicit stack: deep trees must not overflow the call stack). */
function uidsOf(root: NodeRecord): Set<unknown> {
  const out = new Set<unknown>();
  const stack = [root];
  for (let n = stack.pop(); n; n = stack.pop()) {
    out.add(n.data?.uid);
    stack.push(...(n.children ?? []));
  }
  return out;
}

/** `base` without the subtrees none of whose nodes `mine` has. */
function withinMine(base: NodeRecord, mine: Set<unknown>): NodeRecord {
  const keep = (n: NodeRecord): NodeRecord | null => {
    const children = (n.children ?? []).map(keep).filter((c): c is NodeRecord => c !== null);
    return mine.has(n.data?.uid) || children.length ? { ...n, children } : null;
  };
  return keep(base) ?? { ...base, children: [] };
}

/**
 * What is left to save of map `id` as its held version `held` keeps it (an editor closed since kept
 * it there), laid over the map's file `file` as it is now. Null when the held version or the file
 * holds no map that can be taken.
 */
export function heldLeftOf(id: string, held: unknown, file: LoadedDoc): LeftSave | null {
  const mine = partsOf(held);
  const theirs = partsOf(file);
  if (!mine || !theirs) return null;
  // Which file the held edits were laid over is not recorded (the version kept before the held one
  // may be an earlier held one, with the user's own topics in it), so nothing tells a topic deleted
  // on one side from one added on the other: every topic of both is kept. The file, within what the
  // held version has, stands for the base: the held edits win where they differ, and the file is
  // kept as a version before it is written over.
  const base = theirs;
  const left: LeftSave = {
    id,
    title: isObject(held) && typeof held.title === "string" && held.title ? held.title : id,
    mine,
    base: { root: withinMine(base.root, uidsOf(mine.root)), fields: base.fields, mtime: null },
    held: true,
    keepFileFirst: false,
  };
  const laid = layOnto(left, file);
  if (!laid) return null;
  return {
    ...left,
    // The map keeps the name it came back under.
    title: typeof file.title === "string" && file.title ? file.title : left.title,
    mine: { ...mine, root: laid.tree, fields: laid.fields },
    base: { root: laid.theirs, fields: laid.theirFields, mtime: laid.mtime },
    keepFileFirst: true,
  };
}

/** The map object a save of what is left writes. */
const contentOf = (left: LeftSave): Record<string, unknown> => ({
  ...left.mine.rest,
  layout: left.mine.fields.layout,
  bmapTheme: left.mine.fields.choice,
  root: left.mine.root,
});

/**
 * Keeps the map's file as a version before it is written over: false only when the version could not
 * be written. A file that is gone leaves nothing to keep (the back end answers false then).
 */
export const keepFile = (backend: Pick<HostBackend, "snapshotMap">, id: string): Promise<boolean> =>
  backend.snapshotMap(id).then(
    () => true,
    () => false,
  );

/** What the background saves need of the document host. */
export interface LeftSavesHost {
  backend(): Pick<HostBackend, "loadMap" | "saveMap" | "snapshotMap">;
  /** Runs a job on the host's lane, after every map operation already waiting. */
  run(job: () => Promise<void>): Promise<void>;
  /** An operation the user asked for waits on the lane: a try makes way for it between its steps. */
  askedWaiting(): boolean;
  /** What was left of the map is in its file now. */
  saved(id: string, title: string, root: NodeRecord): void;
}

interface Waiting {
  left: LeftSave;
  /** Tries made in the background: they set the next pause. */
  tries: number;
  timer: ReturnType<typeof setTimeout> | null;
}

export class LeftSaves {
  private readonly waiting = new Map<string, Waiting>();
  /** What was kept as a version by a close that did not happen (the user stayed): not kept again. */
  private readonly keptAtClose = new WeakSet<LeftSave>();
  /** What was left of maps in the trash, by their trash keys (see `trashed`). */
  private readonly inTrash = new Map<string, LeftSave>();

  constructor(private readonly host: LeftSavesHost) {}

  /** Goes on saving what is left of a map the user leaves. */
  leave(left: LeftSave): void {
    this.take(left.id);
    const entry: Waiting = { left, tries: 0, timer: null };
    this.waiting.set(left.id, entry);
    this.arm(entry);
  }

  /** Stops saving a map in the background and answers what is left of it (the map opens again). */
  take(id: string): LeftSave | null {
    const entry = this.waiting.get(id);
    if (!entry) return null;
    if (entry.timer) clearTimeout(entry.timer);
    this.waiting.delete(id);
    return entry.left;
  }

  /** The titles of the maps left whose latest edits are in a version only. */
  get heldTitles(): string[] {
    return [...this.waiting.values()].filter((e) => e.left.held).map((e) => e.left.title);
  }

  /** The map was renamed from the list: what is left goes to the new id, its root taking the title. */
  renamed(oldId: string, newId: string, title: string): void {
    const left = this.take(oldId);
    if (!left) return;
    left.id = newId;
    left.title = title;
    left.mine.root = { ...left.mine.root, data: { ...left.mine.root.data, text: title } };
    this.leave(left);
  }

  /**
   * The map goes to the trash: no later save may bring its file back. What is left of it gets one
   * write into that file, else is kept as a version unless it is already. Answers it and where its
   * edits are: "file", "version", or "nowhere" (no version could be written either). (On the host's
   * lane.)
   */
  async forget(id: string): Promise<{ left: LeftSave; kept: "file" | "version" | "nowhere" } | null> {
    const left = this.take(id);
    if (!left) return null;
    if ((await this.writeOnce(left)) === "saved") return { left, kept: "file" };
    return { left, kept: left.held || (await this.keep(left)) ? "version" : "nowhere" };
  }

  /**
   * What is left of a map that went to the trash as `key` with its edits in a version only: should
   * that entry come back (`restored`), its save goes on. By key, not by id: another deletion of a map
   * of the same id is another entry, with edits of its own or none.
   */
  trashed(key: string, left: LeftSave): void {
    this.inTrash.set(key, left);
  }

  /**
   * The trash entry `key` is back as the map `newId`: what was left of it is saved into that map.
   * False when nothing of it was left here.
   */
  restored(key: string, newId: string): boolean {
    const left = this.inTrash.get(key);
    if (!left) return false;
    this.inTrash.delete(key);
    left.id = newId;
    this.leave(left);
    return true;
  }

  /** The trash keys and titles of the maps in the trash whose edits are in a version only. */
  get trashedInVersion(): Array<{ key: string; title: string }> {
    return [...this.inTrash].map(([key, left]) => ({ key, title: left.title }));
  }

  /**
   * What is left of a map laid over its file as read now (what opening it would show), as a map
   * object with its title; null when nothing of it is left to save.
   */
  shown(id: string, doc: LoadedDoc): { title: string; mindMap: Record<string, unknown> } | null {
    const left = this.waiting.get(id)?.left;
    if (!left) return null;
    const laid = layOnto(left, doc);
    const fields = laid?.fields ?? left.mine.fields;
    return {
      title: left.title,
      mindMap: {
        ...left.mine.rest,
        layout: fields.layout,
        bmapTheme: fields.choice,
        root: laid?.tree ?? left.mine.root,
      },
    };
  }

  /** Forgets every map left (see `forget`), each tried once more first. (On the host's lane.) */
  async forgetAll(): Promise<void> {
    // Another folder's trash: what went there does not come back into this one.
    this.inTrash.clear();
    for (const id of [...this.waiting.keys()]) {
      const left = this.take(id);
      if (left && (await this.tryOnce(left)) !== "saved" && !left.held) await this.keep(left);
    }
  }

  private arm(entry: Waiting, wait = Math.min(SAVE_RETRY_MAX_MS, SAVE_RETRY_MS * 2 ** entry.tries)): void {
    entry.timer = setTimeout(() => {
      entry.timer = null;
      void this.host.run(async () => {
        if (this.waiting.get(entry.left.id) !== entry) return;
        const result = await this.tryOnce(entry.left);
        if (this.waiting.get(entry.left.id) !== entry) return;
        if (result === "saved") {
          this.waiting.delete(entry.left.id);
          return;
        }
        // Stopped for what the user asked: tried again right after it, with no longer pause.
        if (result === "made way") return this.arm(entry, 0);
        entry.tries++;
        this.arm(entry);
      });
    }, wait);
  }

  /**
   * One try, as the open map's save makes it: written over the file last read only; when another
   * program wrote it since, that file is read, the user's edits laid over it (the file kept as a
   * version first where they overrule its change) and the save tried again. After every try of a
   * round was refused, the user's edits are kept as a version, unless they are already.
   */
  private async tryOnce(left: LeftSave): Promise<"saved" | "held" | "failed" | "made way"> {
    const backend = this.host.backend();
    for (let refused = 0; refused < MAX_REFUSED_SAVES; refused++) {
      const written = await this.writeOnce(left);
      if (written !== "refused") return written;
      if (this.host.askedWaiting()) return "made way";
      let laid: Laid | null = null;
      try {
        laid = layOnto(left, (await backend.loadMap(left.id)) as LoadedDoc);
      } catch {
        // Unreadable: the next try writes over it, and the back end keeps it as a version.
      }
      if (!laid) {
        left.base.mtime = null;
        continue;
      }
      // The overruled file is kept at once; where it cannot be (a full disk), before the next write.
      if (laid.conflicts > 0 && !(await keepFile(backend, left.id))) left.keepFileFirst = true;
      left.mine = { ...left.mine, root: laid.tree, fields: laid.fields };
      left.base = { root: laid.theirs, fields: laid.theirFields, mtime: laid.mtime };
      if (this.host.askedWaiting()) return "made way";
    }
    if (!left.held) await this.keep(left);
    return "held";
  }

  /** One write of what is left, over the file last read only. */
  private async writeOnce(left: LeftSave): Promise<"saved" | "refused" | "failed"> {
    const backend = this.host.backend();
    // The file holds what the user's edits overrule: nothing is written over it before it is in a
    // version, as for the open map's save.
    if (left.keepFileFirst) {
      if (!(await keepFile(backend, left.id))) return "failed";
      left.keepFileFirst = false;
    }
    try {
      const mtime = await backend.saveMap(left.id, left.title, contentOf(left), left.base.mtime ?? undefined);
      left.base = {
        root: left.mine.root,
        fields: left.mine.fields,
        mtime: typeof mtime === "number" ? mtime : null,
      };
      this.host.saved(left.id, left.title, left.mine.root);
      return "saved";
    } catch (e) {
      return isSaveRefused(e) ? "refused" : "failed";
    }
  }

  /**
   * As the window closes: each map's save is tried once more (its disk may have room again, its
   * agent may have paused; a held map's with one write), then what is left of every map whose edits are not in a version yet is
   * kept as one. Answers whether one was kept, the titles of those that could not be, and of those
   * whose edits are in a version only, kept now or by a close that did not happen, to be named.
   * (On the host's lane.)
   */
  async keepUnheld(): Promise<{ kept: boolean; lost: string[]; inVersion: string[] }> {
    let kept = false;
    const lost: string[] = [];
    const inVersion: string[] = [];
    for (const entry of [...this.waiting.values()]) {
      const { left } = entry;
      // A held map's edits are in a version already, and its agent most likely still writes: one
      // write, so that the close does not wait through a whole round of tries.
      const tried = left.held ? await this.writeOnce(left) : await this.tryOnce(left);
      if (this.waiting.get(left.id) !== entry) continue;
      if (tried === "saved") {
        this.take(left.id);
        continue;
      }
      if (left.held) continue;
      if (this.keptAtClose.has(left)) {
        inVersion.push(left.title);
        continue;
      }
      // Not marked held: that says another program keeps the map changing, which a failing save is not.
      const ok = await this.host
        .backend()
        .snapshotMap(left.id, left.title, contentOf(left))
        .catch(() => false);
      if (ok === true) {
        this.keptAtClose.add(left);
        kept = true;
        inVersion.push(left.title);
      } else lost.push(left.title);
    }
    return { kept, lost, inVersion };
  }

  /** Keeps what is left of the map as a version; it is held then. Answers whether it was kept. */
  private async keep(left: LeftSave): Promise<boolean> {
    const kept = await this.host
      .backend()
      .snapshotMap(left.id, left.title, contentOf(left))
      .catch(() => false);
    if (kept === true) left.held = true;
    return left.held;
  }
}
