// Builds the engine test page with Vite into a temporary folder and serves it from 127.0.0.1, and
// starts Debian's Chromium on a temporary profile. Shared by the browser test and the benchmark.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { launchChromium, serveFolder } from "./chromium.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

export async function startEnginePage(pageDir = "engine-page", extraConfig = {}) {
  const dir = await mkdtemp(join(tmpdir(), "bm-engine-page-"));
  const outDir = join(dir, "site");
  await build({
    configFile: false,
    root: join(here, pageDir),
    base: "/",
    logLevel: "error",
    ...extraConfig,
    build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, minify: process.env.BM_PAGE_MINIFY !== "0" },
  });
  const site = await serveFolder(outDir);
  const context = await launchChromium(join(dir, "profile"), { viewport: { width: 1280, height: 800 } });
  return {
    url: site.url,
    context,
    async close() {
      await context.close();
      await site.close();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

export async function openEngine(env, query = "") {
  const page = await env.context.newPage();
  await page.goto(env.url + query);
  await page.waitForSelector("body[data-ready='1']");
  return page;
}

export const repoRoot = resolve(here, "../..");

/** Resolves once the page's engine has run every pending render, event and history step. */
export const settled = (page) => page.evaluate(() => window.mindMap.whenSettled());

/**
 * Polls `check` (an async test-side condition) between settled engine states, with a deadline
 * generous enough for a loaded machine.
 */
export async function until(page, check, what) {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    await settled(page);
    if (await check()) return;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
  assert.fail(`timed out waiting for ${what}`);
}
