// Taking in what another program wrote to the open map: the changed file is read, merged with the
// user's edits not yet saved (by node uid, and the map's layout and theme choice field by field),
// and put into the engine as one undoable step. Where both sides changed the same thing the user's
// value stays, and the other side's file is kept as a version before any save writes over it; the
// user is told either way, of a conflict only once that version is on disk.
import type { ToastKind } from "../app/ui/toast";
import { isObject } from "../app/settings/settings";
import { readThemeChoice, type MapThemeChoice } from "../editor/themes/mapThemes";
import { MAX_TREE_DEPTH, TreeTooDeepError, prepareData, prepareRecords, treeDepth } from "../editor/engine";
import type { MindMap, NodeRecord } from "../editor/engine";
import { tellTookIn, typedFieldsAside } from "../editor/pendingEdits";
import { endPresentation } from "../editor/presentation";
import { mergeFields, mergeTrees } from "../editor/treeMerge";
import type { HostBackend } from "./DocumentHost";

export const OUTSIDE_CHANGE_TEXT = "외부(Claude)에서 바뀐 내용을 반영했습니다 · Ctrl+Z 로 되돌리기";
export const OUTSIDE_CONFLICT_TEXT =
  "외부(Claude)에서 바뀐 내용을 반영했습니다 · 같은 곳을 고친 외부 내용은 버전에 남겼습니다";

/** The map's own fields that the user changes and that merge with an outside change. */
export interface MapFields {
  layout: string;
  choice: MapThemeChoice;
}

export interface LoadedDoc {
  id?: string;
  title?: string;
  mtime?: number;
  mindMap?: Record<string, unknown>;
}

/** The map's own fields as a file's map holds them. */
export const fieldsOfFile = (mindMap: Record<string, unknown>): MapFields => ({
  layout: typeof mindMap.layout === "string" && mindMap.layout ? mindMap.layout : "mindMap",
  choice: readThemeChoice(mindMap.bmapTheme),
});

/** Whether two sets of the map's own fields are the same, however a file wrote them. */
const sameFields = (a: MapFields, b: MapFields): boolean =>
  a.layout === b.layout &&
  JSON.stringify(readThemeChoice(a.choice)) === JSON.stringify(readThemeChoice(b.choice));

/** A tree's JSON text without the marks the engine adds as it draws (selection, expansion, version). */
const drawnTreeText = (root: unknown): string =>
  JSON.stringify(root, (key, value: unknown) =>
    key === "isActive" || key === "engineVersion" || (key === "expand" && value === true) ? undefined : value,
  );

/** What the file held as the page last read or wrote it. */
export interface DiskState {
  tree: NodeRecord | null;
  mtime: number | null;
  fields: MapFields | null;
}

/** A merged map to put into the engine. */
export interface TakenIn {
  tree: NodeRecord;
  /** The outside file's tree, given its uids: what the file holds from now on. */
  outside: NodeRecord;
  /** The merged layout and theme choice. */
  fields: MapFields;
  /** The outside file's own fields. */
  theirFields: MapFields;
  mtime: number | null;
  /** The merged map is not what the file holds, and is to be saved. */
  save: boolean;
}

/** What the take-in needs of the document host. */
export interface TakeInHost {
  engine(): MindMap | null;
  openId(): string | null;
  backend(): Pick<HostBackend, "loadMap">;
  toast(text: string, kind?: ToastKind): void;
  disk(): DiskState;
  /** The file's time is no longer known: the next save writes without a base. */
  forgetDiskTime(): void;
  /** Everything the user did is put into the engine and recorded. */
  catchUp(): void;
  /** The open map's own fields as the engine shows them. */
  mapFields(): MapFields;
  /** Whether the engine's map (`mine`, with `fields`) differs from what the file holds. */
  unsaved(mine: NodeRecord, fields: MapFields): boolean;
  /** Puts a merged map into the engine as one undoable step taking in an outside change. */
  put(taken: TakenIn): void;
  /**
   * The file just taken in holds what the merged map overrules: it is kept as a version now. True
   * when it is on disk; else no save writes over the file before it is, and the user is told then.
   */
  keepOutside(id: string): Promise<boolean>;
  saveNow(): Promise<boolean>;
}

export class OutsideChanges {
  constructor(private readonly host: TakeInHost) {}

