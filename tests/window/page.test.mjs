// The real editor window shows the embedded page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { editorBinary, endGroup, makeSandbox, startEditor } from "./webdriver.mjs";

test("the editor window shows the page from its own origin", async () => {
  const editor = await startEditor();
  try {
    // The page shows the hidden window once it has drawn, well before the 2.5 s fallback (asked
    // before the page settles, as the start-up chain may take longer than the showing).
    await editor.waitFor(`return window.__BM_INTERNALS__.window.isVisible();`, { timeout: 2000 });
    const shownAfter = await editor.exec(`return performance.now();`);
    assert.ok(shownAfter < 2000, `shown ${shownAfter} ms after the page started loading`);
    await editor.settled();
    assert.equal(await editor.text("#bm-title"), "브렐로마시");
    assert.match(await editor.url(), /^app:\/\/localhost\//);
    // First start: the default size (1360×860), fitted into the 1280×800 screen (the page fills the
    // frameless window).
    assert.deepEqual(await editor.exec(`return [innerWidth, innerHeight];`), [1280, 800]);
    await editor.screenshot("window-page.png");
  } finally {
    await editor.close();
  }
});

test("automation is refused unless BRELLOWMARSH_E2E is exactly 1", async () => {
  const sandbox = makeSandbox();
  sandbox.env.BRELLOWMARSH_E2E = "true";
  const port = 20000 + Math.floor(Math.random() * 20000);
  const driver = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: sandbox.env,
    stdio: "ignore",
    detached: true,
  });
  try {
    await new Promise((r) => setTimeout(r, 300));
    const attempt = fetch(`http://127.0.0.1:${port}/session`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: editorBinary, args: [] } } },
      }),
      signal: AbortSignal.timeout(3000),
    }).then((res) => res.ok);
    // The editor starts, but never lets the driver in.
    assert.equal(await attempt.catch(() => false), false);
  } finally {
    await endGroup(driver.pid);
    sandbox.dispose();
  }
});
