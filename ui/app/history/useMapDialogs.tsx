// The version history and trash dialogs with the everyday operations around them, for the page's
// root: at most one of the two is open, and the version history closes when another map opens.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { api, type MapSummary } from "../../bridge";
import { lazyDialog } from "../frame/lazyDialog";
import { host } from "../startup";
import { showToast } from "../ui/toast";
import {
  deleteMapWithUndo,
  restoreVersion,
  saveAndSnapshot,
  type HistoryDeps,
  type StoredDoc,
} from "./mapHistory";

const VersionsDialog = lazyDialog(() => import("./VersionsDialog"));
const TrashDialog = lazyDialog(() => import("./TrashDialog"));

type Open = { kind: "versions"; serial: number } | { kind: "trash" } | null;

const deps: HistoryDeps = { host, backend: api, toast: showToast };

export function useMapDialogs() {
  const doc = useSyncExternalStore(host.subscribe, () => host.snapshot);
  const [open, setOpen] = useState<Open>(null);

  // The version list belongs to the map it was opened for: another map opening (or this one
  // closing) ends it, while a rename of that map keeps it.
  useEffect(() => {
    if (open?.kind === "versions" && (open.serial !== doc.openSerial || !doc.openMap)) setOpen(null);
  }, [open, doc.openSerial, doc.openMap]);

  const openVersions = useCallback(() => {
    const s = host.snapshot;
    if (s.openMap) setOpen({ kind: "versions", serial: s.openSerial });
  }, []);
  const openTrash = useCallback(() => setOpen({ kind: "trash" }), []);
  const close = useCallback(() => setOpen(null), []);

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
  if (open?.kind === "versions" && doc.openMap && open.serial === doc.openSerial) {
    const serial = open.serial;
    dialog = (
      <VersionsDialog
        mapId={doc.openMap.id}
        onClose={close}
        onRestore={(d: StoredDoc) => restoreVersion(deps, d, serial)}
        message={showToast}
      />
    );
  } else if (open?.kind === "trash") {
    dialog = (
      <TrashDialog
        onClose={close}
        message={showToast}
        onRestored={(id: string) => {
          void host.refreshMapList().then(() => host.openMap(id));
        }}
      />
    );
  }
  return { dialog, ...operations };
}
