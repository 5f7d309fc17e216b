// The application's one key listener: on the window, in the capture phase, so that it sees every
// press before the engine does. It runs the key tips, announces deletions with an undo, and runs
// the shortcut whose current keys match the press.
import { isTextField } from "../frame/blockBrowserKeys";
import { dialogs, type DialogId } from "../ui/dialogs";
import { showToast } from "../ui/toast";
import type { ActionContext } from "./actions";
import { actionById } from "./actions";
import { keysOf, keyTextOf, normalizeKeys, type Keymap } from "./keys";
import { KEYTIP_TABS, getKeyTipState, keyTipButton, setKeyTipState, turnKeyTipRow } from "./keyTips";
import { GLOBAL_SHORTCUTS, SHORTCUTS } from "./shortcuts";

export interface DispatcherOptions {
  ctx: ActionContext;
  /** The current key map (read at every press, so a change applies at once). */
  keymap: () => Keymap | null | undefined;
  /** The application's root element, which carries the key-tip class. */
  root: () => HTMLElement | null;
  /** Switches the ribbon to a tab and expands it. */
  showRibbonTab?: (tab: string) => void;
  /** Closes any open ribbon menu and context menu. */
  closeMenus?: () => void;
  /** While true (a presentation), the application's shortcuts rest. */
  paused?: () => boolean;
  /** While true (the outline shows instead of the map), the shortcuts on the drawn map rest. */
  mapHidden?: () => boolean;
}

const isComposing = (e: KeyboardEvent) => e.isComposing || e.keyCode === 229;

const modalOpen = () => dialogs.current !== null;

/**
 * Which shortcut a press means, given where it happened (in a text being edited; with a dialog
 * open; with the map hidden under the outline); null when none acts. An open dialog keeps every
 * shortcut but the palette's own, which closes the palette: it does not open over another dialog.
 * A hidden map keeps the shortcuts of the application and of the outline, never those that would
 * change topics or a view the user cannot see.
 */
export function shortcutForPress(
  keyText: string,
  keymap: Keymap | null | undefined,
  where: { editing: boolean; dialog: DialogId | null; mapHidden?: boolean },
): string | null {
  const norm = normalizeKeys(keyText);
  const s = SHORTCUTS.find((x) => !x.engine && normalizeKeys(keysOf(x.id, keymap)) === norm);
  if (!s) return null;
  if (where.dialog !== null && !(s.id === "palette" && where.dialog === "palette")) return null;
  if (where.editing && !GLOBAL_SHORTCUTS.has(s.id)) return null;
  if (where.mapHidden && actionById(s.id)?.onDrawnMap) return null;
  return s.id;
}

/** A snapshot of the engine's undo history position. */
function historyMark(ctx: ActionContext): { index: number; top: unknown } | null {
  const cmd = ctx.engine?.command;
  return cmd ? { index: cmd.activeHistoryIndex, top: cmd.history[cmd.activeHistoryIndex] } : null;
}

const sameMark = (a: ReturnType<typeof historyMark>, b: ReturnType<typeof historyMark>) =>
  !!a && !!b && a.index === b.index && a.top === b.top;

/**
 * Announces a deletion by key, with an undo. Only once the engine's history shows the deletion is
 * anything said, and the undo acts only while nothing else has moved the history since.
 */
function announceDeletion(ctx: ActionContext, count: number): void {
  const engine = ctx.engine!;
  const before = historyMark(ctx);
  void engine.whenSettled().then(() => {
    if (ctx.engine !== engine) return;
    const after = historyMark(ctx);
    if (sameMark(before, after)) return;
    showToast(`주제 ${count}개를 지웠습니다`, "info", {
      label: "되돌리기",
      run: () => {
        if (ctx.engine === engine && sameMark(after, historyMark(ctx))) engine.execCommand("BACK");
      },
    });
  });
}

