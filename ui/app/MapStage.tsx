// The stage: the map drawn by the engine, and the outline view over it while the outline is shown.
// The engine stays mounted under the outline, so switching back costs nothing.
import { Suspense, useEffect } from "react";
import { restEngineKeysWhile } from "../editor/createMindMapEngine";
import { EditorCanvas } from "../editor/EditorCanvas";
import type { MindMap } from "../editor/engine";
import {
  isOutlineShown,
  LazyOutlineView,
  setOutlineShown,
  toggleOutline,
  useOutlineShown,
} from "../editor/outline/outlineToggle";
import { isPresenting, startPresentation } from "../editor/presentation";
import { host } from "./startup";

const openMapId = () => host.snapshot.openMap?.id ?? null;

export function MapStage(props: {
  onEngine: (engine: MindMap) => () => void;
  engine: MindMap | null;
  /** Grows with every change of the open map's data or selection. */
  revision: number;
  hasMap: boolean;
}) {
  const outline = useOutlineShown();
  const { engine } = props;
  // The map under the outline keeps its selection, but its keys rest until it shows again.
  useEffect(() => {
    if (engine) restEngineKeysWhile(engine, isOutlineShown);
  }, [engine]);
  return (
    <>
      <EditorCanvas onEngine={props.onEngine} />
      {outline && engine && props.hasMap && (
        <Suspense fallback={null}>
          <LazyOutlineView
            engine={engine}
            revision={props.revision}
            mapId={openMapId}
            onClose={() => setOutlineShown(false)}
          />
        </Suspense>
      )}
    </>
  );
}

/** The stage's members of the action context: presenting the map and switching the outline. */
export function stageActions(engine: MindMap | null) {
  return {
    startPresentation: () => {
      // The presentation shows the drawn map, so the outline steps aside.
      setOutlineShown(false);
      startPresentation(engine);
    },
    toggleOutlineView: () => toggleOutline(),
    /** While presenting, the application's shortcuts rest and only the presentation's keys act. */
    paused: () => isPresenting(engine),
  };
}
