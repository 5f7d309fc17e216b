// The map in the shipped application, as main.tsx mounts it over the preview back end: how the
// surfaces around the map follow it (theme and layout changes, the outline view, the mini toolbar,
// the status bar, the context menus and the shortcut list).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchShippedApp, mapDoc, node, startWith, storedDocs } from "./appShell.mjs";

let app;
let page;
before(async () => {
  app = await launchShippedApp();
  page = await app.newPage();
});
after(() => app?.close());

const plan = () =>
  mapDoc(
    "plan",
    "계획",
    node("r", "계획", {}, [
      node("a", "가지 A", {}, [node("a1", "잎 A1"), node("a2", "잎 A2")]),
      node("b", "가지 B", {}, [node("b1", "잎 B1")]),
    ]),
  );

const topic = (text) => page.locator(".mm-node", { hasText: text }).first();
const statusButton = (label) => page.locator(`.status-bar button[aria-label^="${label}"]`);
const shown = (selector) => page.locator(selector).isVisible();

/** Reads `read()` until `ok` accepts it, or fails saying `what`; answers the last reading. */
async function until(what, read, ok = Boolean) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > deadline) assert.fail(`never happened: ${what} (last: ${JSON.stringify(value)})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Every topic's text with the fill of its shape and the colour of its text, in drawing order. */
const drawnLook = () =>
  page.evaluate(() =>
    [...document.querySelectorAll(".mm-node")].map((g) =>
      [
        g.textContent.trim(),
        g.querySelector(".mm-node-shape")?.getAttribute("fill"),
        g.querySelector("text")?.getAttribute("fill"),
      ].join(" "),
    ),
  );

test("a theme or layout change draws every topic as reopening the map draws it", async () => {
  const cases = [
    { menu: "단청", item: '.rb-theme:has-text("밤하늘")', saved: (m) => m.bmapTheme?.id === "bamhaneul" },
    {
      menu: "마인드맵",
      item: '.rb-tile:has-text("조직도")',
      saved: (m) => m.layout === "catalogOrganization",
    },
  ];
  for (const { menu, item, saved } of cases) {
    await startWith(page, { docs: [plan()] });
    await page.click(".rb-tab[data-tab=format]");
    await page.click(`[data-menu-trigger] button:has-text("${menu}")`);
    await page.click(item);
    await page.keyboard.press("Escape");
    await until(
      `${item} saved`,
      () => storedDocs(page),
      (docs) => saved(docs.plan.mindMap),
    );
    const drawn = await drawnLook();
    // The saved map opened afresh is drawn whole in its look: the change must have drawn the same.
    await page.reload();
    const reopened = await until("the map reopened", drawnLook, (look) => look.length === drawn.length);
    assert.deepEqual(drawn, reopened, item);
  }
});