/** Installs the listeners on the window; returns their removal. */
export function installKeyDispatcher(opts: DispatcherOptions, win: Window = window): () => void {
  const { ctx } = opts;
  let lastAltAlone = false;
  const tipsOff = () => setKeyTipState(0, opts.root());

  const onKeyDown = (e: KeyboardEvent) => {
    if (opts.paused?.()) return;
    // A key-map editor waiting for a new key takes the press itself.
    if ((e.target as Element | null)?.closest?.("[data-key-capture]")) return;
    // A dialog holds the keys: key tips shown before it opened (the window's close, which opens its
    // dialog whatever the user was doing) end, and the key is the dialog's. A tip's click would reach
    // a command under the dialog.
    if (getKeyTipState() !== 0 && modalOpen()) tipsOff();
    const tips = getKeyTipState();
    // While key tips show, every key is theirs, one an input method took as well (in Hangul mode a
    // letter comes as a jamo being composed): the key is read from the physical key.
    if (tips !== 0) {
      e.preventDefault();
      e.stopImmediatePropagation();
      lastAltAlone = false;
      if (e.key === "Escape" || e.key === "Alt") {
        tipsOff();
        return;
      }
      const key = keyTextOf(e).replace(/^Shift\+/, "");
      // The arrows turn a row too wide for the window to the tabs or commands past its edge.
      if (turnKeyTipRow(key)) return;
      if (tips === 1) {
        const tab = KEYTIP_TABS[key];
        if (tab) {
          opts.showRibbonTab?.(tab);
          setKeyTipState(2, opts.root());
        }
        return;
      }
      const button = keyTipButton(key);
      tipsOff();
      button?.click();
      return;
    }
    if (isComposing(e)) return;
    // Only the left Alt's own key name starts key tips: Right Alt is often the Hangul key.
    lastAltAlone = e.key === "Alt" && !e.ctrlKey && !e.shiftKey;
    const keyText = keyTextOf(e);
    if (!keyText) return;
    // An element may keep single keys for itself, such as F2 on a map row, which renames the row.
    const owner = (e.target as Element | null)?.closest?.("[data-own-keys]");
    if (owner?.getAttribute("data-own-keys")?.split(" ").includes(keyText)) return;
    const nodeEditing = ctx.engine?.textEdit.isShowTextEdit() ?? false;
    const field = isTextField(e.target);
    const modal = modalOpen();
    if ((keyText === "Delete" || keyText === "Backspace") && !nodeEditing && !field && !modal) {
      if (ctx.engine && ctx.hasMap()) {
        const count = ctx.engine.renderer.activeNodeList.filter((n) => !n.isRoot).length;
        if (count) announceDeletion(ctx, count);
      }
      return;
    }
    const id = shortcutForPress(keyText, opts.keymap(), {
      editing: nodeEditing || field,
      dialog: dialogs.current,
      mapHidden: opts.mapHidden?.() ?? false,
    });
    const action = id ? actionById(id) : undefined;
    if (!action?.run) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    action.run(ctx);
    // A topic the key inserted is drawn and its editor opened before the next key arrives.
    ctx.engine?.renderer.drawAwaitedEditor();
  };

  const onKeyUp = (e: KeyboardEvent) => {
    if (e.key !== "Alt" || !lastAltAlone || modalOpen() || opts.paused?.()) return;
    lastAltAlone = false;
    e.preventDefault();
    setKeyTipState(getKeyTipState() === 0 ? 1 : 0, opts.root());
  };

  const onEscape = (e: KeyboardEvent) => {
    if (e.key === "Escape" && !isComposing(e)) opts.closeMenus?.();
  };

  const onPointer = () => {
    lastAltAlone = false;
    if (getKeyTipState() !== 0) tipsOff();
  };

  // The tips close with a dialog's opening, so that none shows over it.
  const offDialogs = dialogs.subscribe(() => {
    if (modalOpen() && getKeyTipState() !== 0) tipsOff();
  });
  win.addEventListener("keydown", onKeyDown, true);
  win.addEventListener("keyup", onKeyUp, true);
  win.addEventListener("keydown", onEscape);
  win.addEventListener("mousedown", onPointer, true);
  win.addEventListener("blur", onPointer);
  return () => {
    offDialogs();
    win.removeEventListener("keydown", onKeyDown, true);
    win.removeEventListener("keyup", onKeyUp, true);
    win.removeEventListener("keydown", onEscape);
    win.removeEventListener("mousedown", onPointer, true);
    win.removeEventListener("blur", onPointer);
    tipsOff();
  };
}
