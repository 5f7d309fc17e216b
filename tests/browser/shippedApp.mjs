// The application as the user gets it: the built page served from 127.0.0.1 in Chromium, mounted as
// main.tsx mounts it, over the preview back end, whose documents and settings live in local storage.
// Tests seed that storage with their maps and settings and reload; one browser serves every page.
import assert from "node:assert/strict";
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
 * Starts one Chromium on a private profile and serves the built page. `options` go to the browser
 * context (viewport, colorScheme, ...). Answers { site, context, newPage, close }.
 */
export async function launchShippedApp(options = {}) {
  const site = await serveFolder(pageDir);
  const profile = mkdtempSync(join(tmpdir(), "bm-shipped-"));
  const context = await launchChromium(profile, { viewport: { width: 1280, height: 800 }, ...options });
  // The desktop window lets the page use the clipboard; so does this browser.
  await context.grantPermissions(["clipboard-read", "clipboard-write"], {
    origin: site.url.replace(/\/$/, ""),
  });
  return {
    site,
    context,
    /** A new tab that collects the page's uncaught errors in `page.errors`. */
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

/**
 * Replaces the page's whole storage with these documents and settings and starts the application
 * again. Settings default to past the first-run onboarding (its dialog would hold the keys) with the
 * first document open; with `asStored` they are stored as given. `storage` adds raw local-storage
 * entries (layout preferences and the like). Waits until the open map, if any, has drawn its nodes;
 * with `large` (a map drawn only as far as the view reaches) until it has been drawn once.
 */
export async function startWith(
  page,
  { docs = [], settings = {}, storage = {}, asStored = false, large = false } = {},
) {
  const byId = Object.fromEntries(docs.map((d) => [d.id, d]));
  const seeded = asStored
    ? settings
    : {
        ...(docs[0] ? { lastMap: docs[0].id } : {}),
        ...settings,
        prefs: { onboarded: true, ...settings.prefs },
      };
  // Off the application first: while it unloads it may still save the map or its layout into the
  // storage, which must not land after the seed. The logo is a page of the same origin with no script.
  const origin = new URL(page.url()).origin;
  await page.goto(`${origin}/logo.svg`);
  await page.evaluate(
    ({ byId, seeded, storage }) => {
      localStorage.clear();
      localStorage.setItem("bmap-mock-settings", JSON.stringify(seeded));
      localStorage.setItem("bmap-mock-docs", JSON.stringify(byId));
      for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
    },
    { byId, seeded, storage },
  );
  await page.goto(`${origin}/`);
  const open = seeded.lastMap && byId[seeded.lastMap];
  if (open && large) {
    await page.waitForFunction(() => performance.getEntriesByName("bm-map-drawn").length > 0);
  } else if (open) {
    const count = countNodes(open.mindMap.root);
    await page.waitForFunction((n) => document.querySelectorAll(".mm-node").length >= n, count);
  } else await page.waitForSelector("#bm-title");
}

function countNodes(n) {
  return 1 + (n.children ?? []).reduce((sum, c) => sum + countNodes(c), 0);
}

/** The preview back end's stored documents and settings, as the page last wrote them. */
export const storedDocs = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}"));
export const storedSettings = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-settings") ?? "{}"));

/**
 * What a user can see of the application, as plain values to compare before and after an action:
 * dialogs, menus, the map's drawing and view, messages, panes and where the keys go.
 */
export function visibleState(page) {
  return page.evaluate(() => {
    const text = (el) => (el?.textContent ?? "").replace(/\s+/g, " ").trim();
    const shown = (el) => {
      if (!el) return false;
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
    };
    const all = (sel) => [...document.querySelectorAll(sel)].filter(shown);
    const svg =
      document.querySelector(".mm-node")?.ownerSVGElement ?? document.querySelector(".bm-stage svg");
    const nodes = [...document.querySelectorAll(".mm-node")];
    const active = document.activeElement;
    const root = document.getElementById("root");
    const chips = [...document.querySelectorAll(".status-bar .chip")].map(text).join(",");
    return {
      dialogs: all("[role=dialog], .modal, [aria-modal=true]")
        .map((d) => d.getAttribute("aria-label") || text(d.querySelector("h2, h1")) || d.className)
        .join(" | "),
      ribbonMenu: all("[data-ribbon-menu]")
        .map((m) => m.getAttribute("data-ribbon-menu"))
        .join(","),
      contextMenu: all("[data-context-menu]")
        .map((m) => m.getAttribute("data-context-menu"))
        .join(","),
      popups: all(".flyout, .popover, [role=menu], [role=listbox]").length,
      tab: document.querySelector(".rb-tab.on")?.getAttribute("data-tab") ?? "",
      strip: document.querySelector(".rb-strip")?.getAttribute("data-shown-tab") ?? "(collapsed)",
      title: text(document.getElementById("bm-title")),
      nodes: nodes.map((n) => n.outerHTML).join("\n"),
      nodeTexts: nodes.map((n) => text(n)).join(" / "),
      selected: nodes
        .filter((n) => n.matches(".active, [data-active], .is-active, .selected"))
        .map((n) => text(n))
        .join(" / "),
      // The whole drawing but the view's own transform: lines, shapes, fonts and layout.
      drawing: svg ? svg.innerHTML.replace(/transform="matrix\([^"]*\)"/, "") : "",
      view: svg?.querySelector("g[transform^=matrix]")?.getAttribute("transform") ?? "",
      status: text(document.querySelector(".status-bar")),
      chips,
      statusLeft: text(document.querySelector(".status-left")),
      navMode: document.querySelector(".nav")?.className ?? "",
      nav: text(document.querySelector(".nav")),
      side: all(".side-panel [data-side]")
        .map((p) => p.getAttribute("data-side"))
        .join(","),
      focus: active
        ? `${active.tagName.toLowerCase()}${active.className ? "." + String(active.className).split(" ")[0] : ""}` +
          (active.getAttribute("aria-label") ? `[${active.getAttribute("aria-label")}]` : "")
        : "",
      editing: all("[contenteditable=true]").length,
      theme: `${document.documentElement.dataset.theme ?? ""}/${document.documentElement.dataset.tone ?? ""}`,
      rootClass: root?.className ?? "",
      overlays: [
        ...all(".outline-view").map(() => "outline"),
        ...(document.querySelector(".bm-presenting") ? ["presenting"] : []),
      ].join(","),
      error: all(".error-bar").map(text).join(" | "),
      body: document.body.innerHTML.length,
      docs: localStorage.getItem("bmap-mock-docs") ?? "",
      settings: localStorage.getItem("bmap-mock-settings") ?? "",
      trash: localStorage.getItem("bmap-mock-trash") ?? "",
    };
  });
}

/** A small map of two branches and three leaves: the root "계획", "가지 A" (A1, A2), "가지 B" (B1). */
export const planMap = () =>
  mapDoc(
    "plan",
    "계획",
    node("r", "계획", {}, [
      node("a", "가지 A", {}, [node("a1", "잎 A1"), node("a2", "잎 A2")]),
      node("b", "가지 B", {}, [node("b1", "잎 B1")]),
    ]),
  );

/** The drawn topic whose text holds `text`. */
export const topicOf = (page, text) => page.locator(".mm-node", { hasText: text }).first();

/**
 * Reads `read()` until `ok` accepts it, or fails saying `what`; answers the last reading. The
 * deadline is generous: a loaded machine may reach the state late, and only a fault never does.
 */
export async function until(what, read, ok = Boolean) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > deadline) assert.fail(`never happened: ${what} (last: ${JSON.stringify(value)})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
