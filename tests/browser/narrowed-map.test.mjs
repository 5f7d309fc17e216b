// The map area narrowing in the shipped application (the properties panel opening, the window
// growing narrower): the selected topic is brought wholly into the map area that is left, with its
// selection frame and fold button, and not under the panel.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, mapDoc, node, startWith, topicOf, until } from "./shippedApp.mjs";

// Thirty-one topics in two levels; 시장 조사 is the first branch, at the map's upper right.
const details = (uid, n) =>
  Array.from({ length: n }, (_, i) => node(`${uid}${i}`, `${uid} 세부 항목 ${i + 1}`));
const DOC = mapDoc(
  "launch",
  "신제품 출시",
  node(
    "r",
    "신제품 출시",
    {},
    ["시장 조사", "제품 개발", "마케팅", "예산", "일정", "위험 관리"].map((text, i) =>
      node("abcdef"[i], text, {}, details("abcdef"[i], 4)),
    ),
  ),
);

let app;
before(async () => {
  app = await launchShippedApp();
});
after(() => app?.close());

const box = (locator) =>
  locator.evaluate((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });

/** Where the topic's whole drawing (frame and fold button) lies against the map area's edges. */
async function placeOf(page, text) {
  const topic = await box(topicOf(page, text));
  const stage = await box(page.locator(".bm-stage"));
  const panel = (await page.locator(".side-panel").count()) ? await box(page.locator(".side-panel")) : null;
  const inside =
    topic.left >= stage.left &&
    topic.top >= stage.top &&
    topic.right <= stage.right &&
    topic.bottom <= stage.bottom &&
    (!panel || topic.right <= panel.left);
  return { inside, topic, stage, panel };
}

async function openNote(page) {
  await page.locator('.rb-tab[data-tab="insert"]').click();
  await page.locator(".rb-btn", { hasText: "메모" }).click();
  await page.locator(".side-panel").waitFor();
}

const wholly = (page, what) =>
  until(
    `${what}: 시장 조사 wholly inside the map area`,
    () => placeOf(page, "시장 조사"),
    (p) => p.inside,
  );

for (const [width, height] of [
  [1280, 800],
  [800, 520],
]) {
  test(`삽입 › 메모 on the upper-right topic leaves it wholly in view beside the panel (${width}×${height})`, async () => {
    const page = await app.newPage();
    try {
      await page.setViewportSize({ width, height });
      await startWith(page, { docs: [DOC] });
      await topicOf(page, "시장 조사").click();
      await openNote(page);
      await wholly(page, "the panel opened");
    } finally {
      await page.close();
    }
  });
}

test("a selected topic partly past the edge is brought wholly into view when the panel opens", async () => {
  const page = await app.newPage();
  try {
    await startWith(page, { docs: [DOC] });
    // The map dragged right until the topic reaches past the map area's right edge.
    const { topic, stage } = await placeOf(page, "시장 조사");
    const from = { x: stage.left + 40, y: stage.bottom - 40 };
    const by = stage.right - topic.right + 30;
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + by, from.y, { steps: 8 });
    await page.mouse.up();
    const dragged = await placeOf(page, "시장 조사");
    assert.ok(
      dragged.topic.left < dragged.stage.right && dragged.topic.right > dragged.stage.right,
      `the topic reaches past the edge before the panel opens (${JSON.stringify(dragged)})`,
    );
    // Selected by a click on the part of it in view (dragging the map dropped the selection).
    await page.mouse.click(dragged.topic.left + 10, (dragged.topic.top + dragged.topic.bottom) / 2);
    await until(
      "시장 조사 selected",
      () => topicOf(page, "시장 조사").getAttribute("class"),
      (c) => c.includes("active"),
    );
    await openNote(page);
    await wholly(page, "the panel opened");
  } finally {
    await page.close();
  }
});

test("the window growing narrower with the panel open keeps the selected topic wholly in view", async () => {
  const page = await app.newPage();
  try {
    await startWith(page, { docs: [DOC] });
    await topicOf(page, "시장 조사").click();
    await openNote(page);
    await wholly(page, "the panel opened");
    await page.setViewportSize({ width: 900, height: 700 });
    await wholly(page, "the window narrowed");
  } finally {
    await page.close();
  }
});
