// Creates the editor's one mind-map engine with the editor's options, and applies map palettes.
import {
  AssociativeLine,
  CONSTANTS,
  Demonstrate,
  Drag,
  Export,
  isComposingKey,
  isKeySink,
  KeyboardNavigation,
  MindMap,
  RainbowLines,
  Search,
  Select,
  type MindMapOptions,
  type NodeRecord,
} from "./engine";
import { editorEngineOptions, installEnginePatches } from "./enginePatches";
import { downscaleImage } from "./downscaleImage";
import { findMapTheme, type Palette } from "./themes/mapThemes";
import { stickerIconList } from "./stickers/stickers";
import { makeOutlinePasteHandler } from "./outlinePaste";
import { desktopClipboard } from "../bridge";
import { PASTE_LIMITS, PasteDataError, type PasteRefusal } from "./engine/clipboard/pasteData";
import { raisedCount, showToast, withdrawMessage } from "../app/ui/toast";
import { isTextField } from "../app/frame/blockBrowserKeys";
import { getKeyTipState } from "../app/actions/keyTips";

installEnginePatches();
// Plug-ins in the engine's order; the export plug-ins for PDF and XMind load on first use.
MindMap.usePlugin(Drag)
  .usePlugin(Select)
  .usePlugin(KeyboardNavigation)
  .usePlugin(Export)
  .usePlugin(Search)
  .usePlugin(RainbowLines)
  .usePlugin(AssociativeLine)
  .usePlugin(Demonstrate);

const restingKeys = new WeakMap<MindMap, () => boolean>();

/**
 * The map's own keys (its shortcuts and typing to edit) rest while `resting` answers true: the
 * outline view shows instead of the map, and a key must not change a map the user cannot see.
 */
export function restEngineKeysWhile(engine: MindMap, resting: () => boolean): void {
  restingKeys.set(engine, resting);
}

const keysResting = (engine: MindMap | null) => !!engine && (restingKeys.get(engine)?.() ?? false);

export function makeShortcutCheck(engine: () => MindMap | null) {
  return (e: KeyboardEvent): boolean => {
    const target = e.target as HTMLElement | null;
    if (engine()?.demonstrating || keysResting(engine())) return false;
    const classes = engine()?.editNodeClassList ?? [];
    if (target?.classList && classes.some((c) => target.classList.contains(c))) return true;
    if (document.querySelector(".modal-backdrop")) return false;
    return !isTextField(target);
  };
}

/** What a refused paste tells the user, by reason. */
const PASTE_REFUSED: Partial<Record<PasteRefusal, string>> = {
  tooManyNodes: `한 번에 붙여 넣을 수 있는 주제는 ${PASTE_LIMITS.maxNodes.toLocaleString("ko-KR")}개까지입니다`,
  tooDeep: `${PASTE_LIMITS.maxDepth}단계보다 깊은 가지는 붙여 넣을 수 없습니다`,
  tooLong: `붙여 넣을 내용이 ${PASTE_LIMITS.maxTextLength / 1024 / 1024}MB를 넘습니다`,
};
const NOTHING_TO_PASTE_TEXT = "클립보드에 붙여 넣을 수 있는 글이나 그림이 없습니다";

function refusedPasteText(reason: PasteRefusal): string | undefined {
  if (reason === "empty") return NOTHING_TO_PASTE_TEXT;
  const why = PASTE_REFUSED[reason];
  return why && `붙여 넣지 않았습니다: ${why}`;
}

export interface EngineExtras {
  iconList?: MindMapOptions["iconList"];
  customHandleClipboardText?: (text: string) => unknown;
  [option: string]: unknown;
}

