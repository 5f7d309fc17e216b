import { useCallback, useMemo, useState, useSyncExternalStore } from "react";
import { EditorCanvas } from "../editor/EditorCanvas";
import type { MindMap } from "../editor/engine";
import { keymapFromSettings } from "./actions/keys";
import { useAppShortcuts } from "./actions/useAppShortcuts";
import { AppFrame } from "./frame/AppFrame";
import { TitleBar } from "./frame/TitleBar";
import { useFrameBehaviour, useWindowTitle } from "./frame/useFrame";
import { useUiTheme } from "./frame/useUiTheme";
import { layoutLabelOf, selectionOfHost, themeInputsOf } from "./openMapView";
import { useSettings } from "./settings/useSettings";
import { newMap, openTemplates, useStartScreens } from "./start/useStartScreens";
import { beforeClose, host, startEditor } from "./startup";
import { StatusBar } from "./ui/StatusBar";
import { showToast } from "./ui/toast";
import { engineZoom } from "./ui/zoom";

// The page's root: the frame with its slots; the map list, ribbon and panels fill them as they come.
export function App() {
  const doc = useSyncExternalStore(host.subscribe, () => host.snapshot);
  const settings = useSettings();
  const [engine, setEngine] = useState<MindMap | null>(null);
  const onEngine = useCallback((e: MindMap) => {
    setEngine(e);
    const stop = startEditor(e);
    return () => {
      stop();
      setEngine(null);
    };
  }, []);
  const zoom = useMemo(() => (engine ? engineZoom(engine) : null), [engine]);
  const title = doc.openMap?.title ?? null;
  useFrameBehaviour();
  useUiTheme(themeInputsOf(settings, doc));
  useWindowTitle(title);
  const start = useStartScreens({ engine });
  // Surfaces not built yet stay out of the context, so their shortcuts are disabled.
  const shortcuts = useAppShortcuts(
    {
      engine,
      notify: (m) => showToast(m),
      hasMap: () => host.snapshot.openMap !== null,
      newMap,
      openTemplates,
    },
    keymapFromSettings(settings),
  );
  return (
    <>
      <AppFrame
        nav={<div className="nav-head" data-drag-region="" />}
        titleBar={<TitleBar title={title} beforeClose={beforeClose} />}
        stage={
          <>
            <EditorCanvas onEngine={onEngine} />
            {start.welcome}
          </>
        }
        statusBar={
          <StatusBar
            map={
              doc.openMap && zoom
                ? { nodeCount: doc.nodeCount, layoutLabel: layoutLabelOf(doc.layout), zoom }
                : null
            }
            selection={selectionOfHost(doc)}
          />
        }
      />
      {shortcuts.dialog}
      {start.dialog}
    </>
  );
}
