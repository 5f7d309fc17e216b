// Performance mode draws only what lies near the view; what shows on screen must be the very same
// pixels as the full drawing, in the layouts whose lines run differently, before and after panning.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { openEngine, repoRoot, settled, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage();
});
after(async () => {
  await env?.close();
});

// Where the view goes after the first draw: moves of the map in screen pixels.
const PANS = [
  [0, 0],
  [-900, -2600],
  [700, 1500],
];

async function shots(query, layout) {
  const page = await openEngine(env, query);
  await page.evaluate((l) => window.drawGenerated(1500, l), layout);
  const images = [];
  for (const [x, y] of PANS) {
    await page.evaluate(([dx, dy]) => window.mindMap.view.translateXY(dx, dy), [x, y]);
    await settled(page);
    images.push(await page.screenshot());
  }
  const drawn = await page.evaluate(() => document.querySelectorAll("svg path[d]").length);
  await page.close();
  return { images, drawn };
}

for (const layout of ["logicalStructure", "mindMap", "organizationStructure", "fishbone"]) {
  test(`performance mode shows the same pixels as the full drawing (${layout})`, async () => {
    const full = await shots("", layout);
    const culled = await shots("?perf=1", layout);
    // The mode did leave lines out, or the comparison would prove nothing.
    assert.ok(culled.drawn < full.drawn / 2, `lines: ${culled.drawn} of ${full.drawn}`);
    for (let i = 0; i < PANS.length; i++) {
      if (full.images[i].equals(culled.images[i])) continue;
      const dir = join(repoRoot, "test-results");
      await mkdir(dir, { recursive: true });
      await writeFile(join(dir, `perf-${layout}-${i}-full.png`), full.images[i]);
      await writeFile(join(dir, `perf-${layout}-${i}-performance.png`), culled.images[i]);
      assert.fail(`view ${i} differs; both images are in test-results/`);
    }
  });
}
