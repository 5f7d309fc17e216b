// Command registry and undo history: commands run by name, and each burst of commands within the
// throttle window becomes one snapshot of the whole tree (sharing its unchanged branches with the
// snapshot before it).
import { ENGINE_VERSION, ERROR_TYPES } from "../utils/constants";
import type { RootRecord } from "../utils/types";
import { copyRenderTree, copyRenderTreeInParts } from "../utils/tree";
import type { MindMap } from "../facade/MindMap";
import { changeList } from "./changeList";
import { sameSnapshot, takeSnapshot, thawSnapshot, type Snapshot, type SnapshotIndex } from "./snapshot";

import type { CommandHandler, CommandName, EngineCommands } from "../facade/commands";

type AnyHandler = (...args: never[]) => void;

const NO_HISTORY: string[] = ["BACK", "FORWARD", "SET_NODE_ACTIVE", "CLEAR_ACTIVE_NODE"];

/** How long a put tree's step waits at most for the frames that show it (a page hidden meanwhile). */
const PUT_STEP_LATEST_MS = 5000;
/** How long an edit's step waits at most for the frames that show it. */
const STEP_LATEST_MS = 1000;

export type { DataChangeDetail } from "./changeList";

/** A copy of the tree marked with the engine version that made it. */
function stamped(copy: RootRecord): RootRecord {
  copy.engineVersion = ENGINE_VERSION;
  return copy;
}

export class Command {
  commands = new Map<string, AnyHandler[]>();
  /** One frozen snapshot per step. */
  history: Snapshot[] = [];
  activeHistoryIndex = 0;
  isPause = false;
  private historyTimer: ReturnType<typeof setTimeout> | null = null;
  /** The waiting snapshot is the step of a tree put into the engine (opened or taken in). */
  private putPending = false;
  /** Live record to its last snapshot record, so that a snapshot copies only what changed. */
  private snapshotIndex: SnapshotIndex = new WeakMap();

  constructor(private mindMap: MindMap) {}

  add<K extends CommandName>(name: K, fn: CommandHandler<K>): void {
    const list = this.commands.get(name) ?? [];
    list.push(fn as AnyHandler);
    this.commands.set(name, list);
  }

  remove<K extends CommandName>(name: K, fn?: CommandHandler<K>): void {
    if (!fn) {
      this.commands.delete(name);
      return;
    }
    const list = this.commands.get(name);
    if (!list) return;
    const i = list.indexOf(fn as AnyHandler);
    if (i >= 0) list.splice(i, 1);
  }

  exec<K extends CommandName>(name: K, ...args: EngineCommands[K]): void {
    const list = this.commands.get(name);
    if (!list) {
      // A misspelt or unregistered name would otherwise do nothing and say nothing.
      if (import.meta.env.DEV) throw new Error(`unknown engine command: ${name}`);
      return;
    }
    const recorded = !NO_HISTORY.includes(name);
    // An edit made at once after a tree was put in is a step of its own: grouped into the put
    // tree's step, no undo could take it back.
    if (recorded && this.putPending) this.flushPendingHistory();
    for (const fn of [...list]) (fn as (...a: EngineCommands[K]) => void)(...args);
    this.mindMap.emit("afterExecCommand", name, ...args);
    if (recorded) this.addHistory();
  }

  /**
   * The step of a tree just put into the engine, kept apart from the edits that follow it. Taken
   * once the tree's drawing has reached the screen: on a large map the copy would otherwise hold
   * back the first frame that shows it. An edit, an undo or a save takes it at once.
   */
  addPutHistory(): void {
    this.putPending = true;
    // A change still waiting (a theme applied just before) is recorded with the put tree, as before.
    this.mindMap.scheduler.clearTimeout(this.historyTimer);
    this.armStep(PUT_STEP_LATEST_MS);
  }

  /**
   * Throttled snapshot: the first request arms a timer, later ones within it are absorbed. It is
   * taken once two frames have shown the change too: on a large map a drawing can outlast the
   * timer, and the copy would then hold back the frame that shows it. An undo or a save takes it
   * at once.
   */
  addHistory(): void {
    if (this.historyTimer) return;
    this.armStep(STEP_LATEST_MS);
  }

  /** The step after the wait and two frames counted from the end of the drawing the change asked for. */
  private armStep(latestMs: number): void {
    this.historyTimer = this.mindMap.scheduler.afterFrames(
      () => {
        this.historyTimer = null;
        this.originAddHistory();
      },
      this.mindMap.opt.addHistoryTime,
      latestMs,
      () => !!this.mindMap.renderer?.drawingPending,
    );
  }

