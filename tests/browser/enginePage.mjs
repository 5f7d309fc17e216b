// Builds the engine test page with Vite into a temporary folder and serves it from 127.0.0.1, and
// starts Debian's Chromium on a temporary profile. Shared by the browser test and the benchmark.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { chromium } from "playwright-core";

const here = fileURLToPath(new URL(".", import.meta.url));
const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
};

export async function startEnginePage(pageDir = "engine-page") {
  const dir = await mkdtemp(join(tmpdir(), "bm-engine-page-"));
  const outDir = join(dir, "site");
  await build({
    configFile: false,
    root: join(here, pageDir),
    base: "/",
    logLevel: "error",
    build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, minify: process.env.BM_PAGE_MINIFY !== "0" },
  });
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    const file = normalize(join(outDir, path === "/" ? "index.html" : path));
    if (!file.startsWith(outDir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = join(dir, "profile");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  return {
    url,
    context,
    async close() {
      await context.close();
      await new Promise((r) => server.close(r));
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
