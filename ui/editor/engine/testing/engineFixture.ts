// Builds an engine on a sized container in jsdom with the fake measurer, and waits for renders and
// for the engine to settle. What it builds is destroyed and removed when the test ends, however it
// ends.
import { MindMap } from "../facade/MindMap";
import type { MindMapOptions } from "../facade/options";
import { FakeMeasurer } from "../utils/measurer";
import type { NodeRecord } from "../utils/types";
import { atTestEnd } from "./testEnd";

export function makeContainer(width = 1000, height = 800): HTMLElement {
  const el = document.createElement("div");
  el.getBoundingClientRect = () =>
    ({ left: 0, top: 0, width, height, right: width, bottom: height, x: 0, y: 0 }) as DOMRect;
  document.body.appendChild(el);
  atTestEnd(() => el.remove());
  return el;
}

export function createEngine(
  data: NodeRecord | null,
  opt: Partial<MindMapOptions> = {},
): { mindMap: MindMap; measurer: FakeMeasurer } {
  const measurer = new FakeMeasurer();
  const mindMap = new MindMap({ el: makeContainer(), data, measurer, ...opt });
  watch(mindMap);
  atTestEnd(() => {
    if (!destroyed.has(mindMap)) mindMap.destroy();
  });
  return { mindMap, measurer };
}

const watched = new WeakSet<MindMap>();
const destroyed = new WeakSet<MindMap>();
function watch(mindMap: MindMap): void {
  if (watched.has(mindMap)) return;
  watched.add(mindMap);
  mindMap.on("beforeDestroy", () => destroyed.add(mindMap));
}

export function renderEnd(mindMap: MindMap): Promise<void> {
  watch(mindMap);
  return new Promise((resolve) =>
    mindMap.on("node_tree_render_end", function once() {
      mindMap.off("node_tree_render_end", once);
      resolve();
    }),
  );
}

/**
 * Waits until every render, selection event, undo snapshot and other engine timer has run. Throws
 * once the map was destroyed, so that the body of a test that timed out stops at its next wait
 * instead of pressing keys into the next test's map.
 */
export async function settle(mindMap: MindMap): Promise<void> {
  watch(mindMap);
  await mindMap.whenSettled();
  if (destroyed.has(mindMap)) throw new Error("the map was destroyed: its test has ended");
}

/** A tree of `text` nodes; children given as nested arrays of texts. */
export type Shape = string | [string, Shape[]];

export function tree(shape: Shape): NodeRecord {
  if (typeof shape === "string") return { data: { text: shape, uid: shape }, children: [] };
  return { data: { text: shape[0], uid: shape[0] }, children: shape[1].map(tree) };
}
