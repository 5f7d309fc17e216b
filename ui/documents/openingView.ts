// The first view of a map put into the engine: the whole map when it fits at a size that can be
// read, else actual size centred on the root. A large map fitted whole would open as a hairline far
// below the zoom slider's minimum, and with every node in view nothing could be left undrawn.
import type { MindMap } from "../editor/engine";

export function showOpenedMap(engine: MindMap): void {
  const view = engine.view;
  view.fit();
  const root = engine.renderer.root;
  if (!root || view.scale >= engine.opt.minZoomRatio / 100) return;
  engine.renderer.moveNodeToCenter(root, true);
}
