// The shipped page (build/page, mounted as main.tsx mounts it) over the preview back end: the map,
// its pop-ups and its menus as a user meets them at 1280 × 800.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { launchShippedApp, startWith } from "./shippedApp.mjs";

const root = resolve(import.meta.dirname, "../..");
const resultsDir = join(root, "test-results");

let app;
before(async () => {
  app = await launchShippedApp();
});
after(() => app?.close());

const LONG = "오른쪽 끝까지 닿는 아주 긴 가지 이름";

/** A map of a root with six branches (the fourth long enough to reach under a side panel). */
function planMap() {
  const kids = ["가지 1", "가지 2", "가지 3", LONG, "가지 5", "가지 6"].map((text) => ({
    data: { text },
    children: [],
  }));
  kids[0].data.tag = [
    { text: "@김민수", bmap: true, style: { fill: "#ECE5FA", color: "#5B3FA8" } },
    { text: "마감 12/31", bmap: true, style: { fill: "#E2ECFD", color: "#1D4ED8" } },
  ];
  return {
    id: "m1",
    title: "계획",
    mtime: 1,
    mindMap: { layout: "logicalStructure", root: { data: { text: "계획" }, children: kids } },
  };
}

/** A page with the map open, as a returning user (onboarded) finds it. */
async function openApp(settings = {}) {
  const page = await app.newPage();
  await startWith(page, { docs: [planMap()], settings });
  return page;
}

/** The window box of the drawn node whose text is `text`. */
const nodeBox = (page, text) =>
  page.evaluate((t) => {
    const g = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === t);
    const r = g.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }, text);

const boxOf = (page, css) =>
  page.$eval(css, (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });

const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function clickNode(page, text, options) {
  const b = await nodeBox(page, text);
  await page.mouse.click((b.left + b.right) / 2, (b.top + b.bottom) / 2, options);
}

async function select(page, text) {
  await clickNode(page, text);
  await page.waitForFunction((t) => document.querySelector(".status-text")?.textContent?.includes(t), text);
}

const shot = (page, name) => {
  mkdirSync(resultsDir, { recursive: true });
  return page.screenshot({ path: join(resultsDir, `app-map-${name}.png`) });
};

