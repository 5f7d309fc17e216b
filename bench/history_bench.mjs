// The undo history on a large map, in Chromium: the time of one snapshot after one text change, the
// time of one undo (the step handed back as a writable tree, not drawn), and the JS heap the history holds
// after 50 changes each followed by a snapshot (after gc(), precise memory info). Changes are made
// to the records directly and the snapshot is taken at once, so no layout or drawing is timed.
//   node bench/history_bench.mjs [--runs 5] [--size 10000] [--against DIR]
// --against DIR also runs another checkout's engine (`git archive main ui | tar -x -C DIR`), run by
// run alternating with this one, so that a shared machine's changing load falls on both alike.
// Prints one JSON line per engine with medians over the runs.
import { mkdtemp, rm } from "node:fs/promises";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "../tests/browser/chromium.mjs";
import { buildSite, buildSiteIn, median } from "./pageSites.mjs";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const runs = Number(opt("runs", 5));
const size = Number(opt("size", 10000));
const against = opt("against", "");
const EDITS = 50;

const dir = await mkdtemp(join(tmpdir(), "bm-history-"));
const engines = [{ name: "this", site: await buildSite("bench/scale-page", join(dir, "this")) }];
if (against)
  engines.push({ name: "other", site: await buildSiteIn(against, "bench/scale-page", join(dir, "other")) });
const context = await launchChromium(join(dir, "profile"), {
  viewport: { width: 1280, height: 800 },
  args: ["--js-flags=--expose-gc", "--enable-precise-memory-info"],
});

/** One run on a fresh page: draw the map, then 50 changes of different nodes, each snapshotted. */
async function oneRun(engine) {
  const page = await context.newPage();
  page.setDefaultTimeout(600_000);
  await page.goto(`${engine.site.url}?engine=ours&perf=1&layout=logicalStructure`);
  await page.waitForSelector("body[data-ready='1']");
  await page.evaluate((n) => window.drawGenerated("balanced", n), size);
  await page.evaluate(() => window.settled());
  const result = await page.evaluate((edits) => {
    const mm = window.mindMap;
    const cmd = mm.command;
    const records = [];
    const stack = [mm.renderer.renderTree];
    while (stack.length) {
      const r = stack.pop();
      records.push(r);
      stack.push(...(r.children ?? []));
    }
    const heap = () => {
      window.gc();
      return performance.memory.usedJSHeapSize;
    };
    const before = heap();
    const steps = cmd.history.length;
    const snapshotMs = [];
    for (let k = 0; k < edits; k++) {
      const rec = records[(k * 7919) % records.length];
      rec.data.text = `${rec.data.text} ${k}`;
      const t0 = performance.now();
      cmd.originAddHistory();
      snapshotMs.push(performance.now() - t0);
    }
    const added = cmd.history.length - steps;
    const after = heap();
    // Ten undos of one step each; the first ones also compile the code.
    const undoMs = [];
    for (let k = 0; k < 10; k++) {
      const t0 = performance.now();
      cmd.back();
      undoMs.push(performance.now() - t0);
    }
    return { snapshotMs, undoMs: undoMs.slice(3), added, heapMB: (after - before) / 1048576 };
  }, EDITS);
  await page.close();
  if (result.added !== EDITS) throw new Error(`${engine.name}: ${result.added} steps for ${EDITS} changes`);
  return result;
}

try {
  const results = new Map(engines.map((e) => [e.name, []]));
  for (let i = 0; i < runs; i++)
    for (const e of i % 2 ? [...engines].reverse() : engines) results.get(e.name).push(await oneRun(e));
  for (const e of engines) {
    const rs = results.get(e.name);
    const snaps = rs.flatMap((r) => r.snapshotMs.slice(5));
    console.log(
      JSON.stringify({
        engine: e.name,
        size,
        runs,
        snapshotMs: median(snaps).toFixed(2),
        snapshotP90Ms: [...snaps].sort((a, b) => a - b)[Math.floor(snaps.length * 0.9)].toFixed(2),
        undoMs: median(rs.flatMap((r) => r.undoMs)).toFixed(1),
        heapAfter50MB: median(rs.map((r) => r.heapMB)).toFixed(2),
        load: loadavg()[0].toFixed(1),
      }),
    );
  }
} finally {
  await context.close();
  for (const e of engines) await e.site.close();
  await rm(dir, { recursive: true, force: true });
}