  /** Reads the open map's changed file and takes it in; saves the user's edits laid on top. */
  async reload(id: string): Promise<void> {
    const host = this.host;
    const engine = host.engine();
    if (!engine || host.openId() !== id) return;
    let doc: LoadedDoc;
    try {
      doc = (await host.backend().loadMap(id)) as LoadedDoc;
    } catch {
      return;
    }
    if (host.openId() !== id || host.engine() !== engine) return;
    // The file this page last read or wrote: nothing new (a map the page itself restored and opened).
    // The time alone does not tell: another write in the same timestamp tick keeps it.
    if (typeof doc.mtime === "number" && doc.mtime === host.disk().mtime && this.holdsFile(doc)) return;
    const took = this.takeIn(engine, doc);
    if (!took) return;
    // A conflict is told once the outside file is on disk as a version (else by the save that keeps it).
    if (took.conflicts === 0) host.toast(OUTSIDE_CHANGE_TEXT, "notice");
    else if (await host.keepOutside(id)) host.toast(OUTSIDE_CONFLICT_TEXT, "notice");
    if (!took.unsaved) return;
    await host.saveNow();
  }

  /**
   * Reads the file a save was refused over and takes it in under the user's edits. Answers the
   * number of conflicts (the outside file is then kept as a version; when it cannot be yet, 0, and
   * the next write keeps it first), "unreadable" when no map
   * can be taken from the file (the next save writes over it; the back end keeps it as a version)
   * and "gone" when the map closed.
   */
  async takeInRefused(id: string): Promise<number | "unreadable" | "gone"> {
    const host = this.host;
    const engine = host.engine();
    let doc: LoadedDoc;
    try {
      doc = (await host.backend().loadMap(id)) as LoadedDoc;
    } catch {
      host.forgetDiskTime();
      return "unreadable";
    }
    if (!engine || host.openId() !== id || host.engine() !== engine) return "gone";
    const took = this.takeIn(engine, doc);
    if (took === null) {
      host.forgetDiskTime();
      return "unreadable";
    }
    // Conflicts whose outside side could not be kept yet are told by the save that keeps it.
    if (took.conflicts > 0 && !(await host.keepOutside(id))) return 0;
    return took.conflicts;
  }

  /**
   * Whether a file read holds the tree and the map's own fields the page last read from or wrote to
   * it. Compared without what the engine adds to a tree as it draws it.
   */
  holdsFile(doc: LoadedDoc): boolean {
    const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
    const root = mindMap.root as NodeRecord | undefined;
    const disk = this.host.disk();
    if (!root || !isObject(root.data) || !this.host.engine() || !disk.tree || !disk.fields) return false;
    return (
      sameFields(fieldsOfFile(mindMap), disk.fields) &&
      drawnTreeText(prepareRecords(root)) === drawnTreeText(disk.tree)
    );
  }

  /**
   * Puts a file read from disk into the engine as one undoable step, with the user's edits not yet
   * saved laid on top by node uid. Null when the file holds no map the engine can take.
   */
  private takeIn(engine: MindMap, doc: LoadedDoc): { unsaved: boolean; conflicts: number } | null {
    const host = this.host;
    const mtime = typeof doc.mtime === "number" ? doc.mtime : null;
    const mindMap = isObject(doc.mindMap) ? doc.mindMap : {};
    const stored = mindMap.root as NodeRecord | undefined;
    if (!stored) return null;
    if (treeDepth(stored) > MAX_TREE_DEPTH) {
      host.toast(new TreeTooDeepError().message, "error");
      return null;
    }
    // A presentation ends first: it would otherwise put its expansion back over the new tree.
    endPresentation(engine);
    host.catchUp();
    // Uids given once, so that the tree merged now and the base of the next merge agree.
    const outside = prepareData(stored);
    if (!outside) return null;
    // Text being typed (in a topic's text box, the outline's row, a panel field) stays where it is
    // typed: it is no part of the map merged now, and is written into the merged map when finished.
    const typing = typedFieldsAside(engine);
    const mine = engine.getData();
    const mineFields = host.mapFields();
    const disk = host.disk();
    const unsaved = !!mine && !!disk.tree && host.unsaved(mine, mineFields);
    const merged =
      mine && disk.tree && (unsaved || typing.length > 0)
        ? mergeTrees(disk.tree, mine, outside, typing)
        : { tree: outside, conflicts: 0 };
    // The layout and the theme choice merge as a node's fields do.
    const theirFields = fieldsOfFile(mindMap);
    const baseFields = disk.fields ?? theirFields;
    const layout = mergeFields(
      { layout: baseFields.layout },
      { layout: mineFields.layout },
      { layout: theirFields.layout },
    );
    const choice = mergeFields(baseFields.choice, mineFields.choice, theirFields.choice);
    const conflicts = merged.conflicts + layout.conflicts + choice.conflicts;
    const save = unsaved || conflicts > 0;
    host.put({
      tree: merged.tree,
      outside,
      fields: { layout: layout.fields.layout, choice: readThemeChoice(choice.fields) },
      theirFields,
      mtime,
      save,
    });
    tellTookIn();
    return { unsaved: save, conflicts };
  }
}