export function createMindMapEngine(
  container: HTMLElement,
  themeConfig: Record<string, unknown>,
  extras: EngineExtras = {},
): MindMap {
  let engine: MindMap | null = null;
  // The message of the last refused paste, which the next paste's outcome replaces.
  let refusalMessage = 0;
  const data: NodeRecord = { data: { text: "중심 주제" }, children: [] };
  engine = new MindMap({
    el: container,
    data,
    layout: "mindMap",
    theme: "default",
    themeConfig,
    fit: false,
    enableShortcutOnlyWhenMouseInSvg: false,
    enableAutoEnterTextEditWhenKeydown: true,
    selectTextOnEnterEditText: true,
    openRealtimeRenderOnNodeTextEdit: true,
    autoEmptyTextWhenKeydownEnterEdit: true,
    textAutoWrapWidth: 320,
    mousewheelAction: "move",
    mouseScaleCenterUseMousePosition: true,
    maxHistoryCount: 300,
    defaultInsertSecondLevelNodeText: "새 가지",
    defaultInsertBelowSecondLevelNodeText: "새 주제",
    defaultGeneralizationText: "요약",
    defaultAssociativeLineText: "연결",
    defaultOuterFrameText: "묶음",
    emptyTextMeasureHeightText: "가나다abc123",
    exportPaddingX: 40,
    exportPaddingY: 40,
    customCheckEnableShortcut: makeShortcutCheck(() => engine),
    hoverRectColor: "#3B6CF6",
    hoverRectPadding: 3,
    expandBtnSize: 18,
    errorHandler: (type: string, error: unknown) => {
      // A paste refused at a limit or finding nothing says so, or the user sees only that nothing came.
      const said = error instanceof PasteDataError ? refusedPasteText(error.reason) : undefined;
      if (said) {
        showToast(said);
        refusalMessage = raisedCount();
      }
      console.warn("[mindmap]", type, error);
    },
    iconList: [stickerIconList()],
    handleNodePasteImg: downscaleImage,
    customHyperlinkJump: (url: string) => window.dispatchEvent(new CustomEvent("bmap-link", { detail: url })),
    customHandleClipboardText: makeOutlinePasteHandler(),
    // Many X programs offer text only in forms the web view's read does not take; the desktop
    // converts them.
    clipboardTextFallback: () => desktopClipboard().readText(),
    ...editorEngineOptions,
    ...extras,
  });
  // Control+L and Control+I are the editor's link and italic keys; summaries move to another key.
  for (const key of ["Control+l", "Control+i", "Control+g"]) engine.keyCommand.removeShortcut(key);
  engine.on("paste_start", () => {
    if (refusalMessage) withdrawMessage(refusalMessage);
  });
  applyMapPalette(engine, themeConfig, findMapTheme("dancheong").palette, engine.opt.renderOnInit !== false);
  return engine;
}

export function applyMapPalette(
  engine: MindMap,
  themeConfig: Record<string, unknown>,
  palette: Palette,
  draw = true,
): void {
  const opt = engine.opt;
  opt.bmapPalette = palette;
  opt.hoverRectColor = palette.dark ? "#8AB4FF" : "#3B6CF6";
  opt.expandBtnStyle = {
    ...opt.expandBtnStyle,
    color: palette.dark ? "#C9CEDA" : "#5A6070",
    fill: palette.bg,
    strokeColor: palette.dark ? "#4A5266" : "#C9CCD3",
    fontSize: 12,
  };
  engine.setThemeConfig(themeConfig, true);
  const rainbow = engine["rainbowLines"] as { updateRainLinesConfig?(c: unknown): void } | undefined;
  const rainbowConfig = { open: true, colorsList: palette.branches };
  // The plug-in's update draws; an engine not drawn yet takes the option as it would at creation.
  if (draw) rainbow?.updateRainLinesConfig?.(rainbowConfig);
  else opt.rainbowLinesConfig = rainbowConfig;
  // Drawn nodes keep their measured look until a render says the theme changed; the renders asked
  // for above and this one are one pass.
  if (draw) engine.render(undefined, CONSTANTS.CHANGE_THEME);
}

/**
 * Typing on the page with one node selected starts editing that node with the typed character;
 * keys that finish an input-method composition never reach the engine or the application. While
 * topics are selected and no text field has the focus, the keys go to the node editor standing by,
 * so that an input method serves the first key too: a Korean syllable typed on a selected topic
 * opens its editor with the composition going on in place.
 */
