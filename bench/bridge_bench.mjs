// Times `save_map` and `load_map` through the real window's bridge: the page's call, the text
// crossing to the shell, the command and the reply parsed back in the page. A 10,000-node map many
// times in a row, then one big map's `load_map` while the page keeps asking the window for a cheap
// answer (`isMaximized`), to see how long the window's thread stops answering. Not a test; the
// figures go to docs/benchmarks.md.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/bridge_bench.mjs [--runs 30] [--big-mb 200]
import { createWriteStream, statSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { startEditor } from "../tests/window/webdriver.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "30" },
    warmup: { type: "string", default: "3" },
    "big-mb": { type: "string", default: "200" },
  },
});
const runs = Number(values.runs);
const warmup = Number(values.warmup);
const bigMb = Number(values["big-mb"]);

// Generated in the page: a root, 99 branches and 100 leaves under each, a note on every tenth leaf.
const makeMap = `
  let n = 0;
  const node = (text, children = []) => ({ data: { text, uid: "u" + n++, expand: true }, children });
  const branches = [];
  for (let b = 0; b < 99; b++) {
    const leaves = [];
    for (let l = 0; l < 100; l++) {
      const leaf = node("가지 " + b + " 항목 " + l + " 내용");
      if (l % 10 === 0) leaf.data.note = "메모 " + b + "-" + l + "\\n둘째 줄";
      leaves.push(leaf);
    }
    branches.push(node("가지 " + b, leaves));
  }
  const mindMap = { layout: "logicalStructure", root: node("큰 맵", branches), theme: { template: "default", config: {} }, view: null };
`;

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const f = (x) => x.toFixed(2);
  return `| ${s.length} | ${f(s[0])} | ${f(at(0.5))} | ${f(at(0.95))} | ${f(s.at(-1))} |`;
}

// Writes a map of about `mb` megabytes straight to the documents folder, in pieces.
async function writeBigMap(file, mb) {
  const out = createWriteStream(file);
  const write = (t) => (out.write(t) ? Promise.resolve() : new Promise((r) => out.once("drain", r)));
  await write(
    '{"format":"brellowmarsh","version":1,"title":"아주 큰 맵","mindMap":{"layout":"logicalStructure","root":',
  );
  await write('{"data":{"text":"아주 큰 맵","uid":"root"},"children":[');
  const leaf = (i) =>
    `{"data":{"text":"항목 ${i} 내용 조금 길게 적은 글","uid":"n${i}","note":"메모 ${i}"},"children":[]}`;
  let written = 0;
  let i = 0;
  for (let branch = 0; written < mb * 1024 * 1024; branch++) {
    let chunk = `${branch ? "," : ""}{"data":{"text":"가지 ${branch}","uid":"b${branch}"},"children":[`;
    for (let l = 0; l < 1000; l++) chunk += (l ? "," : "") + leaf(i++);
    chunk += "]}";
    written += Buffer.byteLength(chunk);
    await write(chunk);
  }
  await write(']},"theme":{"template":"default","config":{}},"view":null}}');
  await new Promise((r) => out.end(r));
  return i;
}

const editor = await startEditor();
try {
  await editor.waitFor(`return !!window.__BM_INTERNALS__;`, { timeout: 20000 });
  await editor.exec(`${makeMap} window.__benchMap = mindMap;`);
  const timing = { save: [], load: [] };
  // One round per script: each stays well inside the driver's script time limit.
  for (let i = 0; i < warmup + runs; i++) {
    const t = await editor.exec(
      `const b = window.__BM_INTERNALS__;
      let t = performance.now();
      await b.invoke("save_map", { id: "큰 맵", title: "큰 맵", mindMap: window.__benchMap });
      const save = performance.now() - t;
      t = performance.now();
      await b.invoke("load_map", { id: "큰 맵" });
      return { save, load: performance.now() - t };`,
    );
    if (i >= warmup) {
      timing.save.push(t.save);
      timing.load.push(t.load);
    }
  }
  const size = statSync(path.join(editor.dirs.docs, "큰 맵.bmap")).size;
  console.log(`10,000 nodes, ${(size / 1e6).toFixed(2)} MB on disk`);
  console.log("| call | runs | min ms | median ms | p95 ms | max ms |");
  console.log("|---|---|---|---|---|---|");
  console.log(`| save_map | ${stats(timing.save).slice(2)}`);
  console.log(`| load_map | ${stats(timing.load).slice(2)}`);

  if (bigMb > 0) {
    const nodes = await writeBigMap(path.join(editor.dirs.docs, "아주 큰 맵.bmap"), bigMb);
    const bigSize = statSync(path.join(editor.dirs.docs, "아주 큰 맵.bmap")).size;
    // Pings run until the reply reaches the page; the page's own parse of the reply stops them too,
    // so it is timed apart afterwards on the same text.
    await editor.exec(
      `const b = window.__BM_INTERNALS__;
      const run = { done: false, pings: [] };
      window.__benchBig = run;
      const t0 = performance.now();
      const loaded = b.invoke("load_map", { id: "아주 큰 맵" }).then((m) => { run.done = true; return m; });
      (async () => {
        while (!run.done) {
          const s = performance.now();
          await b.window.isMaximized();
          run.pings.push(performance.now() - s);
        }
        const map = await loaded;
        run.loadMs = performance.now() - t0;
        const text = JSON.stringify(map);
        const p = performance.now();
        JSON.parse(text);
        run.parseMs = performance.now() - p;
        run.result = { loadMs: run.loadMs, parseMs: run.parseMs, pings: run.pings.length, maxPing: Math.max(...run.pings) };
      })().catch((e) => (run.result = { error: String(e) }));`,
    );
    const big = await editor.waitFor(`return window.__benchBig.result;`, { timeout: 900000 });
    if (big.error) throw new Error(big.error);
    console.log(
      `\nbig map: ${nodes + 1} nodes, ${(bigSize / 1e6).toFixed(1)} MB: load_map ${big.loadMs.toFixed(0)} ms; ` +
        `${big.pings} window answers meanwhile, the slowest ${big.maxPing.toFixed(0)} ms; ` +
        `the page's own JSON.parse of the reply ${big.parseMs.toFixed(0)} ms`,
    );
  }
  console.log(
    `\n${cpus().length} CPUs (${cpus()[0].model}), Node ${process.version}, load average ${loadavg()[0].toFixed(1)}, ${new Date().toISOString()}`,
  );
} finally {
  await editor.close();
}
