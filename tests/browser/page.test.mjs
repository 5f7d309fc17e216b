// The built page in a plain browser (Chromium), served from 127.0.0.1: it draws without the
// desktop shell, answering its commands from the browser preview backend.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchChromium, serveFolder } from "./chromium.mjs";

const root = resolve(import.meta.dirname, "../..");
const pageDir = join(root, "build/page");
const resultsDir = join(root, "test-results");

test("the built page draws in Chromium from 127.0.0.1", async () => {
  const site = await serveFolder(pageDir);
  const profile = mkdtempSync(join(tmpdir(), "bm-chromium-"));
  const context = await launchChromium(profile);
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(site.url);
    await page.waitForSelector("#bm-title");
    assert.equal(await page.textContent("#bm-title"), "브렐로마시");
    assert.equal(await page.evaluate(() => typeof window.__BM_INTERNALS__), "undefined");
    mkdirSync(resultsDir, { recursive: true });
    await page.screenshot({ path: join(resultsDir, "browser-page.png") });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

// The frame follows the settings (theme, accent in prefs) and the open map (its palette under "auto",
// its layout's label and its title), read from the preview back end's storage.
test("the built page's frame follows the settings and the open map", async () => {
  const site = await serveFolder(pageDir);
  const profile = mkdtempSync(join(tmpdir(), "bm-chromium-"));
  const context = await launchChromium(profile);
  const doc = (theme) => ({
    id: "밤",
    title: "밤 계획",
    mtime: 1,
    mindMap: {
      layout: "logicalStructure",
      root: { data: { text: "밤 계획" }, children: [{ data: { text: "가지" }, children: [] }] },
      bmapTheme: { id: theme },
    },
  });
  const cases = [
    {
      settings: { lastMap: "밤" },
      theme: "bamhaneul",
      want: { theme: "dark", tone: null, accent: "#60cdff" },
    },
    {
      settings: { lastMap: "밤" },
      theme: "dancheong",
      want: { theme: "light", tone: null, accent: "#005fb8" },
    },
    {
      settings: { lastMap: "밤", uiTheme: "navy", prefs: { accent: "pink" } },
      theme: "dancheong",
      want: { theme: "dark", tone: "navy", accent: "#ff8fb8" },
    },
  ];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    for (const { settings, theme, want } of cases) {
      await page.goto(site.url);
      await page.evaluate(
        ({ settings, docs }) => {
          localStorage.clear();
          localStorage.setItem("bmap-mock-settings", JSON.stringify(settings));
          localStorage.setItem("bmap-mock-docs", JSON.stringify(docs));
        },
        { settings, docs: { 밤: doc(theme) } },
      );
      await page.reload();
      await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "밤 계획");
      const label = JSON.stringify(settings) + " " + theme;
      await page.waitForFunction(
        (w) =>
          document.documentElement.dataset.theme === w.theme &&
          (document.documentElement.dataset.tone ?? null) === w.tone,
        want,
      );
      const accent = await page.evaluate(() =>
        getComputedStyle(document.documentElement).getPropertyValue("--accent").trim().toLowerCase(),
      );
      assert.equal(accent, want.accent, label);
      assert.equal(await page.textContent(".status-btn"), "오른쪽 트리", label);
      assert.equal(await page.textContent(".status-count"), "주제 2개", label);
    }
  } finally {
    await context.close();
    await site.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
