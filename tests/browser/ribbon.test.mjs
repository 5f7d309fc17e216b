// The built page's ribbon and context menus in Chromium, with the preview back end's storage as the
// documents folder: key tips reach a command, hover texts follow the key map, right clicks open the
// menu for the place clicked inside the window, and the node filter fades what does not match.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { launchChromium, serveFolder } from "./chromium.mjs";

const pageDir = join(resolve(import.meta.dirname, "../.."), "build/page");

let site;
let context;
let profile;
before(async () => {
  site = await serveFolder(pageDir);
  profile = mkdtempSync(join(tmpdir(), "bm-ribbon-"));
  context = await launchChromium(profile, { viewport: { width: 1280, height: 800 } });
});
after(async () => {
  await context?.close();
  await site?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

const node = (uid, text, data = {}, children = []) => ({ data: { uid, text, ...data }, children });
const MAP = node("r", "계획", {}, [
  node("a", "준비", {}, [node("a1", "예산", { icon: ["priority_1"] }, [node("a1x", "견적")])]),
  node("b", "실행"),
]);

/** A fresh page with the map open, optionally with settings of its own. */
async function openMap(settings = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.url);
  await page.evaluate(
    ({ settings, map }) => {
      localStorage.clear();
      // Past the first-run onboarding, whose dialog would hold the keys.
      localStorage.setItem(
        "bmap-mock-settings",
        JSON.stringify({ lastMap: "m", ...settings, prefs: { onboarded: true, ...settings.prefs } }),
      );
      localStorage.setItem(
        "bmap-mock-docs",
        JSON.stringify({
          m: { id: "m", title: "계획", mtime: 1, mindMap: { layout: "mindMap", root: map } },
        }),
      );
    },
    { settings, map: MAP },
  );
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll(".mm-node").length === 5);
  return { page, errors };
}

const topic = (page, text) => page.locator(".mm-node", { hasText: text }).last();

/** The saved node data of a uid, read from the preview back end's documents. */
const savedData = (page, uid) =>
  page.evaluate((uid) => {
    const doc = JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}").m;
    let found = null;
    const visit = (n) => {
      if (n.data.uid === uid) found = n.data;
      (n.children ?? []).forEach(visit);
    };
    visit(doc.mindMap.root);
    return found;
  }, uid);

async function waitForSaved(page, uid, check, what) {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    if (check(await savedData(page, uid))) return;
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => r(true))));
  }
  assert.fail(`timed out waiting for ${what}`);
}

test("Alt, O and the bold button's key make the selected topic bold; Escape leaves it", async () => {
  const { page, errors } = await openMap();
  await topic(page, "실행").click();
  await page.keyboard.press("Alt");
  await page.waitForSelector("#root.keytips-1 [data-tab-tip='O']");
  await page.keyboard.press("o");
  await page.waitForSelector(".rb-strip[data-shown-tab='format'] [data-keytip]");
  const bold = page.locator(".rb-strip button[aria-label^='굵게']");
  const key = await bold.getAttribute("data-keytip");
  assert.match(key ?? "", /^[1-9A-Z]$/);
  await page.keyboard.press(key);
  await waitForSaved(page, "b", (d) => d?.fontWeight === "bold", "the bold topic to be saved");
  assert.equal(await page.$("#root.keytips-1, #root.keytips-2"), null, "the key ends the key tips");
  assert.equal((await savedData(page, "a"))?.fontWeight, undefined, "only the selection turns bold");

  // Alt, O, Escape: the tips end and nothing is pressed.
  await page.keyboard.press("Alt");
  await page.keyboard.press("o");
  await page.waitForSelector(".rb-strip [data-keytip]");
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector("#root.keytips-2, [data-keytip]"));
  assert.equal((await savedData(page, "b"))?.fontWeight, "bold");
  assert.deepEqual(errors, []);
  await page.close();
});

test("hover texts carry the keys of the user's key map", async () => {
  const { page } = await openMap({ prefs: { keymap: { bold: "Ctrl+Alt+B" } } });
  await page.click("[data-tab='format']");
  assert.equal(await page.getAttribute(".rb-strip button[aria-label^='굵게']", "title"), "굵게 (Ctrl+Alt+B)");
  // A shortcut left alone keeps its default keys.
  assert.equal(await page.getAttribute(".rb-strip button[aria-label^='기울임']", "title"), "기울임 (Ctrl+I)");
  await page.close();
});

test("a right click on a topic opens only the topic's menu; on the map, the map's menu", async () => {
  const { page } = await openMap();
  await topic(page, "실행").click({ button: "right" });
  await page.waitForSelector("[data-context-menu='node']");
  // The map's menu would open 10 ms after the same click: a timer set now for as long runs after it.
  await page.evaluate(() => new Promise((r) => setTimeout(r, 10)));
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  assert.equal(await page.locator("[data-context-menu]").count(), 1);
  assert.equal(await page.getAttribute("[data-context-menu]", "data-context-menu"), "node");

  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector("[data-context-menu]"));
  await page.mouse.click(400, 600, { button: "right" });
  await page.waitForSelector("[data-context-menu='canvas']");
  await page.close();
});

