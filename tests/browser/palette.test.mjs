// The command palette and the map list's right-click menu in the built page with the preview back
// end: the palette opens with its keys, finds maps and commands by Hangul initials and runs the
// chosen row once it has closed; the row menu's favourite and folder changes reach the settings.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { launchChromium, serveFolder } from "./chromium.mjs";

const pageDir = resolve(import.meta.dirname, "../../build/page");
const doc = (id, title, mtime) => ({
  id,
  title,
  mtime,
  mindMap: { layout: "mindMap", root: { data: { text: title }, children: [] } },
});
const DOCS = {
  회의록: doc("회의록", "회의록", 3),
  "새 마인드맵": doc("새 마인드맵", "새 마인드맵", 2),
  여행: doc("여행", "여행 계획", 1),
};

let site, context, profile;
before(async () => {
  site = await serveFolder(pageDir);
  profile = mkdtempSync(join(tmpdir(), "bm-chromium-"));
  context = await launchChromium(profile);
});
after(async () => {
  await context?.close();
  await site?.close();
  rmSync(profile, { recursive: true, force: true });
});

async function open() {
  const page = await context.newPage();
  // Seeded from a file of the same origin that runs no page script, so no earlier start writes over it.
  await page.goto(new URL("THIRD_PARTY_NOTICES.md", site.url).href);
  await page.evaluate((docs) => {
    localStorage.clear();
    // Past the first-run onboarding, whose dialog would hold the keys.
    localStorage.setItem(
      "bmap-mock-settings",
      JSON.stringify({ lastMap: "회의록", prefs: { onboarded: true } }),
    );
    localStorage.setItem("bmap-mock-docs", JSON.stringify(docs));
  }, DOCS);
  await page.goto(site.url);
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "회의록");
  await page.waitForFunction(() => window.__bmSettled?.() === true);
  return page;
}

const rows = (page) => page.$$eval(".palette-row", (els) => els.map((e) => e.textContent));
const selected = (page) => page.$eval(".palette-row.on", (e) => e.textContent);

test("Ctrl+K lists four commands, the maps, then the rest; initials find a map and Enter opens it", async () => {
  const page = await open();
  await page.keyboard.press("Control+KeyK");
  await page.waitForSelector(".palette input:focus");
  const first = await rows(page);
  assert.deepEqual(first.slice(0, 4), [
    "새 맵 (템플릿 선택)Ctrl+Shift+N",
    "빈 맵 바로 만들기Ctrl+N",
    "AI로 맵 만들기Ctrl+J",
    "맵에서 찾기Ctrl+F",
  ]);
  assert.deepEqual(first.slice(4, 7).sort(), ["새 마인드맵", "여행 계획", "회의록"].sort());
  assert.equal(first[7], "찾아 바꾸기Ctrl+H");

  await page.keyboard.insertText("ㅅㅁ");
  await page.waitForFunction(() => document.querySelector(".palette-row")?.textContent === "새 마인드맵");
  assert.equal(await selected(page), "새 마인드맵");
  assert.ok((await rows(page)).includes("새 맵 (템플릿 선택)Ctrl+Shift+N"));
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "새 마인드맵");
  assert.equal(await page.$(".palette"), null);
  await page.close();
});

test("ArrowDown and Enter run the second row after the palette has closed; Escape closes", async () => {
  const page = await open();
  await page.keyboard.press("Control+KeyO");
  await page.waitForSelector(".palette input:focus");
  await page.keyboard.insertText("단축키");
  assert.deepEqual(await rows(page), ["설정 · 단축키 바꾸기", "단축키 안내F1"]);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  assert.equal(await selected(page), "단축키 안내F1");
  await page.keyboard.press("Enter");
  // The overview is a dialog of its own: it opens only once the palette has gone.
  await page.waitForSelector(".shortcut-list");
  assert.equal(await page.$(".palette"), null);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".shortcut-list"));

  await page.keyboard.press("Control+KeyK");
  await page.waitForSelector(".palette input:focus");
  await page.keyboard.insertText("zzqq");
  assert.deepEqual(await rows(page), ["결과가 없어요"]);
  await page.keyboard.press("Enter");
  assert.ok(await page.$(".palette"));
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".palette"));
  await page.close();
});

const storedSettings = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-settings")));

test("a map row's right-click menu stars the map and files it into a new folder", async () => {
  const page = await open();
  const row = page.locator(".map-row", { hasText: "여행 계획" }).first();
  await row.click({ button: "right" });
  await page.locator(".flyout-item", { hasText: "즐겨찾기에 추가" }).click();
  await page.waitForFunction(() =>
    JSON.parse(localStorage.getItem("bmap-mock-settings")).pinned?.includes("여행"),
  );

  await row.click({ button: "right" });
  await page.locator(".flyout-item", { hasText: "새 폴더 만들어 넣기" }).click();
  // The folder and the filing are two queued changes; both land, the folder first.
  await page.waitForFunction(() => {
    const prefs = JSON.parse(localStorage.getItem("bmap-mock-settings")).prefs ?? {};
    return prefs.folders?.length === 1 && prefs.mapFolders?.["여행"] === prefs.folders[0].id;
  });
  const settings = await storedSettings(page);
  assert.deepEqual(settings.pinned, ["여행"]);
  assert.equal(settings.prefs.folders[0].name, "새 폴더");
  await page.close();
});
