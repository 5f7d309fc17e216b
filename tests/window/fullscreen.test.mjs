// Full screen in the real window: the page enters and leaves it, and the window state is never saved
// full screen, so the next start does not come up full screen and frameless.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor } from "./webdriver.mjs";

const ready = `return !!window.__BM_INTERNALS__ && document.querySelector("#bm-title") !== null;`;

test("full screen enters and leaves, and is never saved in the window state", async () => {
  const sandbox = makeSandbox();
  const editor = await startEditor({ sandbox });
  let closed = false;
  try {
    await editor.waitFor(ready, { timeout: 30000 });
    await editor.exec(`
      const b = document.createElement("button");
      b.id = "go-full";
      b.textContent = "full";
      b.style.cssText = "position:fixed;left:0;top:0;width:200px;height:100px;z-index:99999";
      b.onclick = () => document.documentElement.requestFullscreen().catch((e) => (window.__fsError = String(e)));
      document.body.appendChild(b);`);
    const button = Object.values(await editor.find("#go-full"))[0];
    await editor.click(button);
    await editor.waitFor(`return document.fullscreenElement === document.documentElement;`, {
      message: "the page in full screen",
    });
    // Without a window manager (as under Xvfb) the window itself may stay its size; the page leaves
    // full screen again either way.
    await editor.exec(`await document.exitFullscreen();`);
    await editor.waitFor(`return !document.fullscreenElement;`, { message: "full screen left" });
    // Closed during full screen: the saved state is a normal window.
    await editor.click(button);
    await editor.waitFor(`return document.fullscreenElement === document.documentElement;`);
    await editor.exec(`await window.__BM_INTERNALS__.window.close();`).catch(() => {});
    await editor.waitForEditorExit();
    await editor.close({ keep: true });
    closed = true;
    const state = JSON.parse(
      readFileSync(join(sandbox.dirs.config, "kr.brellowmarsh.app", ".window-state.json"), "utf8"),
    );
    assert.equal(state.main.fullscreen, false, JSON.stringify(state));
  } finally {
    if (!closed) await editor.close({ keep: true });
    sandbox.dispose();
  }
});

test("a window state saved full screen by an older version starts as a normal window", async () => {
  const sandbox = makeSandbox();
  const folder = join(sandbox.dirs.config, "kr.brellowmarsh.app");
  mkdirSync(folder, { recursive: true });
  const stateFile = join(folder, ".window-state.json");
  writeFileSync(
    stateFile,
    JSON.stringify({ main: { x: 5, y: 5, width: 900, height: 600, maximized: false, fullscreen: true } }),
  );
  const editor = await startEditor({ sandbox });
  let closed = false;
  try {
    await editor.waitFor(ready, { timeout: 30000 });
    await editor.exec(`await window.__BM_INTERNALS__.window.close();`).catch(() => {});
    await editor.waitForEditorExit();
    await editor.close({ keep: true });
    closed = true;
    const state = JSON.parse(readFileSync(stateFile, "utf8"));
    assert.equal(state.main.fullscreen, false, JSON.stringify(state));
    assert.equal(state.main.width, 900, JSON.stringify(state));
  } finally {
    if (!closed) await editor.close({ keep: true });
    sandbox.dispose();
  }
});