export function installTypeToEdit(engine: MindMap): () => void {
  const textEdit = engine.textEdit;
  const opening = (e: KeyboardEvent) => [...(e.key ?? "")].length === 1 && e.key !== " " && e.key !== "/";
  const onKeydown = (e: KeyboardEvent) => {
    const composing = isComposingKey(e);
    if (composing && ["Enter", "Tab", "Escape", "NumpadEnter"].some((k) => e.key === k || e.code === k)) {
      e.stopImmediatePropagation();
      e.stopPropagation();
      return;
    }
    const onPage = e.target === document.body || isKeySink(e.target);
    if (!onPage || e.ctrlKey || e.metaKey || e.altKey || keysResting(engine) || engine.demonstrating) return;
    if (getKeyTipState() !== 0 || document.querySelector(".modal-backdrop")) return;
    if (!composing && !opening(e)) return;
    const list = engine.renderer.activeNodeList;
    if (list.length !== 1 || textEdit.isShowTextEdit()) return;
    e.stopPropagation();
    void textEdit.show({ node: list[0], isFromKeyDown: true });
  };
  // A key that no shortcut took and that opened nothing never types into the standing-by editor:
  // Space, Enter or Backspace there would otherwise be text, or a caret move, nobody sees.
  const afterKeydown = (e: KeyboardEvent) => {
    if (!isKeySink(e.target) || isComposingKey(e) || e.ctrlKey || e.metaKey || e.altKey) return;
    if (!(opening(e) && engine.renderer.activeNodeList.length === 1)) e.preventDefault();
  };
  // Topics are selected and nothing else (an edit, a presentation, the outline, a dialog) has the map.
  const mapWantsKeys = () =>
    engine.renderer.activeNodeList.length > 0 &&
    !textEdit.isShowTextEdit() &&
    !engine.demonstrating &&
    !keysResting(engine) &&
    !document.querySelector(".modal-backdrop");
  const mayHoldKeys = () => {
    const active = document.activeElement;
    return (
      (!active || active === document.body || isKeySink(active)) &&
      mapWantsKeys() &&
      // Only a topic a letter can open holds the keys: with several selected, a letter composed
      // there would stay unseen and take the next Backspace.
      engine.renderer.activeNodeList.length === 1 &&
      // Key tips read plain letters: with the keys on an editable element the input method would
      // turn them into jamo.
      getKeyTipState() === 0
    );
  };
  // A field that took the keys during an edit (the find box) and let them go to nothing gives them
  // back to the edit, so that what is typed next is not lost.
  const editLeftForNothing = () => {
    const active = document.activeElement;
    return (
      textEdit.isShowTextEdit() &&
      (!active || active === document.body) &&
      // Key tips hold the keys off the text while they show.
      getKeyTipState() === 0 &&
      !document.querySelector(".modal-backdrop")
    );
  };
  // A press on a topic or a new selection means the map's keys are next: a button that kept the
  // focus after its click (a ribbon command, the settings gear) gives it up. Text fields, dialogs and
  // menus keep theirs.
  let takeKeys = false;
  const releaseControl = () => {
    const active = document.activeElement as HTMLElement | null;
    if (!active || active === document.body || isKeySink(active) || isTextField(active)) return;
    if (!active.closest('[role="menu"]') && mapWantsKeys()) active.blur();
  };
  // Looked at once the event that may have moved the focus or the selection is over.
  let timer: ReturnType<typeof setTimeout> | undefined;
  const holdKeys = () => {
    if (timer !== undefined) return;
    timer = setTimeout(() => {
      timer = undefined;
      if (takeKeys) releaseControl();
      takeKeys = false;
      if (mayHoldKeys()) textEdit.standBy();
      else if (textEdit.isStandingBy()) textEdit.leaveStandBy();
      else if (editLeftForNothing()) textEdit.takeKeysBack();
    });
  };
  window.addEventListener("keydown", onKeydown, true);
  window.addEventListener("keydown", afterKeydown);
  for (const type of ["focusout", "keyup", "mouseup"]) window.addEventListener(type, holdKeys, true);
  const toMap = () => {
    takeKeys = true;
    holdKeys();
  };
  engine.on("node_active", toMap);
  engine.on("node_mousedown", toMap);
  engine.on("hide_text_edit", holdKeys);
  return () => {
    clearTimeout(timer);
    window.removeEventListener("keydown", onKeydown, true);
    window.removeEventListener("keydown", afterKeydown);
    for (const type of ["focusout", "keyup", "mouseup"]) window.removeEventListener(type, holdKeys, true);
    engine.off("node_active", toMap);
    engine.off("node_mousedown", toMap);
    engine.off("hide_text_edit", holdKeys);
    textEdit.leaveStandBy();
  };
}
