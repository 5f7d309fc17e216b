// The outline's working copy of the open map: bound to the map it was taken from and to the
// map's tree at that moment, written back as one undoable update 400 ms after the last change.
import type { MindMap, NodeRecord } from "../engine";
import { holdPendingEdit, tellHeldTyping } from "../pendingEdits";
import { mergeTrees } from "../treeMerge";
import { applyOp, flattenRows, type OutlineOp } from "./outlineOps";

export const WRITE_BACK_DELAY_MS = 400;

/** What the session needs of the engine. */
export type OutlineEngine = Pick<MindMap, "getData" | "updateData" | "on" | "off">;

/** The tree as text, without selection marks: a selection change is not a change of the map. */
const snapshot = (tree: unknown) => JSON.stringify(tree, (k, v) => (k === "isActive" ? undefined : v));

let openSession: OutlineSession | null = null;

/**
 * Writes a pending outline change into the open map now. The document host calls it before it
 * saves, switches or reloads a map, so that the outline never writes into another map.
 */
export function flushOpenOutline(): void {
  openSession?.flush();
}

export class OutlineSession {
  copy: NodeRecord | null = null;
  private base = "";
  private boundMap: string | null = null;
  private ops: OutlineOp[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;
  private listeners = new Set<() => void>();
  /** The row with the caret, once its text was typed in: that text wins over a change from elsewhere. */
  private typed: { uid: string; text: string } | null = null;
  private releaseTyping: (() => void) | null = null;

  constructor(
    private engine: OutlineEngine,
    private mapId: () => string | null,
    private delay = WRITE_BACK_DELAY_MS,
  ) {
    this.reload();
  }

  /** While shown: a new map in the engine drops what is pending, which belongs to the old one
   * (the host flushes before it switches; this guards a switch it did not announce). */
  attach(): void {
    this.engine.off("before_set_data", this.onSetData);
    this.engine.on("before_set_data", this.onSetData);
    openSession = this;
    this.releaseTyping?.();
    this.releaseTyping = holdPendingEdit({
      typing: () => (this.typed ? { uid: this.typed.uid, field: "text" } : null),
      tookIn: () => this.tookIn(),
      // Typed text waits for the write-back: until then the map does not hold it.
      holdsTyped: () => this.pending,
    });
  }

  /** The caret went to another row (null: it left the outline); a row left is no longer typed in. */
  caretIn(uid: string | null): void {
    if (this.typed?.uid !== uid) this.typed = null;
  }

  /**
   * The map was merged with a change from elsewhere (the pending edits were written into it first):
   * every row shows it again, but the row being typed in keeps its text, which is written back.
   */
  private tookIn(): void {
    this.cancelTimer();
    this.ops = [];
    this.reload();
    const typed = this.typed;
    const row = typed && flattenRows(this.copy, new Set()).find((r) => r.node.data.uid === typed.uid);
    if (typed && row && row.node.data.text !== typed.text)
      this.apply({ kind: "text", uid: typed.uid, text: typed.text });
    this.notify();
  }

  private onSetData = () => {
    this.cancelTimer();
    this.ops = [];
    queueMicrotask(() => {
      this.reload();
      this.notify();
    });
  };

  get pending(): boolean {
    return this.ops.length > 0;
  }

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }

  private notify(): void {
    for (const fn of this.listeners) fn();
  }

  /** Takes the working copy from the engine again. */
  reload(): void {
    const tree = this.engine.getData() ?? null;
    this.copy = tree ? (JSON.parse(snapshot(tree)) as NodeRecord) : null;
    this.base = snapshot(tree);
    this.boundMap = this.mapId();
  }

  /** Applies one edit to the working copy and restarts the write-back timer; false when it did nothing. */
  apply(op: OutlineOp): boolean {
    if (!this.copy) return false;
    const { tree, changed } = applyOp(this.copy, op);
    if (!changed) return false;
    this.copy = tree;
    this.ops.push(op);
    if (op.kind === "text") this.typed = { uid: op.uid, text: op.text };
    else if (op.kind === "remove" && op.uid === this.typed?.uid) this.typed = null;
    this.cancelTimer();
    this.timer = setTimeout(() => this.flush(), this.delay);
    this.notify();
    tellHeldTyping();
    return true;
  }

  /** Writes pending edits into the map they were made on, as one update; never into another map. */
  flush(): void {
    this.cancelTimer();
    if (!this.pending) return;
    this.ops = [];
    if (this.mapId() !== this.boundMap) {
      this.reload();
      this.notify();
      return;
    }
    const current = this.engine.getData() ?? null;
    let next = this.copy;
    if (current && next && snapshot(current) !== this.base) {
      // The map changed meanwhile: only the outline's own edits go onto it, so that change stays.
      next = mergeTrees(JSON.parse(this.base) as NodeRecord, next, current).tree;
    }
    this.engine.updateData(next);
    this.reload();
    this.notify();
    tellHeldTyping();
  }

  private cancelTimer(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Leaving the outline: a pending change is written at once. */
  close(): void {
    this.flush();
    this.engine.off("before_set_data", this.onSetData);
    this.releaseTyping?.();
    this.releaseTyping = null;
    if (openSession === this) openSession = null;
  }
}
