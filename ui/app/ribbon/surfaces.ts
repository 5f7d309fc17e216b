// What the ribbon and the context menus drive beyond the action table: the screens other parts of
// the application provide. A missing member leaves its button or menu item disabled.
import type { MapSummary } from "../../bridge";
import type { ActionContext } from "../actions/actions";
import type { Keymap } from "../actions/keys";

export type ExportFormat = "png" | "pdf" | "docx" | "html" | "svg" | "md" | "xmind" | "json";
export type NodeAiKind = "expand" | "examples" | "questions" | "shorten";

export interface EditingSurfaces {
  ctx: ActionContext;
  keymap: Keymap | null | undefined;
  exportMap?(format: ExportFormat): void;
  importFile?(): void;
  openVersions?(): void;
  openTrash?(): void;
  openSaveTemplate?(): void;
  /** The settings page, at a section ("ai", "claude", "keys") or its start. */
  openSettings?(section?: string): void;
  openDocumentsFolder?(): void;
  nodeAi?(kind: NodeAiKind): void;
  /** The built-in templates that carry an outline, and making a map from one. */
  templates?: { all: number; withOutline: TemplateChoice[]; newMapFrom(id: string): void };
  /** A node AI action is running. */
  aiBusy?: boolean;
  /** The side panel shows the chat. */
  chatShown?: boolean;
  /** The properties panel shows. */
  propertiesShown?: boolean;
  navMode?: "full" | "compact";
  /** The map list's own operations, for its context menus. */
  list?: ListMenuSurfaces;
}

/** The map list's operations, filled by the navigation pane. */
export interface ListMenuSurfaces {
  folders(): Array<{ id: string; name: string }>;
  folderOf(mapId: string): string | null;
  isPinned(mapId: string): boolean;
  openMap(map: MapSummary): void;
  /** Starts renaming the map's row in `section`, or its first row. */
  startRename(map: MapSummary, section: string | null): void;
  duplicateMap(map: MapSummary): void;
  togglePinned(map: MapSummary): void;
  copyMapLink(map: MapSummary): void;
  revealMapFile(map: MapSummary): void;
  moveMapsToFolder(maps: MapSummary[], folderId: string | null): void;
  /** Makes a folder and starts its rename; answers its id. */
  createFolder(): string;
  deleteMap(map: MapSummary): void;
  newMapInFolder(folder: unknown): void;
  startFolderRename(folder: unknown): void;
  deleteFolder(folder: unknown): void;
  setAllSectionsOpen(open: boolean): void;
}

/** A built-in template offered in the insert tab's menu. */
export interface TemplateChoice {
  id: string;
  name: string;
  description: string;
}
