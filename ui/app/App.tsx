import { useCallback, useMemo, useState, useSyncExternalStore, type MouseEvent } from "react";
import { useAiAssistant } from "../ai/useAiAssistant";
import { focusBranch, isFocusMode, subscribeFocusMode } from "../editor/commandHelpers";
import type { MindMap } from "../editor/engine";
import { useOutlineShown } from "../editor/outline/outlineToggle";
import { keymapFromSettings, keysOf } from "./actions/keys";
import { shortcutList, useAppShortcuts } from "./actions/useAppShortcuts";
import { useOpenDialog } from "./ui/dialogs";
import { PlugIndicator } from "./agents/PlugIndicator";
import { AppFrame } from "./frame/AppFrame";
import { TitleBar } from "./frame/TitleBar";
import { useFrameBehaviour, useWindowTitle } from "./frame/useFrame";
import { useUiTheme } from "./frame/useUiTheme";
import { MapStage, stageActions } from "./MapStage";
import { useNavMode } from "./nav/NavPane";
import { useNavPane } from "./nav/useNavPane";
import { Palette } from "./palette/Palette";
import { paletteCommands } from "./palette/paletteCommands";
import { appPaletteTargets, usePaletteState } from "./palette/usePalette";
import { EditingOverlays, panelActions, useSidePanelContent } from "./panel/editingSurfaces";
import { useSidePanel } from "./panel/sidePanel";
import { themeInputsOf } from "./openMapView";
import { useHostState } from "./useHostState";
import { useAppSettingsPage } from "./settings/page/appSettingsPage";
import { openSettingsPage } from "./settings/page/settingsPageState";
import { useSettings } from "./settings/useSettings";
import { contextMenu, useContextMenu, type ContextMenuRecord } from "./contextMenu/contextMenuState";
import { listMenuSurfaces } from "./nav/listMenus";
import { useRibbonState } from "./ribbon/ribbonState";
import { useRibbon } from "./ribbon/useRibbon";
import {
  openSaveTemplate,
  openTemplates,
  ribbonTemplates,
  showOnboarding,
  useStartScreens,
} from "./start/useStartScreens";
import { beforeClose, closeWithoutKeeping, host, session, startEditor } from "./startup";
import { CloseUnkeptDialog } from "./frame/CloseUnkeptDialog";
import { ClosingDialog } from "./frame/ClosingDialog";
import { UpdateNoticeButton } from "./update/UpdateNoticeButton";
import { DialogMessages } from "./ui/DialogMessages";
import { MapStatusBar } from "./ui/MapStatusBar";
import { showToast } from "./ui/toast";
import { engineZoom } from "./ui/zoom";
import { exportMap, importFile, useTransfer } from "./transfer/useTransfer";

const openMenuAt = (e: MouseEvent, record: Omit<ContextMenuRecord, "x" | "y">) => {
  e.preventDefault();
  contextMenu.open({ ...record, x: e.clientX, y: e.clientY });
};

