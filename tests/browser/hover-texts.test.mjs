// Hover texts in the shipped application, driven by the real pointer: a control's hover text goes
// when the control is pressed and stays away while the menu or dialog it opened is open, and none
// outlives its control.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, mapDoc, node, startWith, topicOf, until } from "./shippedApp.mjs";

const DOC = mapDoc(
  "plan",
  "계획",
  node("r", "계획", {}, [node("a", "가지 A", {}, [node("a1", "잎 A1")]), node("b", "가지 B")]),
);

// A hover text shows after the pointer rests about 0.6 s; one that has not come back after well
// over twice that rest is taken to stay away.
const REST_MS = 1500;

let app;
let page;
before(async () => {
  app = await launchShippedApp();
  page = await app.newPage();
});
after(() => app?.close());

/** The hover text shown now, or "" when none shows. */
const shownText = () =>
  page.evaluate(() => {
    const box = document.querySelector(".hover-text");
    return box && !box.hidden && box.getClientRects().length ? box.textContent : "";
  });

/** Every text the hover text shows from now on, in order. */
const recordShown = () =>
  page.evaluate(() => {
    window.__hoverLog = [];
    const box = document.querySelector(".hover-text");
    new MutationObserver(() => {
      if (!box.hidden) window.__hoverLog.push(box.textContent);
    }).observe(box, { attributes: true, childList: true, characterData: true, subtree: true });
  });
const shownSince = () => page.evaluate(() => window.__hoverLog);

