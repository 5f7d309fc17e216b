// The window frame in Chromium: splitters drag and clamp and remember their sizes, dialogs move by
// their head within the window, the browser's own keys, zoom and file drops are kept out, the theme
// variables follow theme and accent, and the status bar shows the map's zoom.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import react from "@vitejs/plugin-react";
import { repoRoot, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("frame-page", { plugins: [react()] });
});
after(async () => {
  await env?.close();
});

async function open(query = "", storage = {}) {
  const page = await env.context.newPage();
  await page.goto(env.url);
  await page.evaluate((s) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, storage);
  await page.goto(env.url + query);
  await page.waitForSelector(".app");
  return page;
}

const width = (page, selector) => page.$eval(selector, (el) => el.getBoundingClientRect().width);
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

async function dragBy(page, selector, dx, dy = 0, steps = 8) {
  const box = await (await page.$(selector)).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + Math.min(box.height / 2, 20);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps });
  return {
    release: () => page.mouse.up(),
  };
}

/** Polls until the check holds (widths follow a state update and a grid transition). */
async function until(check, what) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

test("the navigation splitter folds the pane below 150 px, opens it again from the rail, and stores the sizes", async () => {
  const page = await open();
  await until(async () => (await width(page, ".nav-pane")) === 272, "the default width");
  const drag = await dragBy(page, ".nav-splitter", -130);
  assert.ok(await page.$(".app.resizing"), "the frame is marked while dragging");
  await drag.release();
  await until(async () => (await width(page, ".nav-pane")) === 56, "the rail");
  assert.ok(await page.$(".app.nav-compact"));
  assert.equal(await page.$(".app.resizing"), null);
  assert.equal(await stored(page, "bmap.nav"), '"compact"');

  // Out of the rail the drag starts at 56 px.
  await (await dragBy(page, ".nav-splitter", 250)).release();
  await until(async () => (await width(page, ".nav-pane")) === 306, "the pane at 56 + 250");
  assert.equal(await stored(page, "bmap.nav"), '"full"');
  assert.equal(await stored(page, "bmap.navW"), "306");

  await page.dblclick(".nav-splitter");
  await until(async () => (await width(page, ".nav-pane")) === 272, "the default width again");
  assert.equal(await stored(page, "bmap.navW"), "272");
  await page.close();
});

test("sizes read from local storage are clamped before the frame uses them", async () => {
  const page = await open("?map=여행&panel=1", {
    "bmap.navW": "9999",
    "bmap.panelW": "10",
    "bmap.nav": '"wide"',
  });
  await until(async () => (await width(page, ".nav-pane")) === 440, "the widest pane");
  assert.equal(await width(page, ".side-panel"), 260);
  assert.ok(await page.$(".app.nav-full.has-panel"));
  await page.close();
});

test("the side panel splitter widens leftwards within 260-520 px; a double click restores 300 px", async () => {
  const page = await open("?map=여행&panel=1");
  await until(async () => (await width(page, ".side-panel")) === 300, "the default panel");
  await (await dragBy(page, ".panel-splitter", -100)).release();
  await until(async () => (await width(page, ".side-panel")) === 400, "a wider panel");
  await (await dragBy(page, ".panel-splitter", -400)).release();
  await until(async () => (await width(page, ".side-panel")) === 520, "the widest panel");
  assert.equal(await stored(page, "bmap.panelW"), "520");
  await page.dblclick(".panel-splitter");
  await until(async () => (await width(page, ".side-panel")) === 300, "the default panel again");
  await page.close();
});

test("a dialog moves by its head, keeps 80 px inside the window, and re-centres on a double click", async () => {
  const page = await open("?dialog=1");
  const centred = await (await page.$(".modal")).boundingBox();
  await (await dragBy(page, ".modal-title", -5000, 40)).release();
  const moved = await (await page.$(".modal")).boundingBox();
  assert.equal(Math.round(moved.x + moved.width), 80);
  assert.equal(Math.round(moved.y - centred.y), 40);

  // The close button inside the head is no handle.
  await (await dragBy(page, ".modal-close", 300, 0)).release();
  assert.deepEqual(await (await page.$(".modal")).boundingBox(), moved);
  await page.click(".modal-close");
  assert.equal(await page.$(".modal"), null);

  await page.evaluate(() => window.frameTest.openDialog(true));
  await (await dragBy(page, ".modal-title", 200, 5000)).release();
  const low = await (await page.$(".modal")).boundingBox();
  assert.equal(Math.round(low.y), 800 - 48);
  await page.dblclick(".modal-title");
  const back = await (await page.$(".modal")).boundingBox();
  assert.deepEqual([back.x, back.y].map(Math.round), [centred.x, centred.y].map(Math.round));
  await page.close();
});

