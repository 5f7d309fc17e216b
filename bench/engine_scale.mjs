// Side-by-side benchmark of our engine and mind-elixir on the same generated maps, in one Chromium
// run: the first draw (engine done, then two animation frames: "painted"), one text edit painted,
// and the JS heap (after gc(), precise memory info). Runs are interleaved engine by engine, each on
// a fresh page after a warm-up draw; prints medians of the counted runs as JSON lines.
//   node bench/engine_scale.mjs [--runs 5] [--sizes 1000,10000,100000] [--kinds balanced,wide]
//        [--only ours-normal,ours-perf,ours-perf-mindMap,elixir] [--profile DIR]
// --profile writes one Chromium CPU profile (.cpuprofile) per variant and map of the first run.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { serveFolder } from "../tests/browser/chromium.mjs";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const runs = Number(opt("runs", 5));
const sizes = opt("sizes", "1000,10000,100000").split(",").map(Number);
const kinds = opt("kinds", "balanced,wide").split(",");
const only = opt("only", "")?.split(",").filter(Boolean);
const profileDir = opt("profile", "");

// Performance mode is what the editor uses above 400 nodes; normal mode is timed up to 10,000.
const VARIANTS = [
  { name: "ours-normal", query: "engine=ours&layout=logicalStructure", upTo: 10000 },
  { name: "ours-perf", query: "engine=ours&perf=1&layout=logicalStructure", upTo: Infinity },
  { name: "ours-perf-mindMap", query: "engine=ours&perf=1&layout=mindMap", upTo: Infinity },
  { name: "elixir", query: "engine=elixir&layout=logicalStructure", upTo: Infinity },
].filter((v) => !only?.length || only.includes(v.name));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const mb = (bytes) => (bytes / 1048576).toFixed(1);

const here = fileURLToPath(new URL(".", import.meta.url));
const dir = await mkdtemp(join(tmpdir(), "bm-scale-"));
await build({
  configFile: false,
  root: join(here, "scale-page"),
  base: "/",
  logLevel: "error",
  build: { outDir: join(dir, "site"), emptyOutDir: true, assetsInlineLimit: 0, minify: process.env.BM_PAGE_MINIFY !== "0" },
});
const site = await serveFolder(join(dir, "site"));
const context = await chromium.launchPersistentContext(join(dir, "profile"), {
  executablePath: "/usr/bin/chromium",
  headless: true,
  viewport: { width: 1280, height: 800 },
  args: [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--js-flags=--expose-gc",
    "--enable-precise-memory-info",
  ],
});

/** One counted run on a fresh page: a warm-up draw, the timed draw, then three text edits. */
async function oneRun(variant, kind, size, run) {
  const page = await context.newPage();
  page.setDefaultTimeout(600_000);
  await page.goto(`${site.url}?${variant.query}`);
  await page.waitForSelector("body[data-ready='1']");
  await page.evaluate(() => window.drawGenerated("balanced", 50));
  const cdp = profileDir && run === 0 ? await page.context().newCDPSession(page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    await cdp.send("Profiler.start");
  }
  const draw = await page.evaluate(([k, n]) => window.drawGenerated(k, n), [kind, size]);
  const edits = [];
  for (let k = 0; k < 3; k++) {
    const text = `기획 디자인 ${run}${k} `.repeat(k + 1);
    edits.push(await page.evaluate(([id, t]) => window.editText(id, t), [`n${Math.floor(size / 2)}`, text]));
  }
  if (cdp) {
    const { profile } = await cdp.send("Profiler.stop");
    await writeFile(join(profileDir, `${variant.name}-${kind}-${size}.cpuprofile`), JSON.stringify(profile));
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
        const edits = rs.flatMap((r) => r.edits);
        console.log(
          JSON.stringify({
            size,
            kind,
            engine: v.name,
            runs: rs.length,
            drawMs: median(rs.map((r) => r.draw.render)).toFixed(0),
            paintedMs: median(rs.map((r) => r.draw.painted)).toFixed(0),
            editMs: median(edits.map((e) => e.render)).toFixed(1),
            editPaintedMs: median(edits.map((e) => e.painted)).toFixed(1),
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
  await site.close();
  await rm(dir, { recursive: true, force: true });
}
