// The editing surfaces as the application composes them, over the browser preview backend: the
// document host opens the map stored in local storage, and the mini toolbar and side panel act on it.
// The AI and node-menu hooks are stand-ins that record what they were asked.
import { useCallback, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../ui/styles/base.css";
import { keymapFromSettings } from "../../../ui/app/actions/keys";
import { useAppShortcuts } from "../../../ui/app/actions/useAppShortcuts";
import { AppFrame } from "../../../ui/app/frame/AppFrame";
import { EditingOverlays, panelActions, useSidePanelContent } from "../../../ui/app/panel/editingSurfaces";
import { useSettings } from "../../../ui/app/settings/useSettings";
import { host, startEditor } from "../../../ui/app/startup";
import { showToast } from "../../../ui/app/ui/toast";
import { EditorCanvas } from "../../../ui/editor/EditorCanvas";
import type { MindMap } from "../../../ui/editor/engine";

const w = window as unknown as { mindMap?: MindMap; asked: string[] };
w.asked = [];

function Page() {
  const settings = useSettings();
  const [engine, setEngine] = useState<MindMap | null>(null);
  const onEngine = useCallback((e: MindMap) => {
    setEngine(e);
    w.mindMap = e;
    const stop = startEditor(e);
    document.body.dataset.ready = "1";
    return () => {
      stop();
      setEngine(null);
    };
  }, []);
  const keymap = keymapFromSettings(settings);
  const hasMap = () => host.snapshot.openMap !== null;
  const editor = { engine, notify: (m: string) => showToast(m) };
  const hooks = {
    runNodeAi: (choice: string) => w.asked.push(`ai:${choice}`),
    openNodeMenu: (x: number, y: number) => w.asked.push(`menu:${Math.round(x)},${Math.round(y)}`),
  };
  const surfaces = { engine, keymap, host: editor, hooks };
  const shortcuts = useAppShortcuts({ ...editor, hasMap, ...panelActions(editor, hasMap, hooks) }, keymap);
  const panel = useSidePanelContent(surfaces);
  return (
    <AppFrame
      titleBar={<div className="tab-row" />}
      stage={
        <>
          <EditorCanvas onEngine={onEngine} />
          <EditingOverlays {...surfaces} hidden={!!shortcuts.dialog} />
        </>
      }
      panel={panel}
      statusBar={<div className="status-bar" />}
    />
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
