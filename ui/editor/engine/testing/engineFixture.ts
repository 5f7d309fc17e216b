// Builds an engine on a sized container in jsdom with the fake measurer, and waits for renders and
// for the engine to settle.
import { MindMap } from "../facade/MindMap";
import type { MindMapOptions } from "../facade/options";
import { FakeMeasurer } from "../utils/measurer";
import type { NodeRecord } from "../utils/types";

export function makeContainer(width = 1000, height = 800): HTMLElement {
  const el = document.createElement("div");
  el.getBoundingClientRect = () =>
    ({ left: 0, top: 0, width, height, right: width, bottom: height, x: 0, y: 0 }) as DOMRect;
  document.body.appendChild(el);
  return el;
}

export function createEngine(
  data: NodeRecord | null,
  opt: Partial<MindMapOptions> = {},
): { mindMap: MindMap; measurer: FakeMeasurer } {
  const measurer = new FakeMeasurer();
  const mindMap = new MindMap({ el: makeContainer(), data, measurer, ...opt });
  return { mindMap, measurer };
}

export function renderEnd(mindMap: MindMap): Promise<void> {
  return new Promise((resolve) =>
    mindMap.on("node_tree_render_end", function once() {
      mindMap.off("node_tree_render_end", once);
      resolve();
    }),
  );
}

/** Waits until every render, selection event, undo snapshot and other engine timer has run. */
export function settle(mindMap: MindMap): Promise<void> {
  return mindMap.whenSettled();
}

/** A tree of `text` nodes; children given as nested arrays of texts. */
export type Shape = string | [string, Shape[]];

export function tree(shape: Shape): NodeRecord {
  if (typeof shape === "string") return { data: { text: shape, uid: shape }, children: [] };
  return { data: { text: shape[0], uid: shape[0] }, children: shape[1].map(tree) };
}
