// The engine's shortcut registry: listens to key presses on the window and runs the functions
// registered for the pressed combination.
import type { MindMap } from "../facade/MindMap";
import { eventCodes, keyMap, sameCodes, shortcutCodes } from "./keyMap";

type ShortcutFn = () => void;

/** A key press that belongs to an input-method composition (Hangul, for one). */
export function isComposingKey(e: KeyboardEvent): boolean {
  return e.isComposing || e.keyCode === 229;
}

export class KeyCommand {
  shortcutMap = new Map<string, ShortcutFn[]>();
  shortcutMapCache: Map<string, ShortcutFn[]> | null = null;
  isPause = false;
  isInSvg = false;
  isStopCheckInSvg = false;
  private win: Window;

  constructor(private mindMap: MindMap) {
    this.win = mindMap.el.ownerDocument.defaultView ?? window;
    this.win.addEventListener("keydown", this.onKeydown);
    mindMap.on("svg_mouseenter", () => (this.isInSvg = true));
    mindMap.on("svg_mouseleave", () => (this.isInSvg = false));
  }

  private alternatives(keys: string): string[] {
    return keys
      .split("|")
      .map((k) => k.replace(/\s+/g, ""))
      .filter(Boolean);
  }

  addShortcut(keys: string, fn: ShortcutFn): void {
    for (const k of this.alternatives(keys)) {
      const list = this.shortcutMap.get(k) ?? [];
      list.push(fn);
      this.shortcutMap.set(k, list);
    }
  }

  removeShortcut(keys: string, fn?: ShortcutFn): void {
    for (const k of this.alternatives(keys)) {
      if (!fn) {
        this.shortcutMap.delete(k);
        continue;
      }
      const list = this.shortcutMap.get(k);
      const i = list ? list.indexOf(fn) : -1;
      if (i !== -1) list!.splice(i, 1);
    }
  }

  getShortcutFn(keys: string): ShortcutFn[] {
    const alts = this.alternatives(keys);
    return this.shortcutMap.get(alts[alts.length - 1] ?? "") ?? [];
  }

  /** Sets the whole map aside (while a text editor is open). */
  save(): void {
    if (this.shortcutMapCache) return;
    this.shortcutMapCache = this.shortcutMap;
    this.shortcutMap = new Map();
  }

  restore(): void {
    if (!this.shortcutMapCache) return;
    this.shortcutMap = this.shortcutMapCache;
    this.shortcutMapCache = null;
  }

  pause(): void {
    this.isPause = true;
  }

  recovery(): void {
    this.isPause = false;
  }

  stopCheckInSvg(): void {
    if (this.mindMap.opt.enableShortcutOnlyWhenMouseInSvg) this.isStopCheckInSvg = true;
  }

  recoveryCheckInSvg(): void {
    if (this.mindMap.opt.enableShortcutOnlyWhenMouseInSvg) this.isStopCheckInSvg = false;
  }

  extendKeyMap(name: string, code: number): void {
    keyMap[name] = code;
  }

  removeKeyMap(name: string): void {
    delete keyMap[name];
  }

  hasCombinationKey(e: KeyboardEvent): boolean {
    return e.ctrlKey || e.metaKey || e.altKey || e.shiftKey;
  }

  private defaultCheck(e: KeyboardEvent): boolean {
    const target = e.target as HTMLElement | null;
    if (!target) return false;
    if (target === target.ownerDocument?.body) return true;
    return this.mindMap.editNodeClassList.some((c) => target.classList?.contains(c));
  }

  private onKeydown = (e: KeyboardEvent): void => {
    // Keys that finish or steer an input-method composition belong to the composition.
    if (isComposingKey(e)) return;
    const opt = this.mindMap.opt;
    const check = opt.customCheckEnableShortcut;
    const enabled = check ? !!check(e) : this.defaultCheck(e);
    if (!enabled || this.isPause) return;
    if (opt.enableShortcutOnlyWhenMouseInSvg && !this.isStopCheckInSvg && !this.isInSvg) return;
    const codes = eventCodes(e);
    for (const [key, fns] of [...this.shortcutMap]) {
      if (!sameCodes(codes, shortcutCodes(key))) continue;
      // The browser's own paste must proceed so the clipboard can be read.
      if (key !== "Control+v") {
        e.stopPropagation();
        e.preventDefault();
      }
      if (opt.beforeShortcutRun && opt.beforeShortcutRun(key, [...this.mindMap.renderer.activeNodeList]))
        return;
      for (const fn of [...fns]) fn();
    }
    // A node the key inserted is drawn and its editor opened before the next key arrives.
    this.mindMap.renderer.drawAwaitedEditor();
  };

  destroy(): void {
    this.win.removeEventListener("keydown", this.onKeydown);
  }
}