test("the mini toolbar's pop-ups stand beside the node, inside the window and over every bar; Escape closes them", async () => {
  for (const uiTheme of ["light", "dark"]) {
    const page = await openApp({ uiTheme });
    await select(page, "가지 3");
    const node = await nodeBox(page, "가지 3");
    for (const name of ["fill", "color", "prio", "sticker", "ai"]) {
      await page.click(`[data-mini=${name}]`);
      await page.waitForSelector(".mini-popup", { state: "visible" });
      const popup = await boxOf(page, ".mini-popup");
      assert.ok(!meets(popup, node), `${name}: the pop-up covers the node`);
      assert.ok(popup.top >= 0 && popup.left >= 0 && popup.bottom <= 800 && popup.right <= 1280, name);
      if (name === "sticker" || name === "fill") await shot(page, `${name}-${uiTheme}`);
      if (name === "sticker") {
        // Nothing lies over the hint at the panel's foot, the status bar included.
        const onTop = await page.$eval(".sticker-hint", (el) => {
          const r = el.getBoundingClientRect();
          return document.elementFromPoint(r.left + 4, (r.top + r.bottom) / 2) === el;
        });
        assert.ok(onTop, "the sticker hint is covered");
      }
      await page.keyboard.press("Escape");
      await page.waitForSelector(".mini-popup", { state: "detached" });
      assert.ok(await page.$("[data-testid=minibar]"), "Escape leaves the toolbar");
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test("the node menu's 편집 opens the text editor as F2 does", async () => {
  const page = await openApp();
  await select(page, "가지 5");
  await clickNode(page, "가지 5", { button: "right" });
  await page.locator(".flyout-item", { has: page.locator(".flyout-label", { hasText: /^편집$/ }) }).click();
  await page.waitForFunction(() => {
    const ed = document.querySelector(".mm-node-edit-wrap");
    return ed && ed.style.display === "block" && document.activeElement === ed;
  });
  await page.keyboard.type("새 이름");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() =>
    [...document.querySelectorAll(".mm-node")].some((n) => n.textContent.trim() === "새 이름"),
  );
  await page.close();
});

/** Drags the empty canvas so that the node `text` ends 20 px inside the stage's right edge. */
async function panToRightEdge(page, text) {
  const stage = await boxOf(page, "[data-testid=stage]");
  const dx = stage.right - 20 - (await nodeBox(page, text)).right;
  const from = { x: stage.left + 30, y: stage.bottom - 30 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y, { steps: 8 });
  await page.mouse.up();
  await page.waitForFunction(
    ([t, right]) => {
      const g = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === t);
      return Math.abs(g.getBoundingClientRect().right - right) < 2;
    },
    [text, stage.right - 20],
  );
  return stage;
}

test("the selected node stays in view when the properties panel opens beside it", async () => {
  const page = await openApp();
  await panToRightEdge(page, LONG);
  await select(page, LONG);
  await page.keyboard.press("Control+E");
  await page.waitForSelector("[data-testid=side-panel]");
  const panel = await boxOf(page, "[data-testid=side-panel]");
  await page.waitForFunction(
    ([t, left]) => {
      const g = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === t);
      // The node's own shape, without the selection outline around it.
      const r = g.querySelector(".mm-node-shape").getBoundingClientRect();
      return r.right <= left + 1 && r.left >= 0;
    },
    [LONG, panel.left],
  );
  await shot(page, "panel-open");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a node at the stage's right edge whose text grows while typed comes along into view", async () => {
  const page = await openApp();
  const stage = await panToRightEdge(page, "가지 6");
  await select(page, "가지 6");
  await page.keyboard.press("F2");
  await page.waitForFunction(() => document.activeElement?.classList.contains("mm-node-edit-wrap"));
  await page.keyboard.type(" 에 덧붙인 아주 긴 글이 오른쪽으로 계속 늘어납니다");
  await page.waitForFunction(
    ([right]) => {
      const ed = document.querySelector(".mm-node-edit-wrap").getBoundingClientRect();
      return ed.width > 250 && ed.right <= right;
    },
    [stage.right],
  );
  await shot(page, "typing-at-edge");
  await page.keyboard.press("Enter");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("every sticker of every group, from 삽입 › 스티커 and from the mini toolbar, toggles without losing the page", async () => {
  const page = await openApp();
  let crashed = false;
  page.on("crash", () => (crashed = true));
  await select(page, "가지 2");
  const width = async () => {
    const b = await nodeBox(page, "가지 2");
    return b.right - b.left;
  };
  /** Picks each button in turn; after each the node is drawn again, one sticker wider or narrower. */
  const pickAll = async (buttons, grows, where) => {
    assert.equal(await buttons.count(), 60, where);
    for (let i = 0; i < 60; i++) {
      const before = await width();
      await buttons.nth(i).click();
      await page.waitForFunction(
        ([t, w, grows]) => {
          const g = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === t);
          const now = g.getBoundingClientRect().width;
          return grows ? now > w : now < w;
        },
        ["가지 2", before, grows],
      );
      assert.equal(crashed, false, `${where}: sticker ${i + 1}`);
    }
  };
  await page.click("[data-tab=insert]");
  await page.locator(".rb-strip .rb-menu button", { hasText: "스티커" }).click();
  await pickAll(page.locator("[data-ribbon-menu=sticker] .sticker-btn"), true, "삽입 › 스티커");
  await page.keyboard.press("Escape");
  await page.click("[data-mini=sticker]");
  await pickAll(page.locator("[data-testid=sticker-panel] .sticker-btn"), false, "mini toolbar");
  assert.deepEqual(page.errors, []);
  await page.close();
});
