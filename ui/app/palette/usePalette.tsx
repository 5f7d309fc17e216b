// The palette's place in the application: whether it is open, and the targets its rows drive in the
// running application (the open map through the document host, the rest through the action table).
import { toggleSticker } from "../../editor/commandHelpers";
import type { MindMap } from "../../editor/engine";
import { host } from "../startup";
import { dialogs, useDialogOpen } from "../ui/dialogs";
import type { PaletteTargets } from "./paletteCommands";

const paletteControls = {
  show: () => dialogs.open("palette"),
  toggle: () => dialogs.toggle("palette"),
  close: () => dialogs.close("palette"),
};

export function usePaletteState() {
  return { open: useDialogOpen("palette"), ...paletteControls };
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
