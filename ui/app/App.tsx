import { Suspense, useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { EditorCanvas } from "../editor/EditorCanvas";
import type { MindMap } from "../editor/engine";
import {
  LazyOutlineView,
  setOutlineShown,
  toggleOutline,
  useOutlineShown,
} from "../editor/outline/outlineToggle";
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
  const outlineShown = useOutlineShown();
  const revision = useEngineRevision(engine);
  const zoom = useMemo(() => (engine ? engineZoom(engine) : null), [engine]);
  const title = doc.openMap?.title ?? null;
  useFrameBehaviour();
  useUiTheme({ mapDark: false });
  useWindowTitle(title);
  return (
    <AppFrame
      nav={<div className="nav-head" data-drag-region="" />}
      titleBar={<TitleBar title={title} beforeClose={beforeClose} />}
      stage={
        <div className="bm-stage-wrap">
          <EditorCanvas onEngine={onEngine} />
          {outlineShown && engine && doc.openMap && (
            <Suspense fallback={null}>
              <LazyOutlineView
                engine={engine}
                revision={revision}
                mapId={openMapId}
                onClose={() => setOutlineShown(false)}
              />
            </Suspense>
          )}
        </div>
      }
      statusBar={
        <StatusBar
          map={
            doc.openMap && zoom
              ? {
                  nodeCount: doc.nodeCount,
                  layoutLabel: null,
                  zoom,
                  outline: { shown: outlineShown, toggle: toggleOutline },
                }
              : null
          }
        />
      }
    />
  );
}

const openMapId = () => host.snapshot.openMap?.id ?? null;

/** Grows on every change of the map's data and of the selection. */
function useEngineRevision(engine: MindMap | null): number {
  const [revision, setRevision] = useState(0);
  useEffect(() => {
    if (!engine) return;
    const bump = () => setRevision((n) => n + 1);
    engine.on("data_change", bump);
    engine.on("node_active", bump);
    return () => {
      engine.off("data_change", bump);
      engine.off("node_active", bump);
    };
  }, [engine]);
  return revision;
}
