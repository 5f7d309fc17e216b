// When the open map is saved, and what the status says meanwhile: 500 ms after the last change (and
// at least every 2 s while changes keep coming), once the view stands still; a failed save again
// after a growing pause; and a save refused over and over by another program's writes held back,
// the user's edits kept as a version meanwhile, and tried again after a growing pause.
import type { JsonText } from "../bridge/jsonText";

export const AUTOSAVE_MS = 500;
/**
 * The longest an edit waits for its save while further edits keep restarting the wait: with the
 * engine's recording of the edit before and the write after it, an edit is on disk within 2 s.
 */
export const AUTOSAVE_MAX_WAIT_MS = 1500;
/**
 * A save due while the view moves (a pan or a zoom under way) waits until the view has been still
 * this long, so that copying a large map never takes a frame of the gesture.
 */
export const VIEW_STILL_MS = 150;
/**
 * ... but never longer than this after the oldest change not yet saved: a large map's save then
 * takes several frames, and must still end within the 2 s an edit may take to reach the disk.
 */
export const VIEW_WAIT_LIMIT_MS = 1000;

/** Saves refused over an outside program's writes, in a row, before the save pauses and tries again. */
export const MAX_REFUSED_SAVES = 8;
/**
 * The pause before a save that failed (a full disk) or was refused throughout is tried again on its
 * own; it doubles with each further try, up to the longest.
 */
export const SAVE_RETRY_MS = 1000;
export const SAVE_RETRY_MAX_MS = 30_000;

export const HELD_BACK_TEXT =
  "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다 · 내 편집은 버전에 남겼고 곧 다시 저장합니다";

/** Said as the window closes with the user's edits in a version only. */
export const HELD_AT_CLOSE_TEXT =
  "에이전트가 이 맵을 계속 바꾸고 있어 저장하지 못했습니다 · 내 편집은 버전에 남겼습니다 (파일 › 버전 기록)";

/** Said as the window closes with the user's edits in a version only: the map's file cannot be written. */
export const KEPT_AT_CLOSE_TEXT = "저장하지 못했습니다 · 내 편집은 버전에 남겼습니다 (파일 › 버전 기록)";

/**
 * Said as the window closes with the edits of maps left earlier (and perhaps the open one) in
 * versions only, each map named: `held`, whose saves another program's writes hold back, and
 * `unwritten`, whose files cannot be written (read-only, a full disk).
 */
export function namedAtCloseText(held: readonly string[], unwritten: readonly string[]): string {
  const names = (titles: readonly string[]) => titles.map((t) => "'" + t + "'").join(", ");
  const heldText = `에이전트가 ${names(held)} 맵을 계속 바꾸고 있어 저장하지 못했`;
  const why = !unwritten.length
    ? heldText + "습니다"
    : held.length
      ? `${heldText}고 ${names(unwritten)} 맵도 저장하지 못했습니다`
      : `${names(unwritten)} 맵을 저장하지 못했습니다`;
  return why + " · 내 편집은 버전에 남겼습니다 (파일 › 버전 기록)";
}

/**
 * Said as the window closes with maps in the trash whose edits are in versions only: bringing one
 * back (휴지통 › 되살리기) hands them back to it.
 */
export function trashedAtCloseText(titles: readonly string[]): string {
  const names = titles.map((t) => "'" + t + "'").join(", ");
  return `휴지통의 ${names} 맵에 저장하지 못한 내 편집은 버전에 남아 있습니다 · 되살리면 이어서 저장합니다`;
}

export type SaveState = "saved" | "saving" | "error";

/** What a save refused over an outside write would have written. */
export interface RefusedSave {
  title: string;
  mindMap: JsonText;
  /** The user's changes made by the time the content was taken (see `SaveSchedule.edits`). */
  edits: number;
}

/** What the schedule needs of the host that writes the map. */
export interface SaveWriter {
  /** Starts a save of the open map, after the map operations already waiting. */
  startSave(): void;
  /** One save: true when what the engine holds is on disk, what it would have written when refused. */
  writeOnce(): Promise<boolean | RefusedSave>;
  /**
   * Takes in the file a save was refused over: the number of conflicts, "unreadable" (the next save
   * writes over it) or "gone" (the map closed).
   */
  takeInRefused(id: string): Promise<number | "unreadable" | "gone">;
  /** An operation the user asked for waits: a save trying again makes way for it. */
  askedWaiting(): boolean;
  /** Keeps what a held-back save would have written as a version; true when one was kept. */
  keepEdits(id: string, content: RefusedSave): Promise<boolean>;
  /** The open map's id, if any. */
  openId(): string | null;
  report(state: SaveState): void;
  /** Tells the user that the save took in another program's change (`conflicts`: overruling some). */
  tellTakenIn(conflicts: boolean): void;
  toast(text: string): void;
}

export class SaveSchedule {
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** When the oldest change not yet saved was made (for the longest wait). */
  private unsavedSince: number | null = null;
  /** When the view last moved. */
  private viewMovedAt = 0;
  /** Saves of this map that failed or were refused throughout, in a row: they set the next pause. */
  private retries: { id: string; count: number; kept: number } | null = null;
  /** Changes the user made: a held-back save keeps a version again only after another one. */
  private editCount = 0;

  constructor(private readonly writer: SaveWriter) {}

  /**
   * The user's changes so far. Read before a save takes its content: a change made after, while the
   * save's tries go on, is not in what a held-back save keeps.
   */
  get edits(): number {
    return this.editCount;
  }

