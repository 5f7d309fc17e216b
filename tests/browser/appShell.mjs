// The application as the user gets it: the built page served from 127.0.0.1 in Chromium, mounted as
// main.tsx mounts it, over the preview back end, whose documents and settings live in local storage.
// Tests seed that storage with their maps and settings and start the application again.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchChromium, serveFolder } from "./chromium.mjs";

export const pageDir = join(resolve(import.meta.dirname, "../.."), "build/page");

/** A map node as the documents store it. */
export const node = (uid, text, data = {}, children = []) => ({ data: { uid, text, ...data }, children });

/** A stored document of the preview back end. */
export const mapDoc = (id, title, root, mindMap = {}) => ({
  id,
  title,
  mtime: 1,
  mindMap: { layout: "mindMap", root, ...mindMap },
});

/**
 * One Chromium on a private profile, at the window size the application opens with, serving the
 * built page. `options` go to the browser context. Answers { site, context, newPage, close }.
 */
export async function launchShippedApp(options = {}) {
  const site = await serveFolder(pageDir);
  const profile = mkdtempSync(join(tmpdir(), "bm-app-"));
  const context = await launchChromium(profile, { viewport: { width: 1280, height: 800 }, ...options });
  return {
    site,
    context,
    /** A new tab on the page that collects its uncaught errors in `page.errors`. */
    async newPage() {
      const page = await context.newPage();
      page.errors = [];
      page.on("pageerror", (e) => page.errors.push(e.message));
      await page.goto(site.url);
      return page;
    },
    async close() {
      await context.close();
      await site.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

const countNodes = (n) => 1 + (n.children ?? []).reduce((sum, c) => sum + countNodes(c), 0);

/**
 * Replaces the page's storage with these documents and settings and starts the application again,
 * past the first-run onboarding and with the first document open, then waits until its nodes are
 * drawn. `storage` adds raw local-storage entries (the frame's layout and the like).
 */
export async function startWith(page, { docs = [], settings = {}, storage = {} } = {}) {
  const byId = Object.fromEntries(docs.map((d) => [d.id, d]));
  const seeded = {
    ...(docs[0] ? { lastMap: docs[0].id } : {}),
    ...settings,
    prefs: { onboarded: true, ...settings.prefs },
  };
  await page.evaluate(
    ({ byId, seeded, storage }) => {
      localStorage.clear();
      localStorage.setItem("bmap-mock-settings", JSON.stringify(seeded));
      localStorage.setItem("bmap-mock-docs", JSON.stringify(byId));
      for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
    },
    { byId, seeded, storage },
  );
  await page.reload();
  const open = seeded.lastMap && byId[seeded.lastMap];
  if (open) {
    const count = countNodes(open.mindMap.root);
    await page.waitForFunction((n) => document.querySelectorAll(".mm-node").length >= n, count);
  } else await page.waitForSelector("#bm-title");
}

/** The preview back end's stored documents, as the page last wrote them. */
export const storedDocs = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}"));
