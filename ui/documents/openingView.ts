// The first view of a map put into the engine: the whole map when it fits at a size that can be
// read, else actual size centred on the root. A large map fitted whole would open as a hairline far
// below the zoom slider's minimum, and with every node in view nothing could be left undrawn.
import type { MindMap, MindMapNode } from "../editor/engine";

/** The laid-out nodes' box in map coordinates (summaries and lines left out). */
function nodesBox(root: MindMapNode) {
  const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  const stack = [root];
  for (let node = stack.pop(); node; node = stack.pop()) {
    box.left = Math.min(box.left, node.left);
    box.top = Math.min(box.top, node.top);
    box.right = Math.max(box.right, node.left + node.width);
    box.bottom = Math.max(box.bottom, node.top + node.height);
    if (node.getData("expand") !== false) stack.push(...node.children);
  }
  return box;
}

export function showOpenedMap(engine: MindMap): void {
  const view = engine.view;
  const root = engine.renderer.root;
  const min = engine.opt.minZoomRatio / 100;
  if (root) {
    // A map whose nodes alone cannot fit at a readable size is known from the layout: fitting it
    // first would read the drawing's box from the page, which lays the whole page out at once.
    const b = nodesBox(root);
    const pad = engine.opt.fitPadding;
    const fits = Math.min(
      (engine.width - pad * 2) / (b.right - b.left),
      (engine.height - pad * 2) / (b.bottom - b.top),
    );
    if (fits < min) return engine.renderer.moveNodeToCenter(root, true);
  }
  view.fit();
  if (!root || view.scale >= min) return;
  engine.renderer.moveNodeToCenter(root, true);
}
