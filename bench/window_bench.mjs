// The editor as users run it: the real window (WebKitGTK, JavaScriptCore) under Xvfb, a returning
// user whose last map opens at start, on generated maps. Per run it reports the memory (PSS) of the
// app, web and network processes 8 s after launch, the time from launch to the map painted, text
// edits, undos and node inserts until painted (the first after opening apart from the later ones),
// and frame times while panning and zooming. The same engine operations then run in Chromium on the
// benchmark page, in the same run, so the two engines stand side by side. Not a test; the figures go
// to docs/benchmarks.md. Prints one JSON line per size and variant (medians over the runs).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/window_bench.mjs [--runs 5] [--sizes 10,1000,10000]
//     [--variant name=path/to/brellowmarsh[,KEY=VALUE...]]... [--rounds 4] [--no-chromium]
//
// Each --variant is a build of the editor (and environment variables for it); with several, the
// runs are interleaved so that the machine's load falls on all of them alike.
import { readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { cpus, loadavg, tmpdir, totalmem } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { launchChromium } from "../tests/browser/chromium.mjs";
import { editorBinary } from "../tests/window/webdriver.mjs";
import { cpuMs, editorProcesses, startOnGeneratedMap, startedAt } from "./windowEditor.mjs";
import { buildSite, median } from "./pageSites.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "5" },
    sizes: { type: "string", default: "10,1000,10000" },
    variant: { type: "string", multiple: true, default: [] },
    rounds: { type: "string", default: "4" },
    kind: { type: "string", default: "balanced" },
    settle: { type: "string", default: "8000" },
    "no-chromium": { type: "boolean", default: false },
  },
});
const runs = Number(values.runs);
const sizes = values.sizes.split(",").map(Number);
const rounds = Math.max(2, Number(values.rounds));
const settleMs = Number(values.settle);
const variants = (values.variant.length ? values.variant : [`window=${editorBinary}`]).map((v) => {
  const [name, rest] = [v.slice(0, v.indexOf("=")), v.slice(v.indexOf("=") + 1)];
  const [binary, ...env] = rest.split(",");
  return { name, binary, env: Object.fromEntries(env.map((e) => e.split("=", 2))) };
});

const editorCpu = (procs) => cpuMs(procs.app) + cpuMs(procs.web);

/** PSS of a process, or (with `field` "Pss_Anon") only its share of anonymous memory. */
const pssMiB = (pid, field = "Pss") => {
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(
    readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"),
  );
  return m ? Number(m[1]) / 1024 : NaN;
};

// In the page: waits for the engine's render end, then two frames (the change is on screen).
const TIMED = `
  const mm = window.__mm;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const timed = async (run) => {
    await mm.whenSettled();
    const t0 = performance.now();
    const ended = new Promise((r) => mm.on("node_tree_render_end", function once() { mm.off("node_tree_render_end", once); r(); }));
    run();
    await ended;
    const render = performance.now() - t0;
    await frame();
    await frame();
    return { render, painted: performance.now() - t0 };
  };`;

// One step of a round: a text edit on a node in the middle of the map, its undo, or a child inserted.
const OP = `${TIMED}
  const [op, uid, text] = arguments;
  const node = () => mm.renderer.findNodeByUid(uid);
  const result =
    op === "edit" ? await timed(() => mm.execCommand("SET_NODE_TEXT", node(), text))
    : op === "undo" ? await timed(() => mm.execCommand("BACK"))
    : await timed(() => mm.execCommand("INSERT_CHILD_NODE", false, [node()], { text: "새 주제" }));
  // As text: the driver once failed to read the object back.
  return JSON.stringify(result);`;

// Frame times while the view pans (or zooms in and out) a step every frame.
const FRAMES = `
  const mm = window.__mm;
  const [kind, count] = arguments;
  await mm.whenSettled();
  const times = [];
  let last = await new Promise((r) => requestAnimationFrame(r));
  for (let i = 0; i < count; i++) {
    if (kind === "pan") mm.view.translateXY(i < count / 2 ? -24 : 24, i < count / 2 ? -12 : 12);
    else if (i % 10 < 5) mm.view.enlarge();
    else mm.view.narrow();
    const now = await new Promise((r) => requestAnimationFrame(r));
    times.push(now - last);
    last = now;
  }
  await mm.whenSettled();
  return JSON.stringify(times);`;

