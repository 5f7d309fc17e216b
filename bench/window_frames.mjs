// What each pan frame costs in the real window, and what ran in it: opens a generated wide map in
// the editor under Xvfb, runs rounds of a text edit, its undo and a child insert (as
// bench/window_bench.mjs does before its frames), then pans as that benchmark does. Per frame it
// prints the interval, the CPU time the web and app processes' main threads spent in it (from
// /proc/<pid>/schedstat, sampled while the frames run), whether the engine's drawing pass of
// performance mode ran in it (with its time and the number of nodes it visited), and whether a
// save's copy of the map began or an undo step's snapshot was taken in it. Not a test; a tool for
// finding what a slow frame is.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/window_frames.mjs [--size 10000] [--rounds 4]
//     [--pans 2] [--binary build/brellowmarsh] [--env KEY=VALUE]... [--alternate]
//
// `--alternate` takes the engine's drawing passes off during every other pan, to see what the pan
// costs without them (nodes coming into view are then not drawn).
// `--env JSC_logGC=1` has JavaScriptCore log each collection on the web process's error output.
import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { editorBinary } from "../tests/window/webdriver.mjs";
import { runRounds, startOnGeneratedMap } from "./windowEditor.mjs";

const { values } = parseArgs({
  options: {
    size: { type: "string", default: "10000" },
    rounds: { type: "string", default: "4" },
    pans: { type: "string", default: "2" },
    binary: { type: "string", default: editorBinary },
    env: { type: "string", multiple: true, default: [] },
    alternate: { type: "boolean", default: false },
    // Waits this long after the steps before panning (an autosave is armed 500 ms after a change).
    wait: { type: "string", default: "0" },
  },
});
const size = Number(values.size);

// Notes each drawing pass (start, end, nodes visited) and counts the nodes it visits.
const INSTALL = `
  const mm = window.__mm;
  const passes = (window.__passes = []);
  window.__visits = 0;
  const emit = mm.emitter.emit;
  mm.emitter.emit = function (ev, ...a) {
    if (ev === "node_tree_render_start") passes.push([performance.now(), 0, window.__visits]);
    if (ev === "node_tree_render_end" && passes.length) {
      const p = passes.at(-1);
      if (!p[1]) { p[1] = performance.now() - p[0]; p[2] = window.__visits - p[2]; }
    }
    return emit.call(this, ev, ...a);
  };
  // Copies of the whole map (what a save sends) taken meanwhile, with their time.
  const copies = (window.__copies = []);
  const getData = mm.getData;
  mm.getData = function (...a) {
    const t = performance.now();
    try { return getData.apply(this, a); } finally { copies.push([t, performance.now() - t]); }
  };
  // A save copies the map in parts: noted where it began, with the time until the copy was whole.
  const inParts = mm.getDataInParts;
  mm.getDataInParts = function (...a) {
    const t = performance.now();
    return inParts.apply(this, a).finally(() => copies.push([t, performance.now() - t]));
  };
  // Undo steps recorded meanwhile (a snapshot of the whole tree), with their time.
  const steps = (window.__steps = []);
  const record = mm.command.originAddHistory;
  mm.command.originAddHistory = function (...a) {
    const t = performance.now();
    try { return record.apply(this, a); } finally { steps.push([t, performance.now() - t]); }
  };
  const N = Object.getPrototypeOf(mm.renderer.root);
  const draw = N.drawSubtree;
  N.drawSubtree = function (...a) { window.__visits++; return draw.apply(this, a); };
  return true;`;