async function centreOf(locator) {
  const b = await locator.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/** Rests the pointer on `locator` until its hover text shows; answers the pointer's place. */
async function hoverUntilShown(locator, text) {
  const at = await centreOf(locator);
  await page.mouse.move(at.x - 3, at.y);
  await page.mouse.move(at.x, at.y);
  await until(`the hover text "${text}"`, shownText, (t) => t === text);
  return at;
}

/** Small moves over a spot, as a hand resting on the mouse makes. */
async function wiggle({ x, y }) {
  for (const [dx, dy] of [
    [1, 0],
    [2, 1],
    [-1, 1],
    [0, -1],
    [0, 0],
  ])
    await page.mouse.move(x + dx, y + dy);
}

/** Nothing shows while the pointer rests on the pressed control. */
async function staysAway(at, what) {
  await wiggle(at);
  const came = await page
    .waitForFunction(
      () => {
        const box = document.querySelector(".hover-text");
        return box && !box.hidden;
      },
      null,
      { timeout: REST_MS },
    )
    .then(
      () => true,
      () => false,
    );
  assert.equal(came, false, `no hover text came back ${what} (it showed "${await shownText()}")`);
}

const ribbonMenus = [
  { tab: "format", label: "단청", menu: "theme" },
  { tab: "format", label: "채우기", text: "채우기 색", menu: "fill", topic: true },
  { tab: "format", label: "모양", menu: "shape", topic: true },
  { tab: "format", label: "글꼴", menu: "font" },
  { tab: "file", label: "다른 형식", text: "내보내기 (Ctrl+Shift+E)", menu: "export" },
];

for (const { tab, label, text = label, menu, topic } of ribbonMenus) {
  test(`the ribbon's ${label} drop-down: its hover text goes when pressed and stays away while its menu is open`, async () => {
    await startWith(page, { docs: [DOC] });
    if (topic) await topicOf(page, "가지 A").click();
    await page.locator(`.rb-tab[data-tab="${tab}"]`).click();
    const trigger = page.locator(".rb-menu .rb-btn", { hasText: label }).first();
    const at = await hoverUntilShown(trigger, text);
    await recordShown();
    await page.mouse.down();
    assert.equal(await shownText(), "", "gone as the button is pressed");
    await page.mouse.up();
    await page.locator(`[data-ribbon-menu="${menu}"]`).waitFor();
    await staysAway(at, "over the button");
    // Into the menu and back onto its button: the menu is still open.
    const first = await centreOf(page.locator(`[data-ribbon-menu="${menu}"] button`).first());
    await page.mouse.move(first.x, first.y, { steps: 4 });
    await page.mouse.move(at.x, at.y, { steps: 4 });
    await staysAway(at, "on the way back to the button");
    assert.ok(await page.locator(`[data-ribbon-menu="${menu}"]`).isVisible(), "the menu is still open");
    assert.ok(!(await shownSince()).includes(text), `"${text}" never showed again while the menu was open`);
  });
}

test("a button whose hover text changes as it is pressed shows neither while the pointer rests on it", async () => {
  await startWith(page, { docs: [DOC] });
  const fold = page.locator(".rb-collapse");
  const at = await hoverUntilShown(fold, await fold.getAttribute("title"));
  await page.mouse.down();
  assert.equal(await shownText(), "");
  await page.mouse.up();
  await until(
    "the ribbon folded",
    () => fold.getAttribute("title"),
    (t) => t.startsWith("리본 펼치기"),
  );
  await staysAway(at, "over the pressed button");
});

test("inside an open menu its own controls still have hover texts", async () => {
  await startWith(page, { docs: [DOC] });
  await topicOf(page, "가지 A").click();
  await page.locator('.rb-tab[data-tab="format"]').click();
  await page.locator(".rb-menu .rb-btn", { hasText: "채우기" }).click();
  await hoverUntilShown(page.locator('[data-ribbon-menu="fill"] .rb-swatch.none'), "없음");
});

test("the map list's right-click menu opens without the row's hover text over it", async () => {
  await startWith(page, { docs: [DOC, mapDoc("other", "다른 맵", node("r2", "다른 맵"))] });
  const row = page.locator('[data-map-row][data-map-id="other"]');
  const at = await hoverUntilShown(row, "다른 맵");
  await page.mouse.down({ button: "right" });
  assert.equal(await shownText(), "");
  await page.mouse.up({ button: "right" });
  await page.locator("[data-context-menu]").waitFor();
  await staysAway(at, "over the row with its menu open");
});

test("the 새 맵 button's hover text goes when it opens its dialog, and a template card's goes with the dialog", async () => {
  await startWith(page, { docs: [DOC] });
  const button = page.locator(".nav-new");
  const label = await button.getAttribute("title");
  const at = await hoverUntilShown(button, label);
  await page.mouse.down();
  assert.equal(await shownText(), "");
  await page.mouse.up();
  const dialog = page.locator(".modal[role=dialog]");
  await dialog.waitFor();
  await staysAway(at, "over the dialog the button opened");

  const card = dialog.locator(".template-card").first();
  const desc = await card.getAttribute("title");
  const onCard = await hoverUntilShown(card, desc);
  await recordShown();
  await page.mouse.click(onCard.x, onCard.y);
  await until(
    "the dialog closed",
    () => dialog.count(),
    (n) => n === 0,
  );
  await staysAway(onCard, "over the map once the dialog closed");
  assert.deepEqual(await shownSince(), []);
});

test("a template card's hover text goes when Escape closes the dialog under the resting pointer", async () => {
  await startWith(page, { docs: [DOC] });
  await page.locator(".nav-new").click();
  const dialog = page.locator(".modal[role=dialog]");
  const card = dialog.locator(".template-card").nth(1);
  const at = await hoverUntilShown(card, await card.getAttribute("title"));
  await page.keyboard.press("Escape");
  await until(
    "the dialog closed",
    () => dialog.count(),
    (n) => n === 0,
  );
  assert.equal(await shownText(), "");
  await staysAway(at, "after its dialog closed");
});

test("a hover text goes with its control when the control leaves the page under the resting pointer", async () => {
  await startWith(page, { docs: [DOC] });
  const button = page.locator(".nav-new");
  await hoverUntilShown(button, await button.getAttribute("title"));
  // Taken away by the page itself, with no press, key or move of the user's.
  await button.evaluate((el) => el.remove());
  await until("the hover text gone", shownText, (t) => t === "");
});