// The page's root: the frame with its slots; the map list, ribbon and panels fill them as they come.
export function App() {
  // Only what changes with the map that is open; each surface reads the map's own changes (an edit,
  // an undo, the selection) itself, so those do not render the whole page.
  const openMap = useHostState((d) => d.openMap);
  const themeChoice = useHostState((d) => d.themeChoice);
  const settings = useSettings();
  const [engine, setEngine] = useState<MindMap | null>(null);
  const onEngine = useCallback((e: MindMap) => {
    setEngine(e);
    const stop = startEditor(e);
    return () => {
      stop();
      setEngine(null);
    };
  }, []);
  const zoom = useMemo(() => (engine ? engineZoom(engine) : null), [engine]);
  const title = openMap?.title ?? null;
  useFrameBehaviour();
  useUiTheme(themeInputsOf(settings, { themeChoice }));
  useWindowTitle(title);
  const keymap = keymapFromSettings(settings);
  const outline = useOutlineShown();
  const branchFocused = useSyncExternalStore(subscribeFocusMode, isFocusMode);
  const navMode = useNavMode();
  const contextMenuOpen = useContextMenu() !== null;
  const ribbonMenuOpen = useRibbonState().menu !== null;
  const transfer = useTransfer(engine);
  const palette = usePaletteState();
  const ai = useAiAssistant({ engine, openAiSettings: () => openSettingsPage("ai") });
  const start = useStartScreens({
    engine,
    openAiDialog: ai.openAiDialog,
    importFile: () => void importFile(),
    openAgentSettings: () => openSettingsPage("claude"),
  });
  const lists = useNavPane(keymap, {
    openTemplates,
    openSettings: () => openSettingsPage(),
    openAi: ai.openAiDialog,
    openPalette: palette.show,
    importFile: () => void importFile(),
    agentIndicator: <PlugIndicator onOpen={() => openSettingsPage("claude")} />,
    onMapMenu: (e, map, section) => openMenuAt(e, { kind: "map", map, section }),
    onFolderMenu: (e, folder) => openMenuAt(e, { kind: "folder", folder }),
    onNavMenu: (e) => openMenuAt(e, { kind: "nav" }),
  });
  // Surfaces not built yet stay out of the context, so their shortcuts are disabled.
  const { paused, ...stage } = useMemo(() => stageActions(engine), [engine]);
  const hasMap = () => host.snapshot.openMap !== null;
  const editor = { engine, notify: (m: string) => showToast(m) };
  const surfaces = {
    engine,
    keymap,
    host: editor,
    hooks: {
      openAiDialog: ai.openAiDialog,
      chat: ai.chatPanel,
      runNodeAi: ai.runNodeAi,
      aiBusy: ai.aiBusy,
      openNodeMenu: (x: number, y: number) => contextMenu.open({ kind: "node", x, y }),
      outline,
    },
  };
  const side = useSidePanel();
  const ribbon = useRibbon(
    {
      ...editor,
      hasMap,
      openPalette: palette.show,
      togglePalette: palette.toggle,
      openAiDialog: ai.openAiDialog,
      openTemplates,
      openShortcutList: shortcutList.open,
      ...panelActions(editor, hasMap, surfaces.hooks),
      ...stage,
      ...lists.actions,
      printMap: transfer.actions.printMap,
    },
    openMap !== null,
    keymap,
    {
      exportMap: (kind) => void exportMap(kind),
      importFile: () => void importFile(),
      openVersions: lists.openVersions,
      openTrash: lists.openTrash,
      openSaveTemplate,
      templates: ribbonTemplates,
      openSettings: openSettingsPage,
      nodeAi: ai.runNodeAi,
      chatShown: side.open && side.side === "chat",
      propertiesShown: side.open && side.side === "props",
      aiBusy: ai.aiBusy,
      navMode,
      list: listMenuSurfaces(lists.deleteMapWithUndo),
    },
  );
  const shortcuts = useAppShortcuts(ribbon.ctx, keymap, {
    paused,
    onEditKeys: () => openSettingsPage("keys"),
  });
  const panel = useSidePanelContent(surfaces);
  const settingsPage = useAppSettingsPage({ openTrash: lists.openTrash, showOnboarding });
  const { updateNotice } = useSyncExternalStore(session.subscribe, () => session.snapshot);
  // The mini toolbar steps aside for every menu and dialog drawn over the map.
  const dialogOpen = useOpenDialog() !== null;
  const paletteMaps = useHostState((d) => (palette.open ? d.mapList : null));
  return (
    <>
      <AppFrame
        nav={lists.nav}
        titleBar={
          <TitleBar title={title} tabs={ribbon.tabs} controls={ribbon.controls} beforeClose={beforeClose} />
        }
        ribbon={ribbon.strip}
        stage={
          <>
            <MapStage onEngine={onEngine} engine={engine} hasMap={openMap !== null} />
            <EditingOverlays {...surfaces} hidden={contextMenuOpen || ribbonMenuOpen || dialogOpen} />
            {start.welcome}
          </>
        }
        panel={panel}
        statusBar={
          <MapStatusBar
            map={
              zoom && {
                zoom,
                onLayoutClick: ribbon.status.onLayoutClick,
                filter: ribbon.status.filter,
                outline: { shown: outline, toggle: () => shortcuts.runAction("outline") },
                branchFocus: branchFocused ? { clear: () => focusBranch(editor) } : null,
              }
            }
            shortcutOf={(id) => keysOf(id, keymap) || undefined}
            updateNotice={updateNotice && <UpdateNoticeButton notice={updateNotice} />}
            onContextMenu={ribbon.status.onContextMenu}
          />
        }
      />
      {shortcuts.dialog}
      {start.dialog}
      {settingsPage}
      {palette.open && (
        <Palette
          maps={paletteMaps ?? []}
          commands={paletteCommands(
            {
              ...appPaletteTargets({ engine, notify: (m) => showToast(m), runAction: shortcuts.runAction }),
              openSettings: openSettingsPage,
              openVersions: lists.openVersions,
              openTrash: lists.openTrash,
              saveAsTemplate: openSaveTemplate,
              showOnboarding,
              importFile: () => void importFile(),
              exportMap: (kind) => void exportMap(kind),
            },
            keymap,
          )}
          onClose={palette.close}
          onOpenMap={(id) => void host.openMap(id)}
        />
      )}
      {ai.dialog}
      {lists.dialog}
      {ribbon.layers}
      <CloseUnkeptDialog
        close={closeWithoutKeeping}
        unkept={() => ({ titles: host.unkeptAtClose, openTitle: host.snapshot.openMap?.title ?? null })}
      />
      <ClosingDialog />
      <DialogMessages />
    </>
  );
}
