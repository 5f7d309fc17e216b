// The page in the real window reads text that another program put on the X clipboard: the shell
// grants the clipboard permission to its own page, and Control+V pastes it into the open map.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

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

test("text another program put on the clipboard pastes as a node of the open map and reaches its file", async () => {
  const sandbox = makeSandbox();
  const root = { data: { text: "회의", uid: "r" }, children: [] };
  const path = writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  const release = putOnClipboard("붙여넣은 주제");
  try {
    await editor.settled();
    await editor.exec(`const r = window.__mm.renderer; r.clearActiveNodeList(); r.addNodeToActiveList(r.root);
      r.emitNodeActiveEvent(r.root); document.activeElement?.blur?.();`);
    await editor.press([keys.control, "v"]);
    const children = () => JSON.parse(readFileSync(path, "utf8")).mindMap.root.children;
    await editor.waitFor(`return window.__mm.renderer.root.children.length === 1;`, {
      message: "the pasted node",
    });
    await editor.settled();
    const deadline = Date.now() + 8000;
    while (children().length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(
      children().map((c) => c.data.text),
      ["붙여넣은 주제"],
    );
  } finally {
    release();
    await editor.close();
  }
});
