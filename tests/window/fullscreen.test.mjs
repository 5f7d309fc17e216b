// Full screen in the real window: a page element taken full screen makes the window full screen and
// back, and a window closed while full screen is saved as a normal window, so the next start does
// not come up full screen and frameless.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor } from "./webdriver.mjs";

const ready = `return !!window.__BM_INTERNALS__ && document.querySelector("#bm-title") !== null;`;

test("full screen enters and leaves, and is never saved in the window state", async () => {
  const sandbox = makeSandbox();
  const editor = await startEditor({ sandbox });
  try {
    await editor.waitFor(ready);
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
    const screenSize = await editor.waitFor(`return innerWidth === screen.width ? innerWidth : null;`, {
      message: "the window covering the screen",
    });
    assert.equal(screenSize, 1280);
    await editor.exec(`await document.exitFullscreen();`);
    await editor.waitFor(`return !document.fullscreenElement && innerWidth < screen.width;`, {
      message: "the window back to its size",
    });
    // Closed during full screen: the saved state is a normal window.
    await editor.click(button);
    await editor.waitFor(`return document.fullscreenElement === document.documentElement;`);
    await editor.exec(`await window.__BM_INTERNALS__.window.close();`).catch(() => {});
    await editor.waitForEditorExit();
    await editor.close({ keep: true });
    const state = JSON.parse(
      readFileSync(join(sandbox.dirs.config, "kr.brellowmarsh.app", ".window-state.json"), "utf8"),
    );
    assert.equal(state.main.fullscreen, false, JSON.stringify(state));
    assert.ok(state.main.width < 1280, JSON.stringify(state));
  } finally {
    await editor.close().catch(() => {});
    sandbox.dispose();
  }
});
