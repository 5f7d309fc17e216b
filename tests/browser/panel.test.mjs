// The mini toolbar and the side panel in Chromium, composed as the application does over the browser
// preview backend: which buttons a multiple selection keeps, and that visiting the link field of a
// node linked to another map leaves that link alone.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import react from "@vitejs/plugin-react";
import { openEngine, settled, startEnginePage, until } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("panel-page", { plugins: [react()] });
});
after(async () => {
  await env?.close();
});

const MAP_LINK = "brellowmarsh://map/%EA%B3%84%ED%9A%8D";
const doc = (id, root) => ({ id, title: id, mtime: 1, mindMap: { layout: "mindMap", root } });
const DOCS = {
  지금: doc("지금", {
    data: { text: "지금", uid: "root" },
    children: [
      { data: { text: "가", uid: "A", hyperlink: MAP_LINK, hyperlinkTitle: "계획" }, children: [] },
      { data: { text: "나", uid: "B" }, children: [] },
    ],
  }),
  계획: doc("계획", { data: { text: "계획", uid: "p" }, children: [] }),
};

async function open() {
  const page = await openEngine(env);
  await page.evaluate((docs) => {
    localStorage.clear();
    localStorage.setItem("bmap-mock-docs", JSON.stringify(docs));
    // A returning user: the onboarding (a dialog the page would draw) does not hold the keys.
    localStorage.setItem(
      "bmap-mock-settings",
      JSON.stringify({ lastMap: "지금", prefs: { onboarded: true } }),
    );
  }, DOCS);
  await page.reload();
  await page.waitForSelector("body[data-ready='1']");
  // Opened, drawn and fitted: the document host has nothing left to do.
  await until(
    page,
    () =>
      page.evaluate(
        () => window.__bmSettled?.() === true && window.mindMap.renderer.findNodeByUid("B")?.group != null,
      ),
    "the stored map to be drawn",
  );
  return page;
}

/** Clicks a node near its left edge (its link icon, on the right, would follow the link). */
async function clickNode(page, uid, control = false) {
  const box = await page.evaluate((u) => {
    const r = window.mindMap.renderer.findNodeByUid(u).group.node.getBoundingClientRect();
    return { x: r.left + 8, y: r.top + r.height / 2 };
  }, uid);
  if (control) await page.keyboard.down("Control");
  await page.mouse.click(box.x, box.y);
  if (control) await page.keyboard.up("Control");
  await settled(page);
}

const toolbarButtons = (page) =>
  page.$$eval("[data-testid=minibar] [data-mini]", (els) => els.map((e) => e.dataset.mini));

test("two selected nodes hide the add, note and AI buttons of the mini toolbar", async () => {
  const page = await open();
  try {
    await clickNode(page, "A");
    await until(page, async () => (await toolbarButtons(page)).includes("note"), "the toolbar for one node");
    assert.deepEqual(await toolbarButtons(page), [
      "child",
      "bold",
      "color",
      "fill",
      "sticker",
      "prio",
      "note",
      "ai",
      "more",
    ]);
    await clickNode(page, "B", true);
    await until(
      page,
      () => page.evaluate(() => window.mindMap.renderer.activeNodeList.length === 2),
      "two selected nodes",
    );
    await until(
      page,
      async () => !(await toolbarButtons(page)).includes("note"),
      "the toolbar for two nodes",
    );
    assert.deepEqual(await toolbarButtons(page), ["bold", "color", "fill", "sticker", "prio", "more"]);
  } finally {
    await page.close();
  }
});

test("Ctrl+L on a node linked to another map, then leaving the field, keeps the map link", async () => {
  const page = await open();
  try {
    await clickNode(page, "A");
    await page.keyboard.press("Control+l");
    await until(
      page,
      () => page.evaluate(() => document.activeElement?.dataset?.field === "link"),
      "the link field to take the focus",
    );
    assert.equal(await page.inputValue("[data-field=link]"), "");
    assert.equal(await page.getAttribute("[data-field=link]", "placeholder"), "다른 맵에 연결됨");
    await page.keyboard.press("Tab");
    await settled(page);
    assert.notEqual(await page.evaluate(() => document.activeElement?.dataset?.field), "link");
    assert.equal(
      await page.evaluate(() => window.mindMap.renderer.findNodeByUid("A").getData("hyperlink")),
      MAP_LINK,
    );
    assert.equal(await page.inputValue(".props-maplink"), "계획");
    assert.equal(await page.evaluate(() => localStorage.getItem("bmap.panel")), "true");
  } finally {
    await page.close();
  }
});