test("a dialog closes on Escape and on a press on its backdrop, not on a press inside it", async () => {
  const page = await open("?dialog=1");
  await page.click(".modal-foot .btn");
  assert.ok(await page.$(".modal"));
  await page.keyboard.press("Escape");
  await page.waitForSelector(".modal", { state: "detached" });
  await page.evaluate(() => window.frameTest.openDialog(true));
  // React renders the dialog after the call returns: a press before that finds no backdrop.
  await page.waitForSelector(".modal-backdrop");
  await page.mouse.click(20, 20);
  await page.waitForSelector(".modal", { state: "detached" });
  await page.close();
});

test("the browser's keys, page zoom, context menu and file drops are cancelled; text fields keep theirs", async () => {
  const page = await open();
  // A listener added after the guard sees whether it cancelled the event.
  await page.evaluate(() => {
    window.cancelled = [];
    for (const type of ["keydown", "wheel", "contextmenu", "drop", "dragover"]) {
      window.addEventListener(type, (e) => {
        window.cancelled.push(
          `${type}:${e.key ?? ""}:${e.target.id || e.target.tagName}:${e.defaultPrevented}`,
        );
        if (type === "keydown") e.preventDefault(); // nothing may reach the real browser in the test
      });
    }
  });
  const take = () => page.evaluate(() => window.cancelled.splice(0));

  await page.keyboard.press("F5");
  await page.keyboard.press("Control+p");
  await page.keyboard.press("Control+u");
  await page.keyboard.press("Control+Equal");
  await page.keyboard.press("a");
  assert.deepEqual(await take(), [
    "keydown:F5:BODY:true",
    "keydown:Control:BODY:false",
    "keydown:p:BODY:true",
    "keydown:Control:BODY:false",
    "keydown:u:BODY:true",
    "keydown:Control:BODY:false",
    "keydown:=:BODY:true",
    "keydown:a:BODY:false",
  ]);

  await page.click("#field");
  await take();
  await page.keyboard.press("Control+u");
  await page.keyboard.press("Control+r");
  assert.deepEqual(await take(), [
    "keydown:Control:field:false",
    "keydown:u:field:false",
    "keydown:Control:field:false",
    "keydown:r:field:true",
  ]);

  await page.mouse.move(600, 400);
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, -100);
  await page.keyboard.up("Control");
  await page.mouse.click(600, 400, { button: "right" });
  await page.click("#field", { button: "right" });
  const events = (await take()).filter((e) => !e.startsWith("keydown"));
  assert.equal(events.length, 3);
  assert.match(events[0], /^wheel:.*:true$/);
  assert.match(events[1], /^contextmenu:.*:true$/);
  assert.equal(events[2], "contextmenu::field:false");

  // A file dropped on the window leaves the page in place.
  const url = page.url();
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["# 제목"], "map.md", { type: "text/markdown" }));
    const target = document.querySelector(".stage");
    for (const type of ["dragover", "drop"]) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
  });
  assert.deepEqual(await take(), ["dragover::DIV:true", "drop::DIV:true"]);
  assert.equal(page.url(), url);
  await page.close();
});

test("theme and accent reach the style variables", async () => {
  const accent = async (query) => {
    const page = await open(query);
    await page.waitForFunction(() => document.documentElement.dataset.theme);
    const v = await page.evaluate(() => {
      const s = getComputedStyle(document.documentElement);
      const probe = document.createElement("div");
      probe.style.color = "var(--accent)";
      document.body.append(probe);
      return {
        theme: document.documentElement.dataset.theme,
        win: s.getPropertyValue("--win-bg").trim(),
        accent: getComputedStyle(probe).color,
      };
    });
    await page.close();
    return v;
  };
  assert.deepEqual(await accent("?theme=navy"), {
    theme: "dark",
    win: "#141b26",
    accent: "rgb(122, 162, 247)",
  });
  assert.deepEqual(await accent("?theme=navy&accent=pink"), {
    theme: "dark",
    win: "#141b26",
    accent: "rgb(255, 143, 184)",
  });
  assert.deepEqual(await accent("?theme=cream&accent=pink"), {
    theme: "light",
    win: "#f4efe6",
    accent: "rgb(194, 24, 91)",
  });
  assert.deepEqual(await accent("?theme=light"), {
    theme: "light",
    win: "#f3f3f3",
    accent: "rgb(0, 95, 184)",
  });
});

