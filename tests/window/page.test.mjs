// The real editor window shows the embedded page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startEditor } from "./webdriver.mjs";

test("the editor window shows the page from its own origin", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(`return document.querySelector("#bm-title") !== null;`);
    assert.equal(await editor.text("#bm-title"), "브렐로마시");
    assert.match(await editor.url(), /^app:\/\/localhost\//);
    // The page shows the hidden window once it has drawn, well before the 2.5 s fallback.
    await editor.waitFor(`return window.__BM_INTERNALS__.window.isVisible();`, { timeout: 2000 });
    const shownAfter = await editor.exec(`return performance.now();`);
    assert.ok(shownAfter < 2000, `shown ${shownAfter} ms after the page started loading`);
    await editor.screenshot("window-page.png");
  } finally {
    await editor.close();
  }
});
