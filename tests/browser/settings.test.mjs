// The settings page in the whole application over the browser preview back end: its sections, how it
// closes, and changes that reach the stored settings through the settings queue.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { repoRoot, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("settings-page", { publicDir: join(repoRoot, "ui/public") });
});
after(async () => {
  await env?.close();
});

const SETTINGS_KEY = "bmap-mock-settings";

async function openApp(settings = {}) {
  const page = await env.context.newPage();
  await page.goto(env.url);
  await page.evaluate(([k, v]) => localStorage.setItem(k, JSON.stringify(v)), [SETTINGS_KEY, settings]);
  await page.reload();
  await page.waitForSelector("#bm-title");
  return page;
}

const stored = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "{}"), SETTINGS_KEY);

async function waitForStored(page, check, what) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const s = await stored(page);
    if (check(s)) return s;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(s)}`);
    await page.waitForTimeout(20);
  }
}

const heading = (page) => page.textContent(".settings-title");

test("opens on the asked section, switches sections, and closes by Escape, backdrop or button", async () => {
  const page = await openApp();
  for (const [asked, label] of [
    [undefined, "일반"],
    ["keys", "단축키"],
    ["claude", "AI"],
    ["about", "정보"],
  ]) {
    await page.evaluate((id) => window.openSettingsPage(id), asked);
    await page.waitForSelector(".settings-page");
    assert.equal(await heading(page), label);
    await page.keyboard.press("Escape");
    await page.waitForSelector(".settings-page", { state: "detached" });
  }
  await page.evaluate(() => window.openSettingsPage());
  await page.click('[data-section="keys"]');
  assert.equal(await heading(page), "단축키");
  assert.equal((await page.locator(".keymap-row").count()) > 10, true);
  await page.click('[data-section="about"]');
  assert.equal(await heading(page), "정보");
  assert.match(await page.textContent(".about-card"), /브렐로마시 \d+\.\d+\.\d+/);
  // A press on the dimmed backdrop closes; a press inside the dialog does not.
  await page.mouse.click(640, 40);
  await page.waitForSelector(".settings-page");
  await page.mouse.click(5, 795);
  await page.waitForSelector(".settings-page", { state: "detached" });
  await page.evaluate(() => window.openSettingsPage());
  await page.click('.settings-head [title="닫기 (Esc)"]');
  await page.waitForSelector(".settings-page", { state: "detached" });
  await page.close();
});

test("Escape in the key capture cancels the capture and leaves the page open; a captured key is stored", async () => {
  const page = await openApp();
  await page.evaluate(() => window.openSettingsPage("keys"));
  await page.click('[data-shortcut="outline"] .keymap-keys');
  await page.waitForSelector("[data-key-capture]");
  await page.keyboard.press("Escape");
  await page.waitForSelector("[data-key-capture]", { state: "detached" });
  assert.equal(await page.locator(".settings-page").count(), 1);
  await page.click('[data-shortcut="outline"] .keymap-keys');
  await page.keyboard.press("Control+Shift+F7");
  const s = await waitForStored(page, (v) => v.prefs?.keymap?.outline, "the new key");
  assert.deepEqual(s.prefs.keymap, { outline: "Ctrl+Shift+F7" });
  await page.keyboard.press("Escape");
  await page.waitForSelector(".settings-page", { state: "detached" });
  await page.close();
});

test("changes are stored at once over the newest settings, and defaults are written as absent", async () => {
  const page = await openApp({
    uiTheme: "light",
    pinned: [],
    prefs: { accent: "teal", newLayout: "timeline" },
  });
  await page.evaluate(() => window.openSettingsPage());
  await page.waitForSelector(".theme-card");
  // A change made elsewhere after the page took its copy (a star in the map list) is kept.
  await page.evaluate(() => window.bmSettings.update((s) => void (s.pinned = ["회의"])));
  await page.click('[data-theme-id="navy"]');
  await page.click('[data-accent=""]');
  await page.selectOption('select[aria-label="새 맵 레이아웃"]', "");
  await page.click('button:has-text("빈 화면")');
  await page.click('[role="switch"]');
  const s = await waitForStored(
    page,
    (v) => v.prefs?.reduceMotion === true && v.prefs?.startup === "none" && v.uiTheme === "navy",
    "every change",
  );
  assert.deepEqual(s, { uiTheme: "navy", pinned: ["회의"], prefs: { startup: "none", reduceMotion: true } });
  // The frame follows at once, and the page shows its copy.
  assert.equal(await page.evaluate(() => document.documentElement.dataset.tone), "navy");
  assert.equal(await page.getAttribute('[data-theme-id="navy"]', "aria-pressed"), "true");
  assert.equal(await page.getAttribute('[data-accent=""]', "aria-pressed"), "true");
  await page.close();
});

test("the notices show what the page's files hold, or say they could not be read", async () => {
  const page = await openApp();
  await page.evaluate(() => window.openSettingsPage("about"));
  // The test page's build carries no notices file.
  await page.click('.settings-about button:has-text("보기")');
  assert.equal(await page.textContent(".notices"), "불러오지 못했습니다");
  await page.route("**/THIRD_PARTY_NOTICES.md", (r) => r.fulfill({ body: "# 알림\nreact 19" }));
  await page.click('.settings-about button:has-text("보기")');
  await page.waitForSelector('.notices:has-text("react 19")');
  await page.close();
});

test("the built page's notices name the C++ libraries beside the npm packages", (t) => {
  const file = join(repoRoot, "build/page/THIRD_PARTY_NOTICES.md");
  if (!existsSync(file)) return t.skip("the page is not built");
  const text = readFileSync(file, "utf8");
  for (const name of ["## react ", "## Boost", "## libcurl", "## Brotli", "## GTK", "## WebKitGTK"])
    assert.ok(text.includes(name), name);
});

async function shoot(page, name) {
  const path = join(repoRoot, "test-results", name);
  await page.screenshot({ path });
  if (process.env.BM_SHOTS_DIR) {
    mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
    copyFileSync(path, join(process.env.BM_SHOTS_DIR, name));
  }
}

for (const uiTheme of ["light", "dark"]) {
  test(`pictures of every section in the ${uiTheme} theme`, async () => {
    const page = await openApp({ uiTheme });
    await page.evaluate(() => window.openSettingsPage());
    for (const section of ["general", "ai", "keys", "about"]) {
      await page.click(`[data-section="${section}"]`);
      await page.waitForSelector(`.settings-content[data-content="${section}"]`);
      await page.evaluate(() => document.fonts.ready);
      await shoot(page, `settings-${section}-${uiTheme}.png`);
      if (section === "general") {
        await page.evaluate(() => document.querySelector(".settings-content").scrollTo(0, 1e6));
        await shoot(page, `settings-general-end-${uiTheme}.png`);
      }
    }
    await page.close();
  });
}
