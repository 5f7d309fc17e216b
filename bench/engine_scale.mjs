// Side-by-side benchmark of our engine and mind-elixir on the same generated maps, in one Chromium
// run: the first draw (engine done, then two animation frames: "painted"), one text edit painted,
// and the JS heap (after gc(), precise memory info). Runs are interleaved engine by engine, each on
// a fresh page after a warm-up draw; prints medians of the counted runs as JSON lines.
//   node bench/engine_scale.mjs [--runs 5] [--sizes 1000,10000,100000] [--kinds balanced,wide]
//        [--only ours-normal,ours-perf,ours-perf-mindMap,elixir] [--profile DIR] [--against DIR]
//        [--edits N]
// --profile writes one Chromium CPU profile (.cpuprofile) per variant and map of the first run.
// --edits N makes N text edits per run (3 by default); the edit columns are the first three, the
// first ones after the draw, and with more, "steady" columns give the median of the later ones.
// --against DIR also times the engine of another checkout (for example `git archive` of an earlier
// commit unpacked into DIR): its rows are named "before-…" and run interleaved with the others.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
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
const editCount = Math.max(3, Number(opt("edits", 3)));
const sizes = opt("sizes", "1000,10000,100000").split(",").map(Number);
const kinds = opt("kinds", "balanced,wide").split(",");
const only = opt("only", "")?.split(",").filter(Boolean);
const profileDir = opt("profile", "");
const against = opt("against", "");

// Performance mode is what the editor uses above 400 nodes; normal mode is timed up to 10,000.
const OURS = [
  { name: "ours-normal", query: "engine=ours&layout=logicalStructure", upTo: 10000 },
  { name: "ours-perf", query: "engine=ours&perf=1&layout=logicalStructure", upTo: Infinity },
  { name: "ours-perf-mindMap", query: "engine=ours&perf=1&layout=mindMap", upTo: Infinity },
];
const VARIANTS = [
  ...OURS,
  ...(against ? OURS.map((v) => ({ ...v, name: `before-${v.name.slice(5)}`, site: "before" })) : []),
  { name: "elixir", query: "engine=elixir&layout=logicalStructure", upTo: Infinity },
].filter((v) => !only?.length || only.includes(v.name) || only.includes(v.name.replace("before-", "ours-")));

const mb = (bytes) => (bytes / 1048576).toFixed(1);

const dir = await mkdtemp(join(tmpdir(), "bm-scale-"));
const minify = { minify: process.env.BM_PAGE_MINIFY !== "0" };
const sites = { ours: await buildSite("bench/scale-page", join(dir, "site"), minify) };
if (against) sites.before = await buildSiteIn(against, "bench/scale-page", join(dir, "before"), minify);
const context = await launchChromium(join(dir, "profile"), {
  viewport: { width: 1280, height: 800 },
  args: ["--js-flags=--expose-gc", "--enable-precise-memory-info"],
});

/** One counted run on a fresh page: a warm-up draw, the timed draw, then the text edits. */
async function oneRun(variant, kind, size, run) {
  const page = await context.newPage();
  page.setDefaultTimeout(600_000);
  await page.goto(`${sites[variant.site ?? "ours"].url}?${variant.query}`);
  await page.waitForSelector("body[data-ready='1']");
  await page.evaluate(() => window.drawGenerated("balanced", 50));
  // The page's main-thread CPU time, which a busy machine inflates far less than wall time.
  const perf = await page.context().newCDPSession(page);
  await perf.send("Performance.enable", { timeDomain: "threadTicks" });
  const cpu = async () => {
    const { metrics } = await perf.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "ThreadTime").value * 1000;
  };
  const cdp = profileDir && run === 0 ? perf : null;
  const profile = async (what, fn) => {
    if (!cdp) return fn();
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    await cdp.send("Profiler.start");
    const result = await fn();
    const { profile: p } = await cdp.send("Profiler.stop");
    await writeFile(
      join(profileDir, `${variant.name}-${kind}-${size}-${what}.cpuprofile`),
      JSON.stringify(p),
    );
    return result;
  };
  const c0 = await cpu();
  const draw = await profile("draw", () =>
    page.evaluate(([k, n]) => window.drawGenerated(k, n), [kind, size]),
  );
  draw.cpu = (await cpu()) - c0;
  const edits = [];
  for (let k = 0; k < editCount; k++) {
    // The undo snapshot of the change before has been taken, outside the timed edit.
    await page.evaluate(() => window.settled());
    const text = `기획 디자인 ${run}${k} `.repeat((k % 3) + 1);
    const e0 = await cpu();
    const edit = await profile(`edit${k}`, () =>
      page.evaluate(([id, t]) => window.editText(id, t), [`n${Math.floor(size / 2)}`, text]),
    );
    edit.cpu = (await cpu()) - e0;
    edits.push(edit);
  }
  await page.close();
  return { draw, edits };
}

try {
  for (const size of sizes) {
    for (const kind of kinds) {
      const variants = VARIANTS.filter((v) => size <= v.upTo);
      const results = new Map(variants.map((v) => [v.name, []]));
      for (let run = 0; run < runs; run++) {
        // Interleaved, the order turning every run, so that a shared machine's load falls on all alike.
        const order = variants.map((_, i) => variants[(i + run) % variants.length]);
        for (const v of order) results.get(v.name).push(await oneRun(v, kind, size, run));
      }
      for (const v of variants) {
        const rs = results.get(v.name);
        const edits = rs.flatMap((r) => r.edits.slice(0, 3));
        const steady = rs.flatMap((r) => r.edits.slice(3));
        console.log(
          JSON.stringify({
            size,
            kind,
            engine: v.name,
            runs: rs.length,
            drawMs: median(rs.map((r) => r.draw.render)).toFixed(0),
            paintedMs: median(rs.map((r) => r.draw.painted)).toFixed(0),
            drawCpuMs: median(rs.map((r) => r.draw.cpu)).toFixed(0),
            editMs: median(edits.map((e) => e.render)).toFixed(1),
            editPaintedMs: median(edits.map((e) => e.painted)).toFixed(1),
            editCpuMs: median(edits.map((e) => e.cpu)).toFixed(1),
            ...(steady.length && {
              steadyEditMs: median(steady.map((e) => e.render)).toFixed(1),
              steadyEditPaintedMs: median(steady.map((e) => e.painted)).toFixed(1),
              steadyEditCpuMs: median(steady.map((e) => e.cpu)).toFixed(1),
            }),
            drawnNodes: median(rs.map((r) => r.draw.drawn)),
            heapBeforeMB: mb(median(rs.map((r) => r.draw.heapBefore))),
            heapPeakMB: mb(
              median(rs.map((r) => Math.max(r.draw.heapPeak, ...r.edits.map((e) => e.heapPeak)))),
            ),
            load: loadavg()[0].toFixed(1),
          }),
        );
      }
    }
  }
} finally {
  await context.close();
  for (const site of Object.values(sites)) await site.close();
  await rm(dir, { recursive: true, force: true });
}
