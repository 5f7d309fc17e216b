// A summary in the shipped application: 삽입 › 요약 on two topics draws a small box around its text
// beside them, in each layout and in the light and the dark look, and leaves the topics to clicks.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { launchShippedApp, mapDoc, node, startWith, until } from "./shippedApp.mjs";

const resultsDir = join(resolve(import.meta.dirname, "../.."), "test-results");

let app;
before(async () => {
  app = await launchShippedApp();
});
after(() => app?.close());

/** The test map in a layout; in the dark look, with the dark map theme too. */
const map = (layout, colorScheme) =>
  mapDoc(
    "sum",
    "요약 시험",
    node("r", "계획", {}, [node("a", "가지 A", {}, [node("a1", "잎 하나"), node("a2", "잎 둘")])]),
    { layout, ...(colorScheme === "dark" ? { bmapTheme: { id: "bamhaneul" } } : {}) },
  );

/** The window box of a drawn topic's outline, by the topic's text. */
const shapeBox = (page, text) =>
  page.evaluate((t) => {
    const g = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === t);
    const r = (g?.querySelector(".mm-node-shape") ?? g)?.getBoundingClientRect();
    return r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
  }, text);

/** The window box of the drawn summary's outline, or null while there is none. */
const summaryBox = (page) =>
  page.evaluate(() => {
    const g = document.querySelector(".mm-node[class*=generalization_]");
    const r = g?.querySelector(".mm-node-shape")?.getBoundingClientRect();
    return r
      ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom, text: g.textContent.trim() }
      : null;
  });

const layouts = [
  // Where the summary stands from the topics it sums up: after them along the branch's direction.
  { layout: "logicalStructure", side: "right" },
  { layout: "mindMap", side: "right" },
  { layout: "organizationStructure", side: "below" },
];

for (const colorScheme of ["light", "dark"]) {
  test(`삽입 › 요약 draws a small summary beside its two topics, which stay clickable (${colorScheme})`, async () => {
    const page = await app.newPage();
    for (const { layout, side } of layouts) {
      await startWith(page, { docs: [map(layout, colorScheme)], settings: { uiTheme: colorScheme } });
      await page.locator(".mm-node", { hasText: "잎 하나" }).first().click();
      await page
        .locator(".mm-node", { hasText: "잎 둘" })
        .first()
        .click({ modifiers: ["Control"] });
      await page.click(".rb-tab[data-tab=insert]");
      await page.click('.rb-strip button:has-text("요약")');
      const box = await until(`a summary drawn (${layout})`, () => summaryBox(page));
      await page.keyboard.press("Escape");
      const one = await shapeBox(page, "잎 하나");
      const two = await shapeBox(page, "잎 둘");
      const w = box.right - box.left;
      const h = box.bottom - box.top;
      // Around its text: a line's height, a few words wide (the fault drew it about 1,900 units wide).
      assert.ok(w > 10 && w < 200 && h > 10 && h < 70, `${layout}: summary is ${w} × ${h}`);
      const beside =
        side === "right"
          ? box.left >= Math.max(one.right, two.right) &&
            box.top < Math.max(one.bottom, two.bottom) &&
            box.bottom > Math.min(one.top, two.top)
          : box.top >= Math.max(one.bottom, two.bottom) &&
            box.left < Math.max(one.right, two.right) &&
            box.right > Math.min(one.left, two.left);
      assert.ok(
        beside,
        `${layout}: summary ${JSON.stringify(box)} is not ${side} of ${JSON.stringify([one, two])}`,
      );
      mkdirSync(resultsDir, { recursive: true });
      await page.screenshot({ path: join(resultsDir, `summary-${layout}-${colorScheme}.png`) });
      // A click at each topic's centre reaches that topic, not a shape drawn over it.
      for (const [text, b] of [
        ["잎 하나", one],
        ["잎 둘", two],
      ]) {
        await page.mouse.click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        await until(
          `${text} selected by a click at its centre (${layout})`,
          () => page.evaluate(() => document.querySelector(".mm-node.active")?.textContent.trim()),
          (t) => t === text,
        );
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
