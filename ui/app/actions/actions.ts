// Every shortcut's action, in one typed table that the key dispatcher, ribbon, menus, command
// palette and key tips read. The surfaces the application has not built yet are optional members
// of the context: while one is missing, its action is disabled rather than pretending to work.
import {
  copyNodeStyle,
  editSelected,
  focusBranch,
  insertSiblingBefore,
  pasteNodeStyle,
  runEngineCommand,
  runOnTargets,
  selectedNodes,
  setIconLevel,
  stepFontSize,
  toggleBold,
  toggleStyleValue,
  type EditorHost,
} from "../../editor/commandHelpers";
import { keysOf, labelWithKeys, type Keymap } from "./keys";
import { SHORTCUTS, type Shortcut, type ShortcutGroup } from "./shortcuts";

/** What the actions drive; optional members are surfaces that may not exist yet. */
export interface ActionContext extends EditorHost {
  /** Whether a map is open in the editor. */
  hasMap(): boolean;
  toggleRibbon?(): void;
  toggleNavMode?(): void;
  newMap?(): void;
  openTemplates?(): void;
  /** Opens the command palette, or closes it when it is open. */
  togglePalette?(): void;
  openPalette?(): void;
  switchToRecentMap?(): void;
  closeCurrentMap?(): void;
  /** Saves now and keeps a version. */
  saveNow?(): void;
  openExportMenu?(): void;
  printMap?(): void;
  openAiDialog?(): void;
  /** Shows or hides the chat; `show` asks for one of the two. */
  toggleChatPanel?(show?: boolean): void;
  /** Focuses the find box and selects its text. */
  focusFind?(): void;
  openReplace?(): void;
  openShortcutList?(): void;
  startPresentation?(): void;
  toggleOutlineView?(): void;
  togglePropertiesPanel?(): void;
  openPanelField?(field: "note" | "link" | "tag"): void;
  startRelationLine?(): void;
}

type OptionalSurface = Exclude<keyof ActionContext, keyof EditorHost | "hasMap">;

export interface AppAction {
  id: string;
  label: string;
  group: ShortcutGroup;
  /** Default keys. */
  keys: string;
  /** The engine's own key does the work; the application never runs it. */
  engine: boolean;
  needsMap: boolean;
  /** Works on the drawn map (its topics, selection or view), so it rests while the map is hidden. */
  onDrawnMap: boolean;
  /** Absent for engine shortcuts and the key tips, which have no application action. */
  run?: (ctx: ActionContext) => void;
  /** Whether the action can run now. */
  enabled: (ctx: ActionContext) => boolean;
}

interface ActionSpec {
  needsMap: boolean;
  onDrawnMap?: boolean;
  run: (ctx: ActionContext) => void;
  /** The surface the action needs; the action is disabled while the context lacks it. */
  needs?: OptionalSurface;
}

const engineCmd =
  (fn: (ctx: ActionContext) => void): ActionSpec["run"] =>
  (ctx) =>
    ctx.engine && fn(ctx);

const onMap = (run: ActionSpec["run"], needs?: OptionalSurface): ActionSpec => ({
  needsMap: true,
  run,
  needs,
});
/** An action on the drawn map's topics, selection or view. */
const onDrawnMap = (run: ActionSpec["run"], needs?: OptionalSurface): ActionSpec => ({
  ...onMap(run, needs),
  onDrawnMap: true,
});
const anyTime = (run: ActionSpec["run"], needs?: OptionalSurface): ActionSpec => ({
  needsMap: false,
  run,
  needs,
});
const call = (name: OptionalSurface) => (ctx: ActionContext) => (ctx[name] as (() => void) | undefined)?.();

function zoom(ctx: ActionContext, zoomIn: boolean): void {
  const view = ctx.engine!.view;
  const rect = ctx.engine!.el.getBoundingClientRect();
  // About the container centre, in container coordinates.
  if (zoomIn) view.enlarge(rect.width / 2, rect.height / 2);
  else view.narrow(rect.width / 2, rect.height / 2);
}

const PROGRESS_LEVELS = [1, 3, 5, 7, 8];

