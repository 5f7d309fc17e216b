// The version history and trash dialogs with the everyday operations around them, for the page's
// root: at most one of the two is open, and the version history closes when another map opens.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { api, type MapSummary } from "../../bridge";
import { lazyDialog } from "../frame/lazyDialog";
import { host } from "../startup";
import { useHostState } from "../useHostState";
import { dialogs, useOpenDialog } from "../ui/dialogs";
import { showToast } from "../ui/toast";
import {
  deleteMapWithUndo,
  restoreFromTrash,
  restoreVersion,
  saveAndSnapshot,
  type HistoryDeps,
  type StoredDoc,
} from "./mapHistory";

const VersionsDialog = lazyDialog(() => import("./VersionsDialog"));
const TrashDialog = lazyDialog(() => import("./TrashDialog"));

const deps: HistoryDeps = { host, backend: api, toast: showToast };

export function useMapDialogs() {
  const openMap = useHostState((s) => s.openMap);
  const openSerial = useHostState((s) => s.openSerial);
  const open = useOpenDialog();
  // The opening of the map the version list was opened for; set before the dialog opens.
  const versionsOf = useRef<number | null>(null);
  const versionsShown = open === "versions" && openMap !== null && versionsOf.current === openSerial;

  // The version list belongs to the map it was opened for: another map opening (or this one
  // closing) ends it, while a rename of that map keeps it.
  useEffect(() => {
    if (open === "versions" && !versionsShown) dialogs.close("versions");
  }, [open, versionsShown]);

  const openVersions = useCallback(() => {
    const s = host.snapshot;
    if (!s.openMap) return;
    versionsOf.current = s.openSerial;
    dialogs.open("versions");
  }, []);
  const openTrash = useCallback(() => dialogs.open("trash"), []);

  const operations = useMemo(
    () => ({
      openVersions,
      openTrash,
      saveNow: () => void saveAndSnapshot(deps),
      deleteMapWithUndo: (map: Pick<MapSummary, "id" | "title">) => deleteMapWithUndo(deps, map),
    }),
    [openVersions, openTrash],
  );

  let dialog = null;
  if (versionsShown) {
    const serial = openSerial;
    dialog = (
      <VersionsDialog
        mapId={openMap!.id}
        onClose={() => dialogs.close("versions")}
        onRestore={(d: StoredDoc) => void restoreVersion(deps, d, serial)}
        keepNow={() => host.keepVersionNow(openMap!.id)}
        message={showToast}
      />
    );
  } else if (open === "trash") {
    dialog = (
      <TrashDialog
        onClose={() => dialogs.close("trash")}
        message={showToast}
        onRestore={(key: string) => restoreFromTrash(deps, key)}
      />
    );
  }
  return { dialog, ...operations };
}