test("a menu opened at the bottom right corner stays 8 px inside the window", async () => {
  const { page } = await openMap();
  const stage = await page.locator(".bm-stage").boundingBox();
  await page.mouse.click(stage.x + stage.width - 2, stage.y + stage.height - 2, { button: "right" });
  await page.waitForSelector("[data-context-menu='canvas']");
  const box = await page.locator(".flyout.menu").boundingBox();
  assert.ok(box.height > 300, "the map's menu is tall");
  assert.ok(box.x >= 8 && box.x + box.width <= 1280 - 8, `inside at the right: ${box.x}+${box.width}`);
  assert.equal(Math.round(box.y + box.height), 800 - 8);
  await page.close();
});

test("the filter keeps matches with their paths clear, fades the rest and says how many matched", async () => {
  const { page } = await openMap();
  await page.click("[data-tab='view']");
  await page.click(".rb-strip button[aria-label='조건에 맞는 주제만 또렷하게']");
  await page.click(".rb-flyout button:has-text('우선순위 높음 (1·2)')");
  await page.waitForSelector(".status-text:has-text(\"필터 '우선순위 높음' · 주제 1개\")");
  const opacity = (text) => topic(page, text).evaluate((el) => getComputedStyle(el).opacity);
  for (const text of ["계획", "준비", "예산", "견적"]) assert.equal(await opacity(text), "1", text);
  assert.equal(await opacity("실행"), "0.16");
  // The status bar's chip clears it.
  await page.click(".status-bar .chip");
  await page.waitForFunction(() =>
    [...document.querySelectorAll(".mm-node")].every((n) => n.style.opacity === ""),
  );
  await page.close();
});

test("the chosen tab and the collapsed ribbon survive a restart; with no map only AI and file work", async () => {
  const { page } = await openMap();
  await page.click("[data-tab='view']");
  await page.click(".rb-collapse");
  await page.waitForFunction(() => !document.querySelector(".rb-strip"));
  await page.reload();
  await page.waitForSelector(".mm-node");
  assert.equal(await page.getAttribute("[data-tab='view']", "aria-selected"), "true");
  assert.equal(await page.$(".rb-strip"), null, "still collapsed");
  // The chosen tab pressed again expands the ribbon.
  await page.click("[data-tab='view']");
  await page.waitForSelector(".rb-strip[data-shown-tab='view'] .rb-group");

  // No map at all: the stored "view" is disabled and the strip asks for a map.
  await page.evaluate(() => localStorage.setItem("bmap-mock-docs", "{}"));
  await page.reload();
  await page.waitForSelector(".rb-hint");
  assert.equal(await page.textContent(".rb-hint"), "맵을 열거나 새로 만드세요");
  const disabled = await page.$$eval(".rb-tab", (tabs) =>
    tabs.filter((t) => t.disabled).map((t) => t.dataset.tab),
  );
  assert.deepEqual(disabled, ["home", "insert", "format", "view"]);
  // The strip asking for a map is as tall as one with a tab's groups: the stage keeps its size when a
  // map opens, and a map opened at start is not laid out again for a smaller stage.
  const stripHeight = () => page.$eval(".rb-strip", (e) => e.getBoundingClientRect().height);
  const hintHeight = await stripHeight();
  await page.click("[data-tab='file']");
  await page.waitForSelector(".rb-strip[data-shown-tab='file'] button[aria-label^='빈 맵']");
  assert.equal(hintHeight, await stripHeight());
  await page.close();
});

test("the insert tab's template menu offers eight outlined templates and makes a map from one", async () => {
  const { page, errors } = await openMap();
  await page.click("[data-tab='insert']");
  await page.click(".rb-strip button[aria-label^='템플릿']");
  const items = page.locator("[data-ribbon-menu='tpl'] .flyout-item");
  await page.waitForSelector("[data-ribbon-menu='tpl'] .flyout-item");
  assert.equal(await items.count(), 9);
  assert.match((await items.last().textContent()) ?? "", /^모든 템플릿 \(\d+개\)…/);
  const first = (await items.first().textContent()) ?? "";
  await items.first().click();
  await page.waitForFunction(() => !document.querySelector("[data-ribbon-menu='tpl']"));
  // The new map is the template's outline, open under its root heading's title.
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent !== "계획");
  await page.waitForFunction(() => document.querySelectorAll(".mm-node").length > 3);
  const docs = await page.evaluate(() =>
    Object.values(JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}")),
  );
  assert.equal(docs.length, 2, `a second map was made from "${first}"`);
  assert.deepEqual(errors, []);
  await page.close();
});
