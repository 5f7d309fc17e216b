// The map list's operations as its right-click menus (row, folder heading, pane) reach them: the
// favourites and folders through the settings queue, the maps through the document host.
import type { MapSummary } from "../../bridge";
import type { ListMenuSurfaces } from "../ribbon/surfaces";
import { settings } from "../settings/settings";
import { host } from "../startup";
import { showToast } from "../ui/toast";
import {
  createFolder,
  deleteFolder,
  deleteFolderFailed,
  fromList,
  MOVE_FAILED,
  moveMapsToFolder,
  togglePinned,
} from "./navPrefs";
import { foldersOf, mapFoldersOf, newFolderId, pinnedOf, type Folder } from "./navRules";
import { navState } from "./navState";

const isFolder = (v: unknown): v is Folder =>
  !!v && typeof v === "object" && typeof (v as Folder).id === "string";

export function listMenuSurfaces(deleteMapWithUndo: (map: MapSummary) => unknown): ListMenuSurfaces {
  const prefs = () => settings.snapshot.prefs;
  return {
    folders: () => foldersOf(prefs()),
    folderOf: (id) => mapFoldersOf(prefs())[id] ?? null,
    isPinned: (id) => pinnedOf(settings.snapshot).includes(id),
    openMap: (map) => void host.openMap(map.id),
    startRename: (map, section) => navState.startRenamingMap(map.id, section),
    duplicateMap: (map) => void host.duplicateMap(map),
    togglePinned: (map) => fromList(togglePinned(settings, map.id)),
    copyMapLink: (map) => void host.copyMapLink(map),
    revealMapFile: (map) => void host.revealMapFile(map),
    moveMapsToFolder: (maps, folderId) =>
      fromList(
        moveMapsToFolder(
          settings,
          maps.map((m) => m.id),
          folderId,
        ),
        MOVE_FAILED,
      ),
    createFolder: () => {
      // The id is known at once, so a map can be filed into the folder in the same menu choice;
      // both changes run in the settings queue in this order.
      const id = newFolderId();
      fromList(createFolder(settings, undefined, true, id));
      return id;
    },
    deleteMap: (map) => void deleteMapWithUndo(map),
    newMapInFolder: (folder) => {
      if (!isFolder(folder)) return;
      void host.createNewMap().then((id) => {
        if (id) fromList(moveMapsToFolder(settings, [id], folder.id), MOVE_FAILED);
      });
    },
    startFolderRename: (folder) => isFolder(folder) && navState.startRenamingFolder(folder.id),
    deleteFolder: (folder) =>
      isFolder(folder) &&
      fromList(
        deleteFolder(settings, folder, (t) => showToast(t)),
        deleteFolderFailed(folder),
      ),
    setAllSectionsOpen: (open) => navState.setAllSectionsOpen(open, foldersOf(prefs())),
  };
}
