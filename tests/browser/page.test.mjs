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
