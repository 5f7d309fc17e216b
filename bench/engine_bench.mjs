// Mind-map engine benchmark in Chromium: first draw of generated maps (setData until the render
// ended, and until the next frame) and the re-layout after one text change, with the number of
// nodes measured. Fonts are loaded before timing. Prints medians of several runs.
//   node bench/engine_bench.mjs [runs]
import { loadavg } from "node:os";
import { openEngine, startEnginePage } from "../tests/browser/enginePage.mjs";

const runs = Number(process.argv[2] ?? 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const env = await startEnginePage();
try {
  for (const [size, perf] of [
    [1000, false],
    [10000, false],
    [10000, true],
  ]) {
    for (const layout of ["logicalStructure", "mindMap"]) {
      const draws = [];
      const edits = [];
      for (let i = 0; i < runs; i++) {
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
        draws.push(draw);
        const uid = `n${Math.floor(size / 2)}`;
        // Texts made of characters already on the map, so that no font subset loads meanwhile.
        for (let k = 0; k < 3; k++) {
          await page.waitForTimeout(200);
          const text = `기획 디자인 ${i}${k} `.repeat(k + 1);
          const e0 = await cpu();
          const edit = await page.evaluate(([u, t]) => window.changeText(u, t), [uid, text]);
          edit.cpu = (await cpu()) - e0;
          edits.push(edit);
        }
        await page.close();
      }
      const row = {
        size,
        layout,
        performanceMode: perf,
        drawRenderMs: median(draws.map((d) => d.render)).toFixed(0),
        drawPaintedMs: median(draws.map((d) => d.painted)).toFixed(0),
        drawCpuMs: median(draws.map((d) => d.cpu)).toFixed(0),
        drawMeasured: median(draws.map((d) => d.measured)),
        editMs: median(edits.map((e) => e.render)).toFixed(1),
        editCpuMs: median(edits.map((e) => e.cpu)).toFixed(1),
        editMeasured: Math.max(...edits.map((e) => e.measured)),
        load: loadavg()[0].toFixed(1),
      };
      console.log(JSON.stringify(row));
    }
  }
} finally {
  await env.close();
}
