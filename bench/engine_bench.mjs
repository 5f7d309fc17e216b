// Mind-map engine benchmark in Chromium: first draw of generated maps (setData until the render
// ended, and until the next frame), the re-layout after one text change with the number of nodes
// measured, and the undo snapshot that follows the change. Fonts are loaded before timing. Prints
// medians of several runs.
//   node bench/engine_bench.mjs [runs] [--against CHECKOUT] [--layouts NAME,NAME]
// The fishbone and organisation charts are timed at 10,000 nodes beside the mind map and the
// logical structure; --layouts keeps only the rows of the layouts named.
// With --against the same runs are made on another checkout's engine (for example the commit before
// a change), alternating with this one's run by run, so that a shared machine's changing load falls
// on both alike; each row then names its page ("this" or "other").
import { loadavg } from "node:os";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { openEngine, startEnginePage } from "../tests/browser/enginePage.mjs";

const args = process.argv.slice(2);
const at = args.indexOf("--against");
const against = at >= 0 ? resolve(args.splice(at, 2)[1] ?? "") : null;
const only = args.indexOf("--layouts");
const onlyLayouts = only >= 0 ? (args.splice(only, 2)[1] ?? "").split(",") : null;
const runs = Number(args[0] ?? 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** One run: a fresh page, a warm-up draw, the timed draw, then three text changes. */
async function oneRun(env, size, layout, perf, i) {
  const page = await openEngine(env, perf ? "?perf=1" : "");
  // The page's main-thread CPU time, which a busy machine inflates far less than wall time.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
  const cpu = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "ThreadTime").value * 1000;
  };
  // One unmeasured warm-up draw so that code is compiled, then the timed one on a fresh map.
  await page.evaluate(([l]) => window.drawGenerated(50, l), [layout]);
  const c0 = await cpu();
  const draw = await page.evaluate(([n, l]) => window.drawGenerated(n, l), [size, layout]);
  draw.cpu = (await cpu()) - c0;
  // The undo snapshot runs after the history throttle, outside the edit's render: timed on its own.
  await page.evaluate(() => {
    const cmd = window.mindMap.command;
    const take = cmd.originAddHistory;
    window.snapshotMs = [];
    cmd.originAddHistory = function (...a) {
      const t = performance.now();
      take.apply(this, a);
      window.snapshotMs.push(performance.now() - t);
    };
  });
  const uid = `n${Math.floor(size / 2)}`;
  const edits = [];
  // Texts made of characters already on the map, so that no font subset loads meanwhile.
  for (let k = 0; k < 3; k++) {
    await page.waitForTimeout(200);
    const text = `기획 디자인 ${i}${k} `.repeat(k + 1);
    const e0 = await cpu();
    const edit = await page.evaluate(([u, t]) => window.changeText(u, t), [uid, text]);
    edit.cpu = (await cpu()) - e0;
    edits.push(edit);
  }
  await page.waitForTimeout(200);
  const snapshots = await page.evaluate(() => window.snapshotMs);
  await page.close();
  return { draw, edits, snapshots };
}

const here = fileURLToPath(new URL(".", import.meta.url));
const pages = [{ name: "this", env: await startEnginePage() }];
if (against) {
  // The other checkout's own test page, which builds against its own engine sources.
  const dir = relative(join(here, "../tests/browser"), join(against, "tests/browser/engine-page"));
  pages.unshift({ name: "other", env: await startEnginePage(dir) });
}
try {
  const base = ["logicalStructure", "mindMap"];
  for (const [size, perf, layouts] of [
    [1000, false, base],
    [10000, false, [...base, "fishbone", "organizationStructure", "catalogOrganization"]],
    [10000, true, base],
  ]) {
    for (const layout of layouts) {
      if (onlyLayouts && !onlyLayouts.includes(layout)) continue;
      const results = new Map(pages.map((p) => [p.name, []]));
      for (let i = 0; i < runs; i++) {
        for (const p of i % 2 ? [...pages].reverse() : pages)
          results.get(p.name).push(await oneRun(p.env, size, layout, perf, i));
      }
      for (const p of pages) {
        const rs = results.get(p.name);
        const draws = rs.map((r) => r.draw);
        const edits = rs.flatMap((r) => r.edits);
        const row = {
          ...(against ? { page: p.name } : {}),
          size,
          layout,
          performanceMode: perf,
          drawRenderMs: median(draws.map((d) => d.render)).toFixed(0),
          drawPaintedMs: median(draws.map((d) => d.painted)).toFixed(0),
          drawCpuMs: median(draws.map((d) => d.cpu)).toFixed(0),
          drawMeasured: median(draws.map((d) => d.measured)),
          editMs: median(edits.map((e) => e.render)).toFixed(1),
          editMaxMs: Math.max(...edits.map((e) => e.render)).toFixed(1),
          editCpuMs: median(edits.map((e) => e.cpu)).toFixed(1),
          editMeasured: Math.max(...edits.map((e) => e.measured)),
          snapshotMs: median(rs.flatMap((r) => r.snapshots)).toFixed(1),
          load: loadavg()[0].toFixed(1),
        };
        console.log(JSON.stringify(row));
      }
    }
  }
} finally {
  for (const p of pages) await p.env.close();
}
