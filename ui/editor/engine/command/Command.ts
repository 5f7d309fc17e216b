// Command registry and undo history: commands run by name, and each burst of commands within the
// throttle window becomes one snapshot of the whole tree.
import { ENGINE_VERSION, ERROR_TYPES } from "../utils/constants";
import type { NodeRecord, RootRecord } from "../utils/types";
import { copyRenderTree, transformTreeDataToObject } from "../utils/tree";
import { isSameObject } from "../utils/values";
import type { MindMap } from "../facade/MindMap";

import type { CommandHandler, CommandName, EngineCommands } from "../facade/commands";

type AnyHandler = (...args: never[]) => void;

const NO_HISTORY: string[] = ["BACK", "FORWARD", "SET_NODE_ACTIVE", "CLEAR_ACTIVE_NODE"];

export interface DataChangeDetail {
  action: "create" | "update" | "delete";
  data: unknown;
  oldData?: unknown;
}

export class Command {
  commands = new Map<string, AnyHandler[]>();
  history: string[] = [];
  activeHistoryIndex = 0;
  isPause = false;
  private historyTimer: ReturnType<typeof setTimeout> | null = null;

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
    for (const fn of [...list]) (fn as (...a: EngineCommands[K]) => void)(...args);
    this.mindMap.emit("afterExecCommand", name, ...args);
    if (!NO_HISTORY.includes(name)) this.addHistory();
  }

  /** Throttled snapshot: the first request arms a timer, later ones within it are absorbed. */
  addHistory(): void {
    if (this.historyTimer) return;
    this.historyTimer = this.mindMap.scheduler.setTimeout(() => {
      this.historyTimer = null;
      this.originAddHistory();
    }, this.mindMap.opt.addHistoryTime);
  }

  /** Takes the snapshot now. */
  originAddHistory(): void {
    if (this.mindMap.opt.readonly || this.isPause) return;
    this.mindMap.emit("beforeAddHistory");
    const data = this.getCopyData();
    if (!data) return;
    const text = JSON.stringify(data);
    const last = this.history[this.activeHistoryIndex];
    if (this.history.length && text === last) return;
    this.emitDataChangeDetail(last, text);
    this.history = this.history.slice(0, this.activeHistoryIndex + 1);
    this.history.push(text);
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
  private flushPendingHistory(): void {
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
    this.mindMap.emit("back_forward", this.activeHistoryIndex, this.history.length);
    const text = this.history[this.activeHistoryIndex];
    this.emitDataChangeDetail(last, text);
    return JSON.parse(text) as RootRecord;
  }

  forward(step = 1): RootRecord | undefined {
    if (this.mindMap.opt.readonly) return undefined;
    this.flushPendingHistory();
    if (this.activeHistoryIndex + step > this.history.length - 1) return undefined;
    const last = this.history[this.activeHistoryIndex];
    this.activeHistoryIndex += step;
    this.mindMap.emit("back_forward", this.activeHistoryIndex, this.history.length);
    const text = this.history[this.activeHistoryIndex];
    this.emitDataChangeDetail(last, text);
    return JSON.parse(text) as RootRecord;
  }

  clearHistory(): void {
    this.history = [];
    this.activeHistoryIndex = 0;
    this.mindMap.emit("back_forward", 0, 0);
  }

  pause(): void {
    this.isPause = true;
  }

  recovery(): void {
    this.isPause = false;
  }

  getCopyData(): RootRecord | undefined {
    const tree = this.mindMap.renderer?.renderTree;
    if (!tree) return undefined;
    const copy = copyRenderTree(tree, true) as RootRecord;
    copy.engineVersion = ENGINE_VERSION;
    return copy;
  }

  /** Per-node changes between two snapshots, computed only when someone listens. */
  private emitDataChangeDetail(oldText: string | undefined, newText: string | undefined): void {
    if (!oldText || !newText || !this.mindMap.listenerCount("data_change_detail")) return;
    try {
      const oldMap = transformTreeDataToObject(JSON.parse(oldText) as NodeRecord);
      const newMap = transformTreeDataToObject(JSON.parse(newText) as NodeRecord);
      const list: DataChangeDetail[] = [];
      for (const uid of Object.keys(newMap)) {
        if (!oldMap[uid]) list.push({ action: "create", data: newMap[uid] });
        else if (!isSameObject(oldMap[uid], newMap[uid]))
          list.push({ action: "update", oldData: oldMap[uid], data: newMap[uid] });
      }
      for (const uid of Object.keys(oldMap))
        if (!newMap[uid]) list.push({ action: "delete", data: oldMap[uid] });
      this.mindMap.emit("data_change_detail", list);
    } catch (error) {
      this.mindMap.opt.errorHandler(ERROR_TYPES.DATA_CHANGE_DETAIL_EVENT_ERROR, error);
    }
  }
}
