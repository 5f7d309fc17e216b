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
import { useHostState } from "./useHostState";

const openMapId = () => host.snapshot.openMap?.id ?? null;

export function MapStage(props: {
  onEngine: (engine: MindMap) => () => void;
  engine: MindMap | null;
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
          <OutlineOfMap engine={engine} />
        </Suspense>
      )}
    </>
  );
}

/** The outline follows every change of the map; the stage around it does not. */
function OutlineOfMap({ engine }: { engine: MindMap }) {
  const revision = useHostState((d) => d.revision);
  return (
    <LazyOutlineView
      engine={engine}
      revision={revision}
      mapId={openMapId}
      onClose={() => setOutlineShown(false)}
    />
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