const SPECS: Record<string, ActionSpec> = {
  siblingBefore: onDrawnMap(engineCmd(insertSiblingBefore)),
  edit: onDrawnMap(engineCmd(editSelected)),
  deleteOnly: onDrawnMap(
    engineCmd((ctx) => {
      if (selectedNodes(ctx).length) ctx.engine!.execCommand("REMOVE_CURRENT_NODE");
    }),
  ),
  summary: onDrawnMap(engineCmd((ctx) => runOnTargets(ctx, "ADD_GENERALIZATION"))),
  relation: onDrawnMap(call("startRelationLine"), "startRelationLine"),
  note: onDrawnMap((ctx) => ctx.openPanelField?.("note"), "openPanelField"),
  link: onDrawnMap((ctx) => ctx.openPanelField?.("link"), "openPanelField"),
  ...Object.fromEntries(
    [1, 2, 3, 4, 5, 0].map((n) => [
      `prio${n}`,
      onDrawnMap(engineCmd((ctx) => setIconLevel(ctx, "priority_", n))),
    ]),
  ),
  ...Object.fromEntries(
    PROGRESS_LEVELS.map((level, i) => [
      `prog${i + 1}`,
      onDrawnMap(engineCmd((ctx) => setIconLevel(ctx, "progress_", level))),
    ]),
  ),
  bold: onDrawnMap(engineCmd(toggleBold)),
  italic: onDrawnMap(engineCmd((ctx) => toggleStyleValue(ctx, "fontStyle", "italic", "normal"))),
  underline: onDrawnMap(engineCmd((ctx) => toggleStyleValue(ctx, "textDecoration", "underline", "none"))),
  fontUp: onDrawnMap(engineCmd((ctx) => stepFontSize(ctx, 2))),
  fontDown: onDrawnMap(engineCmd((ctx) => stepFontSize(ctx, -2))),
  copyStyle: onDrawnMap(engineCmd(copyNodeStyle)),
  pasteStyle: onDrawnMap(engineCmd(pasteNodeStyle)),
  toggle: onDrawnMap(
    engineCmd((ctx) => {
      for (const n of selectedNodes(ctx))
        ctx.engine!.execCommand("SET_NODE_EXPAND", n, n.getData("expand") === false);
    }),
  ),
  ...Object.fromEntries(
    [1, 2, 3].map((n) => [
      `level${n}`,
      onDrawnMap(engineCmd((ctx) => runEngineCommand(ctx, "UNEXPAND_TO_LEVEL", n))),
    ]),
  ),
  levelAll: onDrawnMap(engineCmd((ctx) => runEngineCommand(ctx, "EXPAND_ALL"))),
  focus: onDrawnMap(engineCmd(focusBranch)),
  fit: onDrawnMap(engineCmd((ctx) => ctx.engine!.view.fit())),
  toSelection: onDrawnMap(
    engineCmd((ctx) => {
      const node = selectedNodes(ctx)[0];
      if (node) ctx.engine!.renderer.moveNodeToCenter(node);
    }),
  ),
  zoomIn: onDrawnMap(engineCmd((ctx) => zoom(ctx, true))),
  zoomOut: onDrawnMap(engineCmd((ctx) => zoom(ctx, false))),
  present: onMap(call("startPresentation"), "startPresentation"),
  outline: onMap(call("toggleOutlineView"), "toggleOutlineView"),
  ribbon: anyTime(call("toggleRibbon"), "toggleRibbon"),
  panel: onMap(call("togglePropertiesPanel"), "togglePropertiesPanel"),
  nav: anyTime(call("toggleNavMode"), "toggleNavMode"),
  newMap: anyTime(call("newMap"), "newMap"),
  templates: anyTime(call("openTemplates"), "openTemplates"),
  open: anyTime(call("openPalette"), "openPalette"),
  nextMap: anyTime(call("switchToRecentMap"), "switchToRecentMap"),
  closeTab: onMap(call("closeCurrentMap"), "closeCurrentMap"),
  save: onMap(call("saveNow"), "saveNow"),
  export: onMap(call("openExportMenu"), "openExportMenu"),
  print: onMap(call("printMap"), "printMap"),
  palette: anyTime(call("togglePalette"), "togglePalette"),
  ai: anyTime(call("openAiDialog"), "openAiDialog"),
  find: onMap(call("focusFind"), "focusFind"),
  replace: onMap(call("openReplace"), "openReplace"),
  help: anyTime(call("openShortcutList"), "openShortcutList"),
  chat: anyTime(call("toggleChatPanel"), "toggleChatPanel"),
};

function toAction(s: Shortcut): AppAction {
  const spec = s.engine ? undefined : SPECS[s.id];
  const base = { id: s.id, label: s.label, group: s.group, keys: s.keys, engine: !!s.engine };
  if (!spec) return { ...base, needsMap: false, onDrawnMap: false, enabled: () => false };
  return {
    ...base,
    needsMap: spec.needsMap,
    onDrawnMap: spec.onDrawnMap ?? false,
    run: (ctx) => {
      if (spec.needsMap && !ctx.hasMap()) return;
      spec.run(ctx);
    },
    enabled: (ctx) =>
      (!spec.needsMap || ctx.hasMap()) && (!spec.needs || typeof ctx[spec.needs] === "function"),
  };
}

/** The actions, in the shortcut table's order. */
export const ACTIONS: readonly AppAction[] = SHORTCUTS.map(toAction);

const BY_ID = new Map(ACTIONS.map((a) => [a.id, a]));

export function actionById(id: string): AppAction | undefined {
  return BY_ID.get(id);
}

/** The label with the action's current keys, as tooltips and menus show it. */
export function actionTitle(id: string, keymap: Keymap | null | undefined): string {
  const a = BY_ID.get(id);
  return a ? labelWithKeys(a.label, id, keymap) : "";
}

export { keysOf };