// The pan of bench/window_bench.mjs; frame starts on the page's clock, from its time origin.
const PAN = `
  const mm = window.__mm;
  const [count, noPasses] = arguments;
  await mm.whenSettled();
  const passer = mm.renderer.performanceListener;
  if (noPasses) mm.off("view_data_change", passer);
  window.__passes.length = 0;
  window.__copies.length = 0;
  window.__steps.length = 0;
  const frames = [];
  let last = await new Promise((r) => requestAnimationFrame(r));
  for (let i = 0; i < count; i++) {
    mm.view.translateXY(i < count / 2 ? -24 : 24, i < count / 2 ? -12 : 12);
    const now = await new Promise((r) => requestAnimationFrame(r));
    frames.push([last, now - last]);
    last = now;
  }
  if (noPasses) mm.on("view_data_change", passer);
  await mm.whenSettled();
  return JSON.stringify({
    origin: performance.timeOrigin,
    frames,
    passes: window.__passes,
    copies: window.__copies,
    steps: window.__steps,
  });`;

const runMs = (pid) => Number(readFileSync(`/proc/${pid}/schedstat`, "utf8").split(" ")[0]) / 1e6;

const env = Object.fromEntries(values.env.map((e) => e.split("=", 2)));
const { editor, procs } = await startOnGeneratedMap({ size, kind: "wide", binary: values.binary, env });
try {
  await editor.waitFor(`return performance.getEntriesByName("bm-map-painted")[0] ? true : null;`, {
    timeout: 60000,
    message: "the map painted",
  });
  await editor.exec(INSTALL);
  await runRounds(editor, size, Number(values.rounds));
  await new Promise((r) => setTimeout(r, Number(values.wait)));
  for (let p = 0; p < Number(values.pans); p++) {
    // The main threads' run time, sampled as often as the event loop turns while the frames run.
    const samples = [];
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        samples.push([Date.now(), runMs(procs.web), runMs(procs.app)]);
        await new Promise((r) => setImmediate(r));
      }
    })();
    const noPasses = values.alternate && p % 2 === 1;
    const r = JSON.parse(await editor.exec(PAN, 60, noPasses));
    sampling = false;
    await sampler;
    const at = (t) => {
      let i = samples.findIndex((s) => s[0] > t);
      if (i < 0) i = samples.length;
      return samples[Math.max(0, i - 1)];
    };
    const rows = r.frames.map(([start, ms]) => {
      const a = at(r.origin + start);
      const b = at(r.origin + start + ms);
      const pass = r.passes.find(([t]) => t >= start && t < start + ms);
      const copy = r.copies.find(([t]) => t >= start && t < start + ms);
      const step = r.steps.find(([t]) => t >= start && t < start + ms);
      return {
        ms,
        web: b[1] - a[1],
        app: b[2] - a[2],
        pass: pass && { ms: pass[1], visited: pass[2] },
        copy: copy && copy[1],
        step: step && step[1],
      };
    });
    const sorted = (f) => rows.map(f).sort((x, y) => x - y);
    const stat = (f) => {
      const s = sorted(f);
      return `median ${s[s.length >> 1].toFixed(1)} p95 ${s[Math.floor(s.length * 0.95)].toFixed(1)} max ${s.at(-1).toFixed(1)}`;
    };
    console.log(
      `pan ${p}${noPasses ? " (no drawing passes)" : ""}: frame ms ${stat((x) => x.ms)}; web main-thread ms ${stat((x) => x.web)}; app main-thread ms ${stat((x) => x.app)}`,
    );
    console.log(
      "  per frame (ms / web CPU ms / app CPU ms / P: a pass ran, its ms and nodes visited / C: a copy of the map began, as a save's does, and took ms until whole / H: an undo step was recorded, in ms): " +
        rows
          .map(
            (x) =>
              `${x.ms.toFixed(0)}/${x.web.toFixed(0)}/${x.app.toFixed(0)}` +
              (x.pass ? `P${x.pass.ms.toFixed(0)}:${x.pass.visited}` : "") +
              (x.copy !== undefined ? `C${x.copy.toFixed(0)}` : "") +
              (x.step !== undefined ? `H${x.step.toFixed(0)}` : ""),
          )
          .join(" "),
    );
  }
} finally {
  await editor.close();
}
