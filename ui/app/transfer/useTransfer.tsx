// The page's import, export and printing: one transfer over the document host, the bridge and the
// shell's dialogs, the export menu that Ctrl+Shift+E opens, and the members of the action context.
// The ribbon, menus and palette call `exportMap`, `importFile` and `printMap` from here.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { api, dialog, isDesktop } from "../../bridge";
import type { MindMap } from "../../editor/engine";
import {
  createTransfer,
  downloadFile,
  pickFileInBrowser,
  type Transfer,
} from "../../documents/transfer/transfer";
import type { ExportKind } from "../../documents/transfer/kinds";
import { keysOf, type Keymap } from "../actions/keys";
import { host, session } from "../startup";
import { FlyoutItem, MenuSeparator, PopupMenu } from "../ui/Menu";
import { showToast } from "../ui/toast";

/** The export menu's entries: the four main kinds, then the other formats. */
export const EXPORT_MENU: ReadonlyArray<readonly [ExportKind, string] | null> = [
  ["png", "PNG 이미지로 내보내기"],
  ["pdf", "PDF로 내보내기"],
  ["docx", "Word 문서(.docx)로 내보내기"],
  ["html", "HTML 한 파일로 내보내기 (공유용)"],
  null,
  ["svg", "SVG 벡터 이미지"],
  ["md", "마크다운 (.md)"],
  ["xmind", "XMind (.xmind)"],
  ["json", "브렐로마시 파일 (.bmap)"],
];

type AutomationWindow = Window & { __bmTransfer?: Transfer; __bmPrinted?: string[] };

let closeExportMenu: () => void = () => {};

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
    createNewMap: (title, markdown) => host.createNewMap(title, markdown),
    createMapFrom: (title, fill) => host.createMapFrom(title, fill),
    backend: api,
    dialog: isDesktop ? dialog() : undefined,
    automation: () => session.snapshot.automation,
    toast: (text, kind) => showToast(text, kind),
    download: downloadFile,
    pickFile: pickFileInBrowser,
    closeMenus: () => closeExportMenu(),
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

export function ExportMenu({ keymap, onClose }: { keymap: Keymap | null; onClose: () => void }) {
  // Placed at the stage's top left corner, where the ribbon's export group will open it.
  const stage = document.querySelector(".stage")?.getBoundingClientRect();
  return (
    <PopupMenu x={(stage?.left ?? 0) + 12} y={(stage?.top ?? 0) + 8} onClose={onClose}>
      {EXPORT_MENU.map((entry, i) =>
        entry ? (
          <FlyoutItem key={entry[0]} label={entry[1]} onSelect={() => void exportMap(entry[0])} />
        ) : (
          <MenuSeparator key={`sep${i}`} />
        ),
      )}
      <MenuSeparator />
      <FlyoutItem label="인쇄" keys={keysOf("print", keymap)} onSelect={() => void printMap()} />
    </PopupMenu>
  );
}

/** The transfer's part of the action context, and the export menu while it is open. */
export function useTransfer(engine: MindMap | null, keymap: Keymap | null) {
  const [menuOpen, setMenuOpen] = useState(false);
  const { automation } = useSyncExternalStore(session.subscribe, () => session.snapshot);
  currentEngine = engine;
  useEffect(() => {
    closeExportMenu = () => setMenuOpen(false);
    return () => {
      closeExportMenu = () => {};
    };
  }, []);
  useEffect(() => {
    const w = window as AutomationWindow;
    if (automation) w.__bmTransfer = transfer();
    return () => {
      delete w.__bmTransfer;
    };
  }, [automation]);
  const actions = useMemo(
    () => ({
      openExportMenu: () => setMenuOpen((open) => !open),
      printMap: () => void printMap(),
    }),
    [],
  );
  const menu = menuOpen ? <ExportMenu keymap={keymap} onClose={() => setMenuOpen(false)} /> : null;
  return { actions, menu };
}
