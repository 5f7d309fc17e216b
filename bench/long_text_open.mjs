// How long a map whose one topic holds a megabyte of text takes to open, beside the same map with a
// short topic. In the real window (WebKitGTK) under Xvfb: the editor started as a returning user
// whose last map it is, timed by the page's own marks from the start of its navigation to the map
// drawn and to the first frame with it ("bm-map-drawn", "bm-map-painted"). Then, for comparison,
// the built page in Chromium over the preview back end, reloaded on each map, timed the same way.
// Launches alternate between the two maps, so that the machine's load falls on both alike. Not a
// test; the figures go to docs/benchmarks.md.
//
//   bash scripts/build.sh && xvfb-run -a -s "-screen 0 1280x800x24" node bench/long_text_open.mjs
//     [--runs 7] [--no-chromium]
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { launchShippedApp } from "../tests/browser/shippedApp.mjs";
import { makeSandbox, startEditor, writeMapFile } from "../tests/window/webdriver.mjs";
import { median } from "./pageSites.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "7" },
    "no-chromium": { type: "boolean", default: false },
  },
});
const runs = Number(values.runs);

// The text of the page test (tests/browser/safety.test.mjs): 1,050,000 UTF-16 units.
const LONG = "가나다라마바사아자차카타파하 ".repeat(70_000);
const MAPS = { "짧은 글": "짧은 가지", "긴 글": LONG };
const root = (id) => ({
  data: { text: id, uid: "r" },
  children: [{ data: { text: MAPS[id], uid: "c" }, children: [] }],
});

const MARKS = `const d = performance.getEntriesByName("bm-map-drawn")[0];
  const p = performance.getEntriesByName("bm-map-painted")[0];
  return d && p ? [d.startTime, p.startTime] : null;`;
// How much of the topic's text is drawn: the beginning only, for the long one.
const SHOWN = `return [...document.querySelectorAll(".mm-text-node-wrap")].map((t) => t.textContent).join("").length;`;

async function windowOpen(id) {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, id, { layout: "logicalStructure", root: root(id) });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ prefs: { onboarded: true }, lastMap: id }),
  );
  const editor = await startEditor({ sandbox });
  try {
    const [drawn, painted] = await editor.waitFor(MARKS, { timeout: 120000, message: `${id} painted` });
    return { drawn, painted, shown: await editor.exec(SHOWN) };
  } finally {
    await editor.close();
  }
}

async function chromiumOpens() {
  const app = await launchShippedApp();
  const out = { "짧은 글": [], "긴 글": [] };
  try {
    const page = await app.newPage();
    const docs = Object.fromEntries(
      Object.keys(MAPS).map((id) => [
        id,
        { id, title: id, mtime: 1, mindMap: { layout: "logicalStructure", root: root(id) } },
      ]),
    );
    // One unrecorded opening warms the browser's caches, as the window's file cache is warm.
    for (let i = -1; i < runs; i++) {
      for (const id of Object.keys(MAPS)) {
        await page.evaluate(
          ({ settings, docs }) => {
            localStorage.clear();
            localStorage.setItem("bmap-mock-settings", settings);
            localStorage.setItem("bmap-mock-docs", docs);
          },
          {
            settings: JSON.stringify({ prefs: { onboarded: true }, lastMap: id }),
            docs: JSON.stringify(docs),
          },
        );
        await page.reload();
        const handle = await page.waitForFunction(new Function(MARKS), null, {
          polling: 20,
          timeout: 120000,
        });
        const [drawn, painted] = await handle.jsonValue();
        const shown = await page.evaluate(new Function(SHOWN));
        if (i >= 0) out[id].push({ drawn, painted, shown });
      }
    }
  } finally {
    await app.close();
  }
  return out;
}

const summary = (engine, id, rs) => ({
  engine,
  map: id,
  runs: rs.length,
  drawnMinMs: Math.round(Math.min(...rs.map((r) => r.drawn))),
  drawnMedianMs: Math.round(median(rs.map((r) => r.drawn))),
  paintedMedianMs: Math.round(median(rs.map((r) => r.painted))),
  unitsShown: median(rs.map((r) => r.shown)),
});

console.error(
  `${cpus().length} CPUs, ${cpus()[0].model}; load average ${loadavg().map((l) => l.toFixed(1))}`,
);
const windowRuns = { "짧은 글": [], "긴 글": [] };
await windowOpen("짧은 글"); // unrecorded: the first launch fills the file cache
for (let i = 0; i < runs; i++) for (const id of Object.keys(MAPS)) windowRuns[id].push(await windowOpen(id));
const rows = Object.entries(windowRuns).map(([id, rs]) => summary("window (WebKitGTK)", id, rs));
if (!values["no-chromium"])
  for (const [id, rs] of Object.entries(await chromiumOpens())) rows.push(summary("Chromium", id, rs));
for (const row of rows) console.log(JSON.stringify(row));
console.error(`load average at the end ${loadavg().map((l) => l.toFixed(1))}`);
