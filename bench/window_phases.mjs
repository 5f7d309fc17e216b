// Where an edit's time goes in the real window: opens a generated wide map in the editor under
// Xvfb, wraps the engine's phases, its events, the bridge and every timer and frame callback with
// performance.now() timers through WebDriver, and runs rounds of a text edit, its undo and a child
// insert (as bench/window_bench.mjs does). Per step it prints the time to the engine's render end
// and to the change painted, the CPU time of the app and web processes, the callbacks that ran and
// the milliseconds spent inside each wrapped phase. Not a test; a tool for finding what to cut.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/window_phases.mjs [--size 1000] [--rounds 6]
//     [--binary build/brellowmarsh] [--ops edit,undo,insert] [--json] [--env KEY=VALUE]...
//     [--mute event[:text],...]  take the page's listeners off engine events (those whose source
//                                 contains text) to see what they cost
//     [--mutations]              list the DOM changes outside the map per step
//     [--perf out.data]          record the web process with perf; JavaScriptCore writes its JIT
//                                 dump beside it, for `perf inject --jit -i out.data -o out.jit.data`
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { editorBinary } from "../tests/window/webdriver.mjs";
import { cpuMs, startOnGeneratedMap } from "./windowEditor.mjs";

const { values } = parseArgs({
  options: {
    size: { type: "string", default: "1000" },
    rounds: { type: "string", default: "6" },
    binary: { type: "string", default: editorBinary },
    json: { type: "boolean", default: false },
    env: { type: "string", multiple: true, default: [] },
    // Records the web process with perf while the steps run.
    perf: { type: "string" },
    ops: { type: "string", default: "edit,undo,insert" },
    // Engine events whose page listeners are removed first (to see what the page costs).
    mute: { type: "string", default: "" },
    mutations: { type: "boolean", default: false },
  },
});
const size = Number(values.size);
const rounds = Number(values.rounds);

// Installed once in the page: timers around the engine's phases, its events and the bridge.
const INSTALL = `
  const mm = window.__mm;
  const acc = (window.__phaseAcc = {});
  const add = (name, dt) => (acc[name] = (acc[name] || 0) + dt);
  const wrap = (obj, key, name) => {
    const orig = obj[key];
    if (typeof orig !== "function" || orig.__wrapped) return;
    const f = function (...a) {
      const t = performance.now();
      try {
        return orig.apply(this, a);
      } finally {
        add(name, performance.now() - t);
      }
    };
    f.__wrapped = true;
    obj[key] = f;
  };
  const emitter = mm.emitter;
  const emit = emitter.emit;
  emitter.emit = function (ev, ...a) {
    const t = performance.now();
    try {
      return emit.call(this, ev, ...a);
    } finally {
      add("event " + ev, performance.now() - t);
    }
  };
  const R = Object.getPrototypeOf(mm.renderer);
  wrap(R, "_render", "renderer._render");
  const C = Object.getPrototypeOf(mm.command);
  wrap(C, "originAddHistory", "command.snapshot");
  wrap(C, "back", "command.back");
  wrap(C, "exec", "command.exec");
  wrap(mm, "getData", "mm.getData");
  const L = Object.getPrototypeOf(mm.renderer.layout);
  for (const k of Object.getOwnPropertyNames(L)) if (k !== "constructor") wrap(L, k, "layout." + k);
  const N = Object.getPrototypeOf(mm.renderer.root);
  for (const k of ["render", "reRender", "layout", "getSize", "createNodeData", "update", "renderLine", "destroy"])
    wrap(N, k, "node." + k);
  const internals = window.__BM_INTERNALS__;
  if (internals) {
    const invoke = internals.invoke;
    internals.invoke = function (cmd, args) {
      const t = performance.now();
      const p = invoke.call(this, cmd, args);
      add("bridge " + cmd + " (call)", performance.now() - t);
      return p;
    };
  }
  // Every timer and frame callback, with the microtasks it queued (React renders in them).
  const tasks = (window.__tasks = []);
  const wrapCb = (kind, cb) =>
    function (...a) {
      const t = performance.now();
      try {
        return cb.apply(this, a);
      } finally {
        queueMicrotask(() => tasks.push([kind, t, performance.now() - t]));
      }
    };
  // The document host telling the page of a change, with the React render and commit that follow
  // in the microtask its listeners queue (this one is queued after theirs).
  const docs = window.__bmDocs;
  if (docs && typeof docs.notify === "function") {
    const notify = docs.notify;
    docs.notify = function (...a) {
      const t = performance.now();
      notify.apply(this, a);
      queueMicrotask(() => add("page.notify", performance.now() - t));
    };
  }
  const st = window.setTimeout;
  window.setTimeout = (cb, ms, ...a) => st(typeof cb === "function" ? wrapCb("timeout", cb) : cb, ms, ...a);
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = (cb) => raf(wrapCb("raf", cb));
  const js = JSON.stringify;
  JSON.stringify = function (...a) {
    const t = performance.now();
    try {
      return js.apply(this, a);
    } finally {
      add("JSON.stringify", performance.now() - t);
    }
  };
  return true;`;

