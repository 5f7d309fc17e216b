// The page in the real window reads text that another program put on the X clipboard: the shell
// grants the clipboard permission to its own page. (The map view is not mounted in the window yet;
// pasting into the engine itself is covered in Chromium.)
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { startEditor } from "./webdriver.mjs";

/**
 * Puts text on the X clipboard; xclip serves it until killed. It is offered as UTF-8 plain text,
 * the form desktop programs offer and WebKit reads (xclip's default, UTF8_STRING alone, reads empty).
 */
function putOnClipboard(text) {
  const xclip = spawn("xclip", ["-selection", "clipboard", "-quiet", "-t", "text/plain;charset=utf-8"], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  xclip.stdin.end(text);
  return () => xclip.kill("SIGTERM");
}

test("text put on the clipboard by another program is read by the page on Control+V", async () => {
  const editor = await startEditor();
  const release = putOnClipboard("붙여넣기 시험\n- 둘째 줄");
  try {
    await editor.waitFor(`return document.querySelector("#bm-title") !== null;`);
    // The same read the engine's paste makes, started by the key press as in the editor.
    await editor.exec(`
      window.addEventListener("keydown", (e) => {
        if (!e.ctrlKey || e.key !== "v") return;
        navigator.clipboard.read().then(async (items) => {
          for (const item of items)
            if (item.types.includes("text/plain")) window.__pasted = await (await item.getType("text/plain")).text();
        }, (err) => (window.__pasted = "refused: " + err));
      });`);
    await editor.actions([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE009" },
          { type: "keyDown", value: "v" },
          { type: "keyUp", value: "v" },
          { type: "keyUp", value: "\uE009" },
        ],
      },
    ]);
    const pasted = await editor.waitFor(`return window.__pasted;`, { message: "the clipboard read" });
    assert.equal(pasted, "붙여넣기 시험\n- 둘째 줄");
  } finally {
    release();
    await editor.close();
  }
});
