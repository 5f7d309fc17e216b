// The map list and its dialogs as the page's root uses them: the pane for the frame's nav slot, the
// dialog layer, and the shortcut actions that belong to them.
import { useEffect, useSyncExternalStore, type MouseEvent, type ReactNode } from "react";
import type { MapSummary } from "../../bridge";
import type { ActionContext } from "../actions/actions";
import type { Keymap } from "../actions/keys";
import { useMapDialogs } from "../history/useMapDialogs";
import { host, session } from "../startup";
import { settings } from "../settings/settings";
import { showToast } from "../ui/toast";
import { navControl, NavPane } from "./NavPane";
import { createFolder, deleteFolder, moveMapsToFolder, renameFolder, togglePinned } from "./navPrefs";
import { foldersOf, recentMapTarget, type Folder } from "./navRules";
import { navState } from "./navState";

/** What other surfaces supply; a missing one leaves its button disabled. */
export interface NavSurfaces {
  openTemplates?: () => void;
  openSettings?: () => void;
  importFile?: () => void;
  openAi?: () => void;
  openPalette?: () => void;
  agentIndicator?: ReactNode;
  onMapMenu?: (e: MouseEvent, map: MapSummary, section: string) => void;
  onFolderMenu?: (e: MouseEvent, folder: Folder) => void;
  onNavMenu?: (e: MouseEvent) => void;
}

/** The favourite and folder operations, for the context menus and the chat assistant. */
export const mapOrganising = {
  togglePinned: (id: string) => togglePinned(settings, id),
  createFolder: (name?: string, rename?: boolean) => createFolder(settings, name, rename),
  renameFolder: (id: string, name: string) => renameFolder(settings, id, name),
  deleteFolder: (folder: Folder) => deleteFolder(settings, folder, (t) => showToast(t)),
  moveMapsToFolder: (ids: string[], folderId: string | null) => moveMapsToFolder(settings, ids, folderId),
  setAllSectionsOpen: (open: boolean) =>
    navState.setAllSectionsOpen(open, foldersOf(settings.snapshot.prefs)),
};

type NavActions = Required<
  Pick<ActionContext, "toggleNavMode" | "saveNow" | "newMap" | "switchToRecentMap" | "closeCurrentMap">
>;

const actions: NavActions = {
  toggleNavMode: () => navControl.toggle?.(),
  saveNow: () => undefined,
  newMap: () => void host.createNewMap(),
  switchToRecentMap: () => {
    const s = host.snapshot;
    const id = recentMapTarget(s.recentIds, s.mapList, s.openMap?.id ?? null);
    if (id) void host.openMap(id);
  },
  closeCurrentMap: () => void host.closeCurrentMap(),
};

type AutomationWindow = Window & {
  __bmLists?: Pick<ReturnType<typeof useMapDialogs>, "openVersions" | "openTrash" | "deleteMapWithUndo">;
};

export function useNavPane(keymap: Keymap | null, surfaces: NavSurfaces = {}) {
  const dialogs = useMapDialogs();
  const automation = useSyncExternalStore(session.subscribe, () => session.snapshot.automation);
  const { openVersions, openTrash, deleteMapWithUndo } = dialogs;
  // Under automation the tests reach the dialogs whose menu entries other surfaces own.
  useEffect(() => {
    if (!automation) return;
    const w = window as AutomationWindow;
    w.__bmLists = { openVersions, openTrash, deleteMapWithUndo };
    return () => {
      delete w.__bmLists;
    };
  }, [automation, openVersions, openTrash, deleteMapWithUndo]);
  const nav = (
    <NavPane
      keymap={keymap}
      onNewMap={surfaces.openTemplates ?? actions.newMap}
      onOpenTrash={dialogs.openTrash}
      onOpenSettings={surfaces.openSettings}
      onImport={surfaces.importFile}
      onOpenAi={surfaces.openAi}
      onOpenPalette={surfaces.openPalette}
      agentIndicator={surfaces.agentIndicator}
      onMapMenu={surfaces.onMapMenu}
      onFolderMenu={surfaces.onFolderMenu}
      onNavMenu={surfaces.onNavMenu}
    />
  );
  return {
    nav,
    dialog: dialogs.dialog,
    actions: { ...actions, saveNow: dialogs.saveNow } satisfies NavActions,
    openVersions: dialogs.openVersions,
    openTrash: dialogs.openTrash,
    deleteMapWithUndo: dialogs.deleteMapWithUndo,
  };
}
