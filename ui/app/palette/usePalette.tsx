// The palette's place in the application: whether it is open, and the targets its rows drive in the
// running application (the open map through the document host, the rest through the action table).
import { useCallback, useState } from "react";
import { toggleSticker } from "../../editor/commandHelpers";
import type { MindMap } from "../../editor/engine";
import { host } from "../startup";
import type { PaletteTargets } from "./paletteCommands";

export function usePaletteState() {
  const [open, setOpen] = useState(false);
  return {
    open,
    show: useCallback(() => setOpen(true), []),
    toggle: useCallback(() => setOpen((o) => !o), []),
    close: useCallback(() => setOpen(false), []),
  };
}

export function appPaletteTargets(opts: {
  engine: MindMap | null;
  notify: (message: string) => void;
  runAction: (id: string) => void;
}): PaletteTargets {
  const { engine, notify, runAction } = opts;
  return {
    runAction,
    hasMap: () => host.snapshot.openMap !== null && engine !== null,
    collapseAll: () => engine?.execCommand("UNEXPAND_ALL"),
    startPresentation: () => {
      runAction("present");
      notify("발표 모드 · ← → 로 이동, Esc 로 종료");
    },
    applyLayout: (layout) => host.applyLayoutChoice(layout),
    applyTheme: (id) => host.changeMapTheme({ ...host.snapshot.themeChoice, id }),
    toggleSticker: (key) => toggleSticker({ engine, notify }, key),
  };
}