  /** Takes the snapshot now. */
  originAddHistory(): void {
    this.putPending = false;
    if (this.mindMap.opt.readonly || this.isPause) return;
    this.mindMap.emit("beforeAddHistory");
    const tree = this.mindMap.renderer?.renderTree;
    if (!tree) return;
    const last = this.history[this.activeHistoryIndex] as Snapshot | undefined;
    const data = takeSnapshot(tree, this.snapshotIndex, last);
    // No empty steps: the tree copies to what the current step holds.
    if (last && sameSnapshot(data, last)) {
      this.mindMap.emit("data_unchanged");
      return;
    }
    this.emitDataChangeDetail(last, data);
    this.history = this.history.slice(0, this.activeHistoryIndex + 1);
    this.history.push(data);
    if (this.history.length > this.mindMap.opt.maxHistoryCount) this.history.shift();
    this.activeHistoryIndex = this.history.length - 1;
    this.mindMap.emit("data_change", data);
    this.mindMap.emit("back_forward", this.activeHistoryIndex, this.history.length);
  }

  /** True when a snapshot request is waiting for its throttle timer. */
  get hasPendingHistory(): boolean {
    return this.historyTimer !== null;
  }

  /** A change still waiting for its throttle timer is recorded now, so undo never skips it. */
  flushPendingHistory(): void {
    if (!this.historyTimer) return;
    this.mindMap.scheduler.clearTimeout(this.historyTimer);
    this.historyTimer = null;
    this.originAddHistory();
  }

  back(step = 1): RootRecord | undefined {
    if (this.mindMap.opt.readonly) return undefined;
    this.flushPendingHistory();
    if (this.activeHistoryIndex - step < 0) return undefined;
    const last = this.history[this.activeHistoryIndex];
    this.activeHistoryIndex -= step;
    return this.restore(last);
  }

  forward(step = 1): RootRecord | undefined {
    if (this.mindMap.opt.readonly) return undefined;
    this.flushPendingHistory();
    if (this.activeHistoryIndex + step > this.history.length - 1) return undefined;
    const last = this.history[this.activeHistoryIndex];
    this.activeHistoryIndex += step;
    return this.restore(last);
  }

  /** Announces the move from `last` and gives a writable copy of the step now current. */
  private restore(last: Snapshot | undefined): RootRecord {
    this.mindMap.emit("back_forward", this.activeHistoryIndex, this.history.length);
    const step = this.history[this.activeHistoryIndex];
    this.emitDataChangeDetail(last, step);
    // The renderer edits the tree it is given; the step itself stays as it was stored.
    return thawSnapshot(step, this.snapshotIndex);
  }

  clearHistory(): void {
    this.history = [];
    this.activeHistoryIndex = 0;
    this.mindMap.emit("back_forward", 0, 0);
  }

  /** Changes from now on are not recorded; one made before and still waiting for its step is, first. */
  pause(): void {
    this.flushPendingHistory();
    this.isPause = true;
  }

  recovery(): void {
    this.isPause = false;
  }

  getCopyData(): RootRecord | undefined {
    const tree = this.mindMap.renderer?.renderTree;
    if (!tree) return undefined;
    return stamped(copyRenderTree(tree, true) as RootRecord);
  }

  /**
   * `getCopyData` made in parts, with `pause` between them. Every change to the tree asks for a
   * drawing: when one was asked for or made meanwhile, the copy is taken whole at the end instead.
   */
  async getCopyDataInParts(pause: () => Promise<void>, budgetMs?: number): Promise<RootRecord | undefined> {
    const renderer = this.mindMap.renderer;
    const tree = renderer?.renderTree;
    if (!tree) return undefined;
    const pass = renderer.renderPass;
    const unchanged = () =>
      renderer.renderTree === tree && renderer.renderPass === pass && !renderer.drawingPending;
    if (!unchanged()) return this.getCopyData();
    const copy = (await copyRenderTreeInParts(
      tree,
      true,
      async () => {
        await pause();
        return unchanged();
      },
      budgetMs,
    )) as RootRecord | null;
    return copy && unchanged() ? stamped(copy) : this.getCopyData();
  }

  /** Per-node changes between two snapshots, computed only when someone listens. */
  private emitDataChangeDetail(before: Snapshot | undefined, after: Snapshot | undefined): void {
    if (!before || !after || !this.mindMap.listenerCount("data_change_detail")) return;
    try {
      this.mindMap.emit("data_change_detail", changeList(before, after));
    } catch (error) {
      this.mindMap.opt.errorHandler(ERROR_TYPES.DATA_CHANGE_DETAIL_EVENT_ERROR, error);
    }
  }
}