const STEP = `
  const mm = window.__mm;
  const [op, uid, text] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  await mm.whenSettled();
  for (const k of Object.keys(window.__phaseAcc)) delete window.__phaseAcc[k];
  const node = () => mm.renderer.findNodeByUid(uid);
  const muts = [];
  const describe = (n) => {
    if (!n || n.nodeType !== 1) return n ? "#text<" + (n.parentElement?.tagName ?? "") + "." + (n.parentElement?.className?.baseVal ?? n.parentElement?.className ?? "") + ">" : "?";
    const cls = typeof n.className === "string" ? n.className : n.className?.baseVal ?? "";
    return n.tagName.toLowerCase() + (cls ? "." + cls.trim().split(/\\s+/).join(".") : "");
  };
  const inMap = (n) => !!(n.nodeType === 1 ? n : n.parentElement)?.closest?.("svg");
  const observer = new MutationObserver((list) => {
    for (const m of list) {
      if (inMap(m.target)) continue;
      muts.push(m.type + " " + describe(m.target) + (m.attributeName ? " @" + m.attributeName : "") +
        (m.type === "childList" ? " +" + m.addedNodes.length + "-" + m.removedNodes.length : ""));
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  const t0 = performance.now();
  window.__tasks.length = 0;
  const ended = new Promise((r) => mm.on("node_tree_render_end", function once() { mm.off("node_tree_render_end", once); r(performance.now()); }));
  if (op === "edit") mm.execCommand("SET_NODE_TEXT", node(), text);
  else if (op === "undo") mm.execCommand("BACK");
  else mm.execCommand("INSERT_CHILD_NODE", false, [node()], { text: "새 주제" });
  const sync = performance.now();
  // The page's reaction to the synchronous events (React renders in microtasks queued by them).
  await null;
  const micro = performance.now();
  const end = await ended;
  const f1 = await frame();
  const f1done = performance.now();
  const f2 = await frame();
  const painted = performance.now();
  await mm.whenSettled();
  const settled = performance.now();
  await frame();
  observer.disconnect();
  const counts = {};
  for (const m of muts) counts[m] = (counts[m] || 0) + 1;
  return JSON.stringify({
    sync: sync - t0, micro: micro - sync, render: end - t0, frame1: f1 - t0, frame1Done: f1done - t0, painted: painted - t0,
    settled: settled - t0, tasks: window.__tasks.filter((x) => x[2] >= 1).map(([k, t, d]) => k + "@" + Math.round(t - t0) + ":" + Math.round(d)).join(" "), phases: window.__phaseAcc, mutations: counts,
  });`;

const env = {};
if (values.perf) {
  const dir = join(dirname(resolve(values.perf)), "jitdump");
  mkdirSync(dir, { recursive: true });
  Object.assign(env, { JSC_useJITDump: "1", JSC_jitDumpDirectory: dir });
}
for (const e of values.env) {
  const [k, v] = e.split("=", 2);
  env[k] = v;
}
const { editor, procs } = await startOnGeneratedMap({ size, kind: "wide", binary: values.binary, env });
const results = [];
try {
  await editor.waitFor(`return performance.getEntriesByName("bm-map-painted").length > 0;`, {
    timeout: 60000,
  });
  await editor.settled({ timeout: 60000 });
  await editor.exec(INSTALL);
  if (values.mute)
    await editor.exec(
      `for (const item of arguments[0].split(",")) {
         const [ev, part] = item.split(":");
         const e = window.__mm.emitter;
         if (!part) e.removeAllListeners(ev);
         else for (const f of e.listeners(ev)) if (f.toString().includes(part)) e.off(ev, f);
       }`,
      values.mute,
    );
  let perf = null;
  if (values.perf) {
    perf = spawn(
      "perf",
      ["record", "-k", "1", "-F", "2000", "-g", "-p", String(procs.web), "-o", values.perf],
      {
        stdio: "ignore",
      },
    );
    await new Promise((r) => setTimeout(r, 1000));
  }
  for (let k = 0; k < rounds; k++) {
    for (const op of values.ops.split(",")) {
      await editor.exec("await window.__mm.whenSettled();");
      const c0 = { app: cpuMs(procs.app), web: cpuMs(procs.web) };
      const text = `기획 디자인 ${k} `.repeat((k % 3) + 1);
      const r = JSON.parse(await editor.exec(STEP, op, `n${Math.floor(size / 2)}`, text));
      r.cpuApp = cpuMs(procs.app) - c0.app;
      r.cpuWeb = cpuMs(procs.web) - c0.web;
      r.round = k;
      r.op = op;
      results.push(r);
      if (!values.json) {
        const ph = Object.entries(r.phases)
          .filter(([n, v]) => v >= 0.5 || n.startsWith("bridge"))
          .sort((a, b) => b[1] - a[1])
          .map(([n, v]) => `${n} ${v.toFixed(1)}`)
          .join(", ");
        console.log(
          `${k} ${op.padEnd(6)} sync ${r.sync.toFixed(1)} micro ${r.micro.toFixed(1)} render ${r.render.toFixed(1)} f1 ${r.frame1.toFixed(1)}` +
            ` f1done ${r.frame1Done.toFixed(1)} painted ${r.painted.toFixed(1)} settled ${r.settled.toFixed(1)}` +
            ` cpu app ${r.cpuApp} web ${r.cpuWeb}\n    tasks: ${r.tasks}\n    ${ph}` +
            (values.mutations
              ? "\n    DOM: " +
                Object.entries(r.mutations)
                  .map(([m, n]) => `${n}× ${m}`)
                  .join("; ")
              : ""),
        );
      }
    }
  }
  if (perf) {
    perf.kill("SIGINT");
    await new Promise((r) => perf.once("exit", r));
  }
} finally {
  await editor.close();
}
if (values.json) console.log(JSON.stringify(results));
