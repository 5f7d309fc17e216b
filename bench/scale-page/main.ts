// The page of the side-by-side benchmark: one engine per page load (ours or mind-elixir, chosen by
// the query), the same generated map for both, and the timings the benchmark reads.
import "../../ui/fonts/fonts.css";
import "mind-elixir/style.css";
import MindElixir from "mind-elixir";
import { MindMap } from "../../ui/editor/engine";
import type { NodeRecord } from "../../ui/editor/engine";
import { renderEnd as renderEndOf } from "../../ui/editor/engine/testing/engineFixture";
import { loadPageFonts, pageEngineOptions } from "../../ui/editor/engine/testing/pageEngine";
import { generateMap } from "./generatedMap.mjs";

interface Plain {
  id: string;
  text: string;
  children: Plain[];
}
const generate = (kind: string, count: number): Plain => generateMap(kind, count) as Plain;

const toOurs = (p: Plain): NodeRecord => ({
  data: { text: p.text, uid: p.id },
  children: p.children.map(toOurs),
});
type ElixirNode = { id: string; topic: string; children: ElixirNode[] };
const toElixir = (p: Plain): ElixirNode => ({ id: p.id, topic: p.text, children: p.children.map(toElixir) });

/** Loads the font subsets the map's texts need, so that no engine waits for a font while timed. */
async function loadFonts(root: Plain): Promise<void> {
  const chars = new Set<string>();
  const visit = (p: Plain) => {
    for (const c of p.text) chars.add(c);
    p.children.forEach(visit);
  };
  visit(root);
  await loadPageFonts([...chars].join(""));
}

const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));
const heap = () => (performance as unknown as { memory: { usedJSHeapSize: number } }).memory.usedJSHeapSize;
const el = document.getElementById("map")!;
const params = new URLSearchParams(location.search);
const engine = params.get("engine") ?? "ours";
const layout = params.get("layout") ?? "logicalStructure";

/** Resolves once the engine has no pending work (mind-elixir has none after its calls). */
let settle: () => Promise<void> = async () => {};

/** One engine's three steps: draw a map, and change one node's text; both resolve once done. */
interface Driver {
  draw(root: Plain): Promise<void>;
  edit(id: string, text: string): Promise<void>;
  /** The window benchmark's round (ours only): an edit, its undo and a child inserted, each painted. */
  round?(id: string, text: string): Promise<Record<string, { render: number; painted: number }>>;
  /** Frame times while the view pans or zooms a step every frame (ours only). */
  frameTimes?(kind: string, count: number): Promise<number[]>;
}

function ours(): Driver {
  const mindMap = new MindMap({
    el,
    data: null,
    layout,
    openPerformance: params.get("perf") === "1",
    ...pageEngineOptions,
  });
  const renderEnd = () => renderEndOf(mindMap);
  Object.assign(window, { mindMap });
  settle = () => mindMap.whenSettled();
  return {
    async draw(root) {
      const done = renderEnd();
      mindMap.setData(toOurs(root));
      await done;
    },
    async edit(id, text) {
      const done = renderEnd();
      mindMap.execCommand("SET_NODE_TEXT", mindMap.renderer.findNodeByUid(id)!, text);
      await done;
    },
    async round(id, text) {
      const timed = async (run: () => void) => {
        await mindMap.whenSettled();
        const t0 = performance.now();
        const done = renderEnd();
        run();
        await done;
        const render = performance.now() - t0;
        await frame();
        await frame();
        return { render, painted: performance.now() - t0 };
      };
      const node = () => mindMap.renderer.findNodeByUid(id)!;
      const edit = await timed(() => mindMap.execCommand("SET_NODE_TEXT", node(), text));
      const undo = await timed(() => mindMap.execCommand("BACK"));
      const insert = await timed(() =>
        mindMap.execCommand("INSERT_CHILD_NODE", false, [node()], { text: "새 주제" }),
      );
      await mindMap.whenSettled();
      return { edit, undo, insert };
    },
    async frameTimes(kind, count) {
      await mindMap.whenSettled();
      const times: number[] = [];
      let last = await new Promise<number>((r) => requestAnimationFrame(r));
      for (let i = 0; i < count; i++) {
        if (kind === "pan") mindMap.view.translateXY(i < count / 2 ? -24 : 24, i < count / 2 ? -12 : 12);
        else if (i % 10 < 5) mindMap.view.enlarge();
        else mindMap.view.narrow();
        const now = await new Promise<number>((r) => requestAnimationFrame(r));
        times.push(now - last);
        last = now;
      }
      await mindMap.whenSettled();
      return times;
    },
  };
}

function elixir(): Driver {
  const mind = new MindElixir({
    el,
    direction: layout === "mindMap" ? MindElixir.SIDE : MindElixir.RIGHT,
    toolBar: false,
    keypress: false,
    contextMenu: false,
  });
  let first = true;
  return {
    async draw(root) {
      const data = { nodeData: toElixir(root) };
      if (first) mind.init(data);
      else mind.refresh(data);
      first = false;
    },
    async edit(id, text) {
      await mind.setNodeTopic(MindElixir.E(id), text);
    },
  };
}

const nodeCount = () => el.querySelectorAll(engine === "elixir" ? "me-tpc" : ".mm-node").length;
const driver = engine === "elixir" ? elixir() : ours();
const gc = () => (window as unknown as { gc?: () => void }).gc?.();

Object.assign(window, {
  settled: () => settle(),
  /** Draws a generated map; the times until the engine was done and until the map was painted. */
  async drawGenerated(kind: string, count: number) {
    const root = generate(kind, count);
    await loadFonts(root);
    gc();
    const heapBefore = heap();
    const t0 = performance.now();
    await driver.draw(root);
    const render = performance.now() - t0;
    const heapDrawn = heap();
    // The second frame callback runs once the first frame with the map has been produced.
    await frame();
    await frame();
    const painted = performance.now() - t0;
    return { render, painted, heapBefore, heapPeak: Math.max(heapDrawn, heap()), drawn: nodeCount() };
  },
  editRound: (id: string, text: string) => driver.round!(id, text),
  frameTimes: (kind: string, count: number) => driver.frameTimes!(kind, count),
  /** Changes one node's text; the time until the change was painted, and the heap meanwhile. */
  async editText(id: string, text: string) {
    const t0 = performance.now();
    await driver.edit(id, text);
    const render = performance.now() - t0;
    const heapEdited = heap();
    await frame();
    await frame();
    return { render, painted: performance.now() - t0, heapPeak: Math.max(heapEdited, heap()) };
  },
});
document.body.dataset.ready = "1";