const frameStats = (all) => {
  const s = all.flat().sort((a, b) => a - b);
  return {
    median: median(s),
    p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))],
    max: s.at(-1),
  };
};

async function windowRun(variant, size) {
  const { editor, procs } = await startOnGeneratedMap({
    size,
    kind: values.kind,
    binary: variant.binary,
    env: variant.env,
  });
  try {
    const launched = startedAt(procs.app);
    const painted = await editor.waitFor(
      `const m = performance.getEntriesByName("bm-map-painted")[0];
       return m ? performance.timeOrigin + m.startTime : null;`,
      { timeout: 60000, message: "the map painted" },
    );
    const cpuPainted = editorCpu(procs);
    // The page's own part: from the start of its navigation (after the processes and libraries are
    // up) to painted.
    const pagePainted = await editor.exec(
      `return performance.getEntriesByName("bm-map-painted")[0].startTime;`,
    );
    const drawn = await editor.exec(
      `return performance.timeOrigin + performance.getEntriesByName("bm-map-drawn")[0].startTime;`,
    );
    const view = await editor.exec(
      `return { scale: window.__mm.view.scale, nodes: document.querySelectorAll(".mm-node").length };`,
    );
    await new Promise((r) => setTimeout(r, Math.max(0, launched + settleMs - Date.now())));
    const all = { ...procs, ...editorProcesses(editor.driverPid) };
    const pss = Object.fromEntries(Object.entries(all).map(([role, pid]) => [role, pssMiB(pid)]));
    pss.total = Object.values(pss).reduce((a, b) => a + b, 0);
    // The file pages' share moves with whatever else maps the same libraries (other WebKit
    // processes on the machine); the anonymous memory is the editor's alone.
    pss.anon = Object.values(all).reduce((a, pid) => a + pssMiB(pid, "Pss_Anon"), 0);
    const cpuSettled = editorCpu(procs);
    const ops = [];
    for (let k = 0; k < rounds; k++) {
      const round = {};
      for (const op of ["edit", "undo", "insert"]) {
        await editor.exec("await window.__mm.whenSettled();");
        // The CPU time of the app and web processes for the step, which the machine's load moves
        // far less than the wall time.
        const c0 = editorCpu(procs);
        const text = `기획 디자인 ${k} `.repeat((k % 3) + 1);
        round[op] = JSON.parse(await editor.exec(OP, op, `n${Math.floor(size / 2)}`, text));
        round[op].cpu = editorCpu(procs) - c0;
      }
      ops.push(round);
    }
    const pan = JSON.parse(await editor.exec(FRAMES, "pan", 60));
    const zoom = JSON.parse(await editor.exec(FRAMES, "zoom", 40));
    return {
      pss,
      cpuPainted,
      cpuSettled,
      painted: painted - launched,
      pagePainted,
      drawn: drawn - launched,
      view,
      ops,
      pan,
      zoom,
    };
  } finally {
    await editor.close();
  }
}

async function chromiumRuns(size) {
  const dir = await mkdtemp(join(tmpdir(), "bm-window-bench-"));
  const site = await buildSite("bench/scale-page", join(dir, "site"));
  const context = await launchChromium(join(dir, "profile"), {
    viewport: { width: 1280, height: 800 },
    args: ["--js-flags=--expose-gc", "--enable-precise-memory-info"],
  });
  const out = [];
  try {
    for (let run = 0; run < runs; run++) {
      const page = await context.newPage();
      page.setDefaultTimeout(600_000);
      const perf = size > 400 ? "&perf=1" : "";
      await page.goto(`${site.url}?engine=ours${perf}&layout=logicalStructure`);
      await page.waitForSelector("body[data-ready='1']");
      const draw = await page.evaluate(([k, n]) => window.drawGenerated(k, n), [values.kind, size]);
      const ops = [];
      for (let k = 0; k < rounds; k++) {
        const text = `기획 디자인 ${k} `.repeat((k % 3) + 1);
        ops.push(
          await page.evaluate(([uid, t]) => window.editRound(uid, t), [`n${Math.floor(size / 2)}`, text]),
        );
      }
      const pan = await page.evaluate(() => window.frameTimes("pan", 60));
      const zoom = await page.evaluate(() => window.frameTimes("zoom", 40));
      out.push({ draw, ops, pan, zoom });
      await page.close();
    }
  } finally {
    await context.close();
    await site.close();
    await rm(dir, { recursive: true, force: true });
  }
  return out;
}

