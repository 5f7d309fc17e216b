// The page's import, export and printing: one transfer over the document host, the bridge and the
// shell's dialogs, and the members of the action context.
// The ribbon, menus and palette call `exportMap`, `importFile` and `printMap` from here.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { api, dialog, isDesktop } from "../../bridge";
import type { MindMap } from "../../editor/engine";
import {
  createTransfer,
  downloadFile,
  pickFileInBrowser,
  type Transfer,
} from "../../documents/transfer/transfer";
import type { ExportKind } from "../../documents/transfer/kinds";
import { host, session } from "../startup";
import { contextMenu } from "../contextMenu/contextMenuState";
import { ribbon } from "../ribbon/ribbonState";
import { showProgress, showToast } from "../ui/toast";

type AutomationWindow = Window & { __bmTransfer?: Transfer; __bmPrinted?: string[] };

/** One transfer for the page, built on first use. */
let shared: Transfer | null = null;
let currentEngine: MindMap | null = null;
function transfer(): Transfer {
  shared ??= createTransfer({
    engine: () => currentEngine,
    openMap: () => {
      const s = host.snapshot;
      return s.openMap ? { title: s.openMap.title, themeChoice: s.themeChoice } : null;
    },
    createNewMap: (title, markdown, failurePrefix) =>
      host.createNewMap(title, markdown, null, null, failurePrefix),
    createMapFrom: (title, fill) => host.createMapFrom(title, fill),
    backend: api,
    dialog: isDesktop ? dialog() : undefined,
    automation: () => session.snapshot.automation,
    toast: (text, kind) => showToast(text, kind),
    progress: (text, cancel) => showProgress(text, cancel && { label: "취소", run: cancel }),
    download: downloadFile,
    pickFile: pickFileInBrowser,
    closeMenus: () => {
      ribbon.closeMenu();
      contextMenu.close();
    },
    // A native print dialog would stop the test driver: automation records the printed frame instead.
    print: (frame) => {
      const w = window as AutomationWindow;
      if (session.snapshot.automation) (w.__bmPrinted ??= []).push(frame.document.documentElement.outerHTML);
      else frame.print();
    },
  });
  return shared;
}

/** The typed entry points for the ribbon, the menus and the command palette. */
export const exportMap = (kind: ExportKind) => transfer().exportMap(kind);
export const importFile = () => transfer().importFile();
export const printMap = () => transfer().printMap();

/** The transfer's part of the action context, and the export menu while it is open. */
/** The transfer's part of the action context; the export menu itself is the ribbon's. */
export function useTransfer(engine: MindMap | null) {
  const { automation } = useSyncExternalStore(session.subscribe, () => session.snapshot);
  currentEngine = engine;
  useEffect(() => {
    const w = window as AutomationWindow;
    if (automation) w.__bmTransfer = transfer();
    return () => {
      delete w.__bmTransfer;
    };
  }, [automation]);
  const actions = useMemo(() => ({ printMap: () => void printMap() }), []);
  return { actions };
}
