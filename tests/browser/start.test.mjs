// The first-run screens on the built page in Chromium, with the preview back end's storage seeded:
// the onboarding (skip, finish), the welcome screen with its compact gallery and recent maps, and
// the full gallery with the user's templates.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchChromium, serveFolder } from "./chromium.mjs";
import { repoRoot } from "./enginePage.mjs";

const resultsDir = join(repoRoot, "test-results");
let site;
let context;
let profile;
before(async () => {
  site = await serveFolder(join(repoRoot, "build/page"));
  profile = mkdtempSync(join(tmpdir(), "bm-chromium-"));
  context = await launchChromium(profile, { viewport: { width: 1280, height: 800 } });
});
after(async () => {
  await context?.close();
  await site?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

/** A fresh page over the given preview storage (settings, docs, user templates as raw text). */
async function open({ settings, docs, templates } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.url);
  await page.evaluate(
    (s) => {
      localStorage.clear();
      if (s.settings) localStorage.setItem("bmap-mock-settings", JSON.stringify(s.settings));
      if (s.docs) localStorage.setItem("bmap-mock-docs", JSON.stringify(s.docs));
      if (s.templates !== undefined) localStorage.setItem("bmap-mock-tpl", s.templates);
    },
    { settings, docs, templates },
  );
  await page.reload();
  await page.waitForSelector(".app");
  page.errors = errors;
  return page;
}

const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);

async function shot(page, name) {
  mkdirSync(resultsDir, { recursive: true });
  const path = join(resultsDir, `${name}.png`);
  await page.screenshot({ path });
  if (process.env.BM_SHOTS_DIR) {
    mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
    copyFileSync(path, join(process.env.BM_SHOTS_DIR, `templates-${name}.png`));
  }
}

function mapsDoc(n) {
  const docs = {};
  for (let i = 1; i <= n; i++)
    docs[`맵 ${i}`] = {
      id: `맵 ${i}`,
      title: `맵 ${i}`,
      mtime: Date.now() - i * 3600_000,
      mindMap: { layout: "mindMap", root: { data: { text: `맵 ${i}` }, children: [] } },
    };
  return docs;
}

