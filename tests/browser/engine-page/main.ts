// A bare page around the engine for browser tests and benchmarks: generated maps, timing hooks.
import "../../../ui/fonts/fonts.css";
import { MindMap } from "../../../ui/editor/engine";
import type { NodeRecord } from "../../../ui/editor/engine";
import { renderEnd as renderEndOf } from "../../../ui/editor/engine/testing/engineFixture";
import { loadPageFontsFor, pageEngineOptions } from "../../../ui/editor/engine/testing/pageEngine";

const WORDS = ["기획", "디자인", "개발", "테스트", "배포", "회의", "일정", "예산", "Research", "Review"];

/** A map of `count` nodes, ten children per node, breadth first. */
function generate(count: number): NodeRecord {
  const root: NodeRecord = { data: { text: "브렐로마시 지도", uid: "n0" }, children: [] };
  const queue = [root];
  let made = 1;
  while (made < count) {
    const parent = queue.shift()!;
    for (let i = 0; i < 10 && made < count; i++, made++) {
      const node: NodeRecord = {
        data: { text: `${WORDS[made % WORDS.length]} ${made}`, uid: `n${made}` },
        children: [],
      };
      parent.children!.push(node);
      queue.push(node);
    }
  }
  return root;
}

const el = document.getElementById("map")!;
const params = new URLSearchParams(location.search);
const mindMap = new MindMap({
  el,
  data: null,
  layout: params.get("layout") ?? "logicalStructure",
  // The program draws maps of more than 400 nodes in performance mode: only nodes in view get groups.
  openPerformance: params.get("perf") === "1",
  ...pageEngineOptions,
});

const renderEnd = () => renderEndOf(mindMap);

const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));

Object.assign(window, {
  mindMap,
  generate,
  renderEnd,
  /** Loads a generated map and reports how long until the render ended and until it was painted. */
  async drawGenerated(count: number, layout = "logicalStructure") {
    mindMap.setLayout(layout, true);
    const data = generate(count);
    await loadPageFontsFor(data);
    const measuredBefore = mindMap.renderer.measureCount;
    const t0 = performance.now();
    const done = renderEnd();
    mindMap.setData(data);
    await done;
    const render = performance.now() - t0;
    // The second frame callback runs once the first frame with the map has been produced.
    await frame();
    await frame();
    const painted = performance.now() - t0;
    return {
      render,
      painted,
      measured: mindMap.renderer.measureCount - measuredBefore,
      nodes: el.querySelectorAll(".mm-node").length,
    };
  },
  /** Changes one node's text and reports the re-layout time and how many nodes were measured. */
  async changeText(uid: string, text: string) {
    const node = mindMap.renderer.findNodeByUid(uid)!;
    const measuredBefore = mindMap.renderer.measureCount;
    const t0 = performance.now();
    const done = renderEnd();
    mindMap.execCommand("SET_NODE_TEXT", node, text);
    await done;
    const render = performance.now() - t0;
    return { render, measured: mindMap.renderer.measureCount - measuredBefore };
  },
});
document.body.dataset.ready = "1";
