// The first view of a map in the built page: a map that fits at a readable size opens fitted; a
// large one opens at actual size centred on its root instead of as a hairline below the zoom
// slider's minimum.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchShippedApp, startWith } from "./shippedApp.mjs";

/** A root with `branches` branches of `leaves` leaves each. */
function map(branches, leaves) {
  const node = (text, children = []) => ({ data: { text }, children });
  const root = node(
    "큰 지도",
    Array.from({ length: branches }, (_, b) =>
      node(
        `가지 ${b}`,
        Array.from({ length: leaves }, (_, l) => node(`항목 ${b}-${l}`)),
      ),
    ),
  );
  return { layout: "mindMap", root };
}

test("a map opens fitted when it can be read whole, else at 100 % centred on its root", async () => {
  const app = await launchShippedApp();
  const cases = [
    { name: "three branches", mindMap: map(3, 0), percent: (p) => p >= 20, centred: false },
    { name: "1,000 nodes", mindMap: map(30, 33), percent: (p) => p === 100, centred: true },
  ];
  try {
    const page = await app.newPage();
    for (const { name, mindMap, percent, centred } of cases) {
      // The view is set once the opened map has been drawn, which `large` waits for.
      await startWith(page, { docs: [{ id: "m", title: "큰 지도", mtime: 1, mindMap }], large: true });
      const shown = Number((await page.textContent(".zoom-percent")).replace("%", ""));
      assert.ok(percent(shown), `${name}: opened at ${shown} %`);
      const { container, root } = await page.evaluate(() => {
        const box = (el) => el.getBoundingClientRect().toJSON();
        const rootNode = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent === "큰 지도");
        return { container: box(rootNode.ownerSVGElement), root: box(rootNode) };
      });
      if (centred) {
        assert.ok(
          Math.abs(root.x + root.width / 2 - (container.x + container.width / 2)) < 2,
          `${name}: centred across`,
        );
        assert.ok(
          Math.abs(root.y + root.height / 2 - (container.y + container.height / 2)) < 2,
          `${name}: centred down`,
        );
      } else {
        assert.ok(
          root.x >= container.x && root.x + root.width <= container.x + container.width,
          `${name}: in view`,
        );
      }
    }
  } finally {
    await app.close();
  }
});