test("first run: Escape and the backdrop leave the onboarding; skipping on step 1 records onboarded and makes no map", async () => {
  const page = await open();
  await page.waitForSelector(".modal.onboard");
  await page.waitForSelector(".welcome", { state: "attached" });
  await shot(page, "onboarding-light");
  await page.keyboard.press("Escape");
  await page.mouse.click(10, 400);
  assert.equal(await page.textContent(".onboard h2"), "생각을 바로 펼쳐 보세요");
  assert.equal(await page.$(".onboard .btn:text('이전')"), null);
  await page.click(".onboard .btn:text('건너뛰기')");
  await page.waitForSelector(".modal.onboard", { state: "detached" });
  await page.waitForFunction(
    () => JSON.parse(localStorage.getItem("bmap-mock-settings") ?? "{}").prefs?.onboarded,
  );
  assert.deepEqual(Object.keys((await stored(page, "bmap-mock-docs")) ?? {}), []);
  assert.ok(await page.$(".welcome"), "the welcome screen stays");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("finishing the onboarding opens the help map with its six branches", async () => {
  const page = await open({ settings: { uiTheme: "dark" } });
  await page.waitForSelector(".modal.onboard");
  await shot(page, "onboarding-dark");
  await page.click(".onboard .btn.primary");
  await page.click(".onboard .btn.primary");
  assert.equal(await page.textContent(".onboard h2"), "AI에게 맡기기");
  // Outside the desktop application there is nothing to connect from here.
  assert.equal(await page.$(".onboard .btn:text('AI 연결')"), null);
  assert.equal(await page.textContent(".onboard .btn.primary"), "사용법 맵 열기");
  await page.click(".onboard .btn.primary");
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "브렐로마시 사용법");
  await page.waitForSelector(".welcome", { state: "detached" });
  const docs = await stored(page, "bmap-mock-docs");
  const help = docs["브렐로마시 사용법"];
  assert.deepEqual(
    help.mindMap.root.children.map((c) => c.data.text),
    ["주제 만들기", "꾸미기", "보기", "Claude와 함께", "안전하게", "더 알아보기"],
  );
  assert.equal(help.mindMap.layout, "mindMap");
  assert.equal((await stored(page, "bmap-mock-settings")).prefs.onboarded, true);
  assert.equal((await stored(page, "bmap-mock-settings")).uiTheme, "dark", "the other settings stay");
  assert.deepEqual(page.errors, []);
  await page.close();
});

for (const uiTheme of ["light", "dark"]) {
  test(`the welcome screen (${uiTheme}): 8 of 12 recent maps, 7 outlined cards and the card for the other 32`, async () => {
    const page = await open({
      settings: { uiTheme, prefs: { onboarded: true, startup: "none" } },
      docs: mapsDoc(12),
    });
    await page.waitForSelector(".welcome .template-card.more");
    assert.equal(await page.locator(".welcome .recent-row").count(), 8);
    assert.equal(await page.textContent(".welcome .recent-row .recent-title"), "맵 1");
    const cards = page.locator(".welcome .template-card:not(.more) b");
    assert.deepEqual(await cards.allTextContents(), [
      "회의록",
      "주간 업무 보고",
      "프로젝트 계획",
      "사업계획서",
      "공부 노트",
      "SWOT 분석",
      "브레인스토밍",
    ]);
    assert.equal(await page.textContent(".template-card.more b"), "템플릿 32개 더 보기");
    await shot(page, `welcome-${uiTheme}`);
    if (uiTheme === "light") {
      await page.click(".template-card.more");
      assert.equal(await page.locator(".welcome .template-card").count(), 39);
      // A search ignores the category and marks no tab; nothing found says what was searched.
      await page.fill(".welcome .tpl-search input", "피쉬본");
      assert.deepEqual(await cards.allTextContents(), ["빈 피쉬본", "원인 분석"]);
      assert.equal(await page.locator(".welcome .tpl-cat.on").count(), 0);
      await page.fill(".welcome .tpl-search input", "없는말");
      assert.equal(await page.textContent(".welcome .tpl-empty"), '"없는말"에 맞는 템플릿이 없습니다');
    }
    await page.close();
  });
}

test("with no maps the welcome screen has no recent heading; 빈 맵 starts the blank template, Ctrl+N the defaults", async () => {
  const page = await open({ settings: { prefs: { onboarded: true, newLayout: "timeline" } } });
  await page.waitForSelector(".welcome .start-tile");
  // With no map to open, the engine under the welcome screen draws its default map.
  await page.waitForFunction(() =>
    document.querySelector(".bm-stage svg")?.textContent?.includes("중심 주제"),
  );
  assert.equal(await page.$(".welcome .recent-row"), null);
  assert.deepEqual(await page.locator(".welcome h2").allTextContents(), ["시작", "템플릿"]);
  await page.click(".start-tile:has-text('빈 맵')");
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "중심 주제");
  const doc = (await stored(page, "bmap-mock-docs"))["중심 주제"];
  assert.equal(doc.mindMap.layout, "mindMap");
  // Ctrl+N is the one that follows the defaults for new maps.
  await page.keyboard.press("Control+N");
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("bmap-mock-docs"))["중심 주제 (2)"]);
  assert.equal((await stored(page, "bmap-mock-docs"))["중심 주제 (2)"].mindMap.layout, "timeline");
  await page.close();
});

// The file holds whatever the page once sent; the gallery must work with any of it.
for (const [what, templates, mine] of [
  [
    "a list with a malformed entry",
    '[{"id":"u1","name":"팀 회의","markdown":"# 팀\\n## 가지"},{"id":2},"x"]',
    1,
  ],
  ["an object instead of a list", '{"id":"u1","name":"팀 회의"}', 0],
  ["text that is not JSON", "[{", 0],
]) {
  test(`the gallery with ${what} in the user templates`, async () => {
    const page = await open({
      settings: { uiTheme: mine ? "dark" : "light", prefs: { onboarded: true } },
      templates,
    });
    await page.waitForSelector(".welcome");
    await page.keyboard.press("Control+Shift+N");
    await page.waitForSelector(".templates-dialog .template-card");
    const tabs = await page.locator(".templates-dialog .tpl-cat").allTextContents();
    assert.equal(tabs[0], `전체${39 + mine}`);
    assert.equal(tabs[1], mine ? "내 템플릿1" : "기본5");
    if (mine) {
      await shot(page, "gallery-dark");
      await page.hover(".template-wrap:has(.tpl-del)");
      await page.click(".tpl-del");
      await page.waitForFunction(() => !document.querySelector(".tpl-del"));
      assert.equal(await page.textContent(".templates-dialog .tpl-cat"), "전체39");
      // The entries the gallery could not read are written back as they were.
      assert.deepEqual(await stored(page, "bmap-mock-tpl"), [{ id: 2 }, "x"]);
    } else if (templates.startsWith("{")) {
      await shot(page, "gallery-light");
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
