// Pan frames with and without an autosave in them, in the real window: per build (`--variant
// name=binary`), launches of the editor under Xvfb on a generated wide map, each settled, then
// rounds of a text edit, its undo and a child insert (which arm a save), then a pan of 60 frames as
// bench/window_bench.mjs pans. Builds are interleaved launch by launch. Per build it prints the
// frames' median, p95 and worst, those of the frames a save was under way in and of the others,
// and each launch's worst frame. Not a test.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/window_pan_saves.mjs [--runs 8]
//     [--size 10000] --variant before=path/to/brellowmarsh --variant after=build/brellowmarsh
import { parseArgs } from "node:util";
import { runRounds, startOnGeneratedMap } from "./windowEditor.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "8" },
    size: { type: "string", default: "10000" },
    variant: { type: "string", multiple: true, default: [] },
  },
});
const size = Number(values.size);
const variants = values.variant.map((v) => {
  const at = v.indexOf("=");
  return { name: v.slice(0, at), binary: v.slice(at + 1) };
});
if (variants.length === 0) throw new Error("give at least one --variant name=binary");

// After each step, the two frames that show it.
const SHOWN = `
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  await frame();
  await frame();`;

// The pan; per frame its interval and whether a save was under way in it.
const PAN = `
  const mm = window.__mm;
  const docs = window.__bmDocs;
  const saves = [];
  const write = docs.writeOnce;
  docs.writeOnce = function (...a) {
    const t = performance.now();
    return write.apply(this, a).finally(() => saves.push([t, performance.now()]));
  };
  await mm.whenSettled();
  const frames = [];
  let last = await new Promise((r) => requestAnimationFrame(r));
  for (let i = 0; i < 60; i++) {
    mm.view.translateXY(i < 30 ? -24 : 24, i < 30 ? -12 : 12);
    const now = await new Promise((r) => requestAnimationFrame(r));
    frames.push([last, now - last]);
    last = now;
  }
  await docs.flush();
  docs.writeOnce = write;
  return JSON.stringify(
    frames.map(([start, ms]) => [ms, saves.some(([a, b]) => a < start + ms && b > start)]),
  );`;

const results = new Map(variants.map((v) => [v.name, []]));
for (let i = 0; i < Number(values.runs); i++) {
  for (const v of variants) {
    const { editor } = await startOnGeneratedMap({ size, kind: "wide", binary: v.binary });
    try {
      await editor.waitFor(`return performance.getEntriesByName("bm-map-painted")[0] ? true : null;`, {
        timeout: 60000,
        message: "the map painted",
      });
      await new Promise((r) => setTimeout(r, 3000));
      await runRounds(editor, size, 4, SHOWN);
      results.get(v.name).push(JSON.parse(await editor.exec(PAN)));
    } finally {
      await editor.close();
    }
  }
}

const stats = (ms) => {
  const s = [...ms].sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(s.length * p))];
  return `${s.length} frames, median ${at(0.5).toFixed(0)} p95 ${at(0.95).toFixed(0)} max ${at(1).toFixed(0)}, over 50 ms: ${s.filter((x) => x > 50).length}`;
};
console.log(JSON.stringify({ date: new Date().toISOString(), size, runs: Number(values.runs) }));
for (const [name, runs] of results) {
  const all = runs.flat();
  console.log(`${name}:`);
  console.log(`  all:       ${stats(all.map(([ms]) => ms))}`);
  console.log(`  in a save: ${stats(all.filter(([, s]) => s).map(([ms]) => ms))}`);
  console.log(`  outside:   ${stats(all.filter(([, s]) => !s).map(([ms]) => ms))}`);
  console.log(
    `  each launch's worst: ${runs.map((r) => Math.max(...r.map(([ms]) => ms)).toFixed(0)).join(" ")}`,
  );
}