test("the window title and status bar follow the open map; the zoom controls drive the view", async () => {
  const none = await open();
  assert.equal(await none.title(), "브렐로마시");
  assert.equal(await none.textContent(".status-right"), "");
  await none.close();

  const page = await open("?map=여행 계획&scale=0.12");
  assert.equal(await page.title(), "여행 계획 - 브렐로마시");
  assert.equal(await page.textContent("#bm-title"), "여행 계획");
  // A ribbon of 760 px or less has no room for the title (the content column has a 1 px border).
  const titleShown = () => page.$eval("#bm-title", (el) => getComputedStyle(el).visibility === "visible");
  await page.setViewportSize({ width: 272 + 1 + 761, height: 800 });
  assert.equal(await titleShown(), true);
  await page.setViewportSize({ width: 272 + 1 + 760, height: 800 });
  assert.equal(await titleShown(), false);
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.equal(await page.textContent(".status-count"), "주제 12개");
  assert.equal(await page.textContent(".status-btn"), "레이아웃");
  assert.equal(await page.inputValue(".zoom-slider"), "20");
  assert.equal(await page.textContent(".zoom-percent"), "12%");
  await page.click(".zoom-percent");
  assert.equal(await page.textContent(".zoom-percent"), "100%");
  await page.click("[aria-label='확대 (Ctrl+=)']");
  assert.equal(await page.textContent(".zoom-percent"), "110%");
  await page.click("[aria-label='화면에 맞추기 (Ctrl+0)']");
  assert.deepEqual(await page.evaluate(() => window.frameTest.zoomCalls), ["set 1", "fit"]);
  assert.equal(
    await page.textContent(".status-left"),
    "주제를 고르고 Tab 하위 · Enter 같은 단계 · 글자 입력 편집 · F1 단축키",
  );

  await page.evaluate(() =>
    window.frameTest.showToast("휴지통으로 옮겼습니다", "info", {
      label: "되돌리기",
      run: () => window.frameTest.actions++,
    }),
  );
  await page.evaluate(() => window.frameTest.showToast("저장하지 못했습니다: 디스크", "error"));
  assert.equal(await page.textContent(".error-text"), "저장하지 못했습니다: 디스크");
  await page.click(".status-left .link-btn");
  assert.equal(await page.evaluate(() => window.frameTest.actions), 1);
  assert.equal(await page.$(".status-left .link-btn"), null);
  await page.click(".error-bar button");
  assert.equal(await page.$(".error-bar"), null);
  await page.close();
});

test("the status bar's menu opens inside the window, closes when an item is chosen, on Escape and on a press outside", async () => {
  const page = await open("?map=여행");
  const bar = await (await page.$(".status-bar")).boundingBox();
  await page.mouse.click(1270, bar.y + 10, { button: "right" });
  const menu = await (await page.$(".menu")).boundingBox();
  assert.ok(
    menu.x + menu.width <= 1280 - 8 && menu.y + menu.height <= 800 - 8,
    "the menu stays inside the window",
  );
  await page.click(".menu .flyout-item.danger");
  await until(async () => (await page.evaluate(() => window.frameTest.chosen.length)) === 1, "the choice");
  assert.deepEqual(await page.evaluate(() => window.frameTest.chosen), ["trash:true"]);

  await page.mouse.click(400, bar.y + 10, { button: "right" });
  await page.keyboard.press("Escape");
  assert.equal(await page.$(".menu"), null);
  await page.mouse.click(400, bar.y + 10, { button: "right" });
  await page.mouse.click(600, 300);
  assert.equal(await page.$(".menu"), null);
  assert.deepEqual(await page.evaluate(() => window.frameTest.chosen), ["trash:true"]);

  // No map, no status menu.
  const empty = await open();
  await empty.mouse.click(400, bar.y + 10, { button: "right" });
  assert.equal(await empty.$(".menu"), null);
  await empty.close();
  await page.close();
});

test("screenshots of the frame at 1280×800, light and dark", async () => {
  const dir = process.env.BM_SHOTS_DIR ?? join(repoRoot, "test-results");
  mkdirSync(dir, { recursive: true });
  for (const [name, query] of [
    ["light", "?theme=light&map=여행 계획&panel=1"],
    ["dark", "?theme=dark&map=여행 계획&panel=1"],
    ["dark-dialog", "?theme=dark&map=여행 계획&dialog=1"],
    ["navy-empty", "?theme=navy"],
  ]) {
    const page = await open(query);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: join(dir, `frame-page-${name}.png`) });
    await page.close();
  }
});