const f1 = (x) => Number(x.toFixed(1));
const opColumns = (rs) => {
  const cols = {};
  for (const op of ["edit", "undo", "insert"]) {
    cols[`${op}FirstMs`] = f1(median(rs.map((r) => r.ops[0][op].painted)));
    const later = rs.flatMap((r) => r.ops.slice(1).map((o) => o[op].painted));
    cols[`${op}LaterMs`] = f1(median(later));
    cols[`${op}WorstMs`] = f1(Math.max(...rs.flatMap((r) => r.ops.map((o) => o[op].painted))));
    if (rs[0].ops[0][op].cpu !== undefined) {
      cols[`${op}FirstCpuMs`] = f1(median(rs.map((r) => r.ops[0][op].cpu)));
      cols[`${op}LaterCpuMs`] = f1(median(rs.flatMap((r) => r.ops.slice(1).map((o) => o[op].cpu))));
    }
  }
  return cols;
};
const frameColumns = (rs) => {
  const pan = frameStats(rs.map((r) => r.pan));
  const zoom = frameStats(rs.map((r) => r.zoom));
  return {
    panFrameMs: `${f1(pan.median)}/${f1(pan.p95)}/${f1(pan.max)}`,
    zoomFrameMs: `${f1(zoom.median)}/${f1(zoom.p95)}/${f1(zoom.max)}`,
  };
};

console.log(
  JSON.stringify({
    date: new Date().toISOString(),
    cpus: cpus().length,
    cpu: cpus()[0]?.model,
    memGiB: f1(totalmem() / 2 ** 30),
    load: loadavg().map(f1),
  }),
);
for (const size of sizes) {
  const results = new Map(variants.map((v) => [v.name, []]));
  for (let run = 0; run < runs; run++) {
    const order = variants.map((_, i) => variants[(i + run) % variants.length]);
    for (const v of order) {
      // One failed run (the shared machine can starve the driver) does not end the others.
      const r = await windowRun(v, size).catch((e) => console.error(`${v.name} ${size}: ${e.message}`));
      if (r) results.get(v.name).push(r);
    }
  }
  for (const v of variants) {
    const rs = results.get(v.name);
    if (!rs.length) continue;
    const pss = (role) => f1(median(rs.map((r) => r.pss[role] ?? 0)));
    console.log(
      JSON.stringify({
        size,
        kind: values.kind,
        engine: `webkit:${v.name}`,
        runs: rs.length,
        pssTotalMiB: pss("total"),
        pssAppMiB: pss("app"),
        pssWebMiB: pss("web"),
        pssNetworkMiB: pss("network"),
        pssAnonMiB: pss("anon"),
        drawnMs: Math.round(median(rs.map((r) => r.drawn))),
        paintedMs: Math.round(median(rs.map((r) => r.painted))),
        pagePaintedMs: Math.round(median(rs.map((r) => r.pagePainted))),
        // CPU time of the app and web processes until painted and until 8 s: less moved by load.
        cpuPaintedMs: Math.round(median(rs.map((r) => r.cpuPainted))),
        cpuSettledMs: Math.round(median(rs.map((r) => r.cpuSettled))),
        openScale: rs[0].view.scale,
        drawnNodes: median(rs.map((r) => r.view.nodes)),
        ...opColumns(rs),
        ...frameColumns(rs),
        load: f1(loadavg()[0]),
      }),
    );
  }
  if (!values["no-chromium"]) {
    const rs = await chromiumRuns(size);
    console.log(
      JSON.stringify({
        size,
        kind: values.kind,
        engine: "chromium:scale-page",
        runs: rs.length,
        heapMiB: f1(median(rs.map((r) => r.draw.heapPeak)) / 2 ** 20),
        drawnMs: Math.round(median(rs.map((r) => r.draw.render))),
        paintedMs: Math.round(median(rs.map((r) => r.draw.painted))),
        drawnNodes: median(rs.map((r) => r.draw.drawn)),
        ...opColumns(rs),
        ...frameColumns(rs),
        load: f1(loadavg()[0]),
      }),
    );
  }
}