  /** A save is waiting for its time. */
  get armed(): boolean {
    return this.timer !== null;
  }

  clear(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  viewMoved(): void {
    this.viewMovedAt = Date.now();
  }

  /**
   * (Re)arms the autosave: each change restarts the 500 ms wait, but never past 2 s after the oldest
   * change not yet saved, so continuous editing is saved too. `edited`: the change is the user's.
   */
  changed(edited: boolean): void {
    if (edited) this.editCount++;
    const now = Date.now();
    this.unsavedSince ??= now;
    this.writer.report("saving");
    this.arm(Math.min(AUTOSAVE_MS, this.unsavedSince + AUTOSAVE_MAX_WAIT_MS - now));
  }

  /** What the engine holds was taken for a save (or from the file): no change waits any longer. */
  taken(): void {
    this.unsavedSince = null;
  }

  /** What the engine held is on disk: the next failure starts with the shortest pause again. */
  succeeded(): void {
    this.retries = null;
  }

  /** Whether the map's latest edits are held back: kept as a version, not yet in its file. */
  heldInVersion(id: string): boolean {
    return this.retries?.id === id && this.retries.kept === this.editCount;
  }

  /**
   * The map is left while its last save did not get through (held back or failed): its retries stop
   * here. Answers whether its latest edits are in a version; null when its last save got through.
   */
  leave(id: string): { held: boolean } | null {
    if (this.retries?.id !== id) return null;
    const held = this.retries.kept === this.editCount;
    this.retries = null;
    this.clear();
    return { held };
  }

  /** The map left unsaved opens again with what was left of it: its save goes on where it was. */
  resume(id: string, held: boolean): void {
    this.retries = { id, count: 0, kept: held ? this.editCount : -1 };
  }

  /** A save failed (not refused): tried again after a pause. True for the first failure in a row. */
  failed(id: string): boolean {
    const first = this.retries?.id !== id;
    this.retryLater(id);
    return first;
  }

  /** Starts the save after `wait`, or once the view is still when it is moving then. */
  private arm(wait: number): void {
    this.clear();
    this.timer = setTimeout(
      () => {
        this.timer = null;
        const now = Date.now();
        const still = this.viewMovedAt + VIEW_STILL_MS;
        const latest = (this.unsavedSince ?? now) + VIEW_WAIT_LIMIT_MS;
        if (still > now && latest > now) this.arm(Math.min(still, latest) - now);
        else this.writer.startSave();
      },
      Math.max(0, wait),
    );
  }

  /**
   * Saves the open map over the file its content is based on. When an outside program wrote the file
   * since, nothing is written: the file is taken in with the user's edits laid on top (as a change
   * notice does) and the save is tried again; the user is told once. It never writes over a file it
   * has not taken in: should the program keep writing through every try, the user's edits are kept
   * as a version (and the user told), and the save is tried again after a growing pause.
   */
  async save(): Promise<boolean> {
    let took = "nothing" as "nothing" | "changes" | "conflicts";
    let held = false;
    try {
      for (let refused = 0; ; refused++) {
        const saved = await this.writer.writeOnce();
        if (typeof saved === "boolean") return saved;
        if (refused + 1 >= MAX_REFUSED_SAVES) {
          held = await this.holdBack(saved);
          return false;
        }
        if (this.makeWay()) return false;
        const id = this.writer.openId();
        const conflicts = id !== null ? await this.writer.takeInRefused(id) : "gone";
        if (conflicts === "gone") return false;
        if (typeof conflicts === "number")
          took = conflicts > 0 || took === "conflicts" ? "conflicts" : "changes";
        if (this.makeWay()) return false;
      }
    } finally {
      if (held) this.writer.toast(HELD_BACK_TEXT);
      else if (took !== "nothing") this.writer.tellTakenIn(took === "conflicts");
    }
  }

  /**
   * Between the tries of a save: when an operation the user asked for waits, the save stops here and
   * is tried again right after it (the operation itself saves a map it leaves). True when it stopped.
   */
  private makeWay(): boolean {
    if (!this.writer.askedWaiting()) return false;
    this.arm(0);
    return true;
  }

  /**
   * After every try of a save was refused: the content it would have written (the user's edits on
   * the outside file last taken in) is kept as a version, unless one holding the same changes was
   * kept already, and the save is tried again after a pause. True when a version was kept now.
   * What it keeps is the content's changes, not the ones made while its tries went on: those are
   * in no version yet, and the next try (or the close) keeps them.
   */
  private async holdBack(content: RefusedSave): Promise<boolean> {
    const id = this.writer.openId();
    if (id === null) return false;
    const retries = this.retries?.id === id ? this.retries : null;
    let kept = false;
    if (!retries || retries.kept !== content.edits) kept = await this.writer.keepEdits(id, content);
    this.retryLater(id, kept ? content.edits : undefined);
    this.writer.report("saving");
    return kept;
  }

  /**
   * Arms the next try of a save that failed or was held back, after a pause growing with each;
   * `keptEdits`: the user's changes a version kept now holds.
   */
  private retryLater(id: string, keptEdits?: number): void {
    const retries = this.retries?.id === id ? this.retries : { id, count: 0, kept: -1 };
    if (keptEdits !== undefined) retries.kept = keptEdits;
    const wait = Math.min(SAVE_RETRY_MAX_MS, SAVE_RETRY_MS * 2 ** retries.count);
    retries.count++;
    this.retries = retries;
    this.arm(wait);
  }
}
