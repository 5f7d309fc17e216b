import { useCallback, useMemo, useState, useSyncExternalStore } from "react";
import { EditorCanvas } from "../editor/EditorCanvas";
import type { MindMap } from "../editor/engine";
import { AppFrame } from "./frame/AppFrame";
import { TitleBar } from "./frame/TitleBar";
import { useFrameBehaviour, useWindowTitle } from "./frame/useFrame";
import { useUiTheme } from "./frame/useUiTheme";
import { beforeClose, host, startEditor } from "./startup";
import { StatusBar } from "./ui/StatusBar";
import { engineZoom } from "./ui/zoom";

// The page's root: the frame with its slots; the map list, ribbon and panels fill them as they come.
export function App() {
  const doc = useSyncExternalStore(host.subscribe, () => host.snapshot);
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
  useUiTheme({ mapDark: false });
  useWindowTitle(title);
  return (
    <AppFrame
      nav={<div className="nav-head" data-drag-region="" />}
      titleBar={<TitleBar title={title} beforeClose={beforeClose} />}
      stage={<EditorCanvas onEngine={onEngine} />}
      statusBar={
        <StatusBar map={doc.openMap && zoom ? { nodeCount: doc.nodeCount, layoutLabel: null, zoom } : null} />
      }
    />
  );
}
