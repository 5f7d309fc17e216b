// Benchmark pages built with Vite and served on loopback: this checkout's, and the same page built
// on another checkout's engine for before-and-after runs.
import { cp, symlink } from "node:fs/promises";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { serveFolder } from "../tests/browser/chromium.mjs";

const repo = fileURLToPath(new URL("..", import.meta.url));

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Builds the page folder (a path from the repository root, or absolute) into outDir and serves it. */
export async function buildSite(pageRoot, outDir, { minify = true } = {}) {
  await build({
    configFile: false,
    root: resolve(repo, pageRoot),
    base: "/",
    logLevel: "error",
    build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, minify },
  });
  return serveFolder(outDir);
}

/** The same page built on another checkout's engine, with this checkout's packages. */
export async function buildSiteIn(checkout, pagePath, outDir, options) {
  await cp(join(repo, pagePath), join(checkout, pagePath), { recursive: true });
  await symlink(join(repo, "node_modules"), join(checkout, "node_modules")).catch(() => {});
  return buildSite(join(checkout, pagePath), outDir, options);
}
