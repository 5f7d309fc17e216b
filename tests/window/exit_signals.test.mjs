// A logout or a shutdown ends the editor with SIGTERM (a closed terminal with SIGHUP): what was typed
// into a topic's open text box is committed and saved before it exits, as closing the window does.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const ID = "종료";

for (const signal of ["SIGTERM", "SIGHUP"]) {
  test(`${signal} while typing in a topic's text box saves the typed text before the editor exits`, async () => {
    const sandbox = makeSandbox();
    const root = {
      data: { text: ID, uid: "root" },
      children: [{ data: { text: "처음", uid: "c0" }, children: [] }],
    };
    writeMapFile(sandbox.dirs.docs, ID, { layout: "mindMap", root });
    const path = join(sandbox.dirs.docs, `${ID}.bmap`);
    const editor = await startEditor({ args: ["--open", path], sandbox });
    try {
      await editor.settled();
      await editor.exec(
        `await window.__mm.textEdit.show({ node: window.__mm.renderer.findNodeByUid("c0") });`,
      );
      for (const part of ["typed", " without", " pause"]) {
        await editor.press(part);
        // The text waits in the box: the status does not say it is saved.
        const status = await editor.text(".save-state");
        assert.ok(!status.includes("저장됨"), `status while typing: ${status}`);
      }
      const typed = await editor.exec(`return window.__mm.textEdit.getEditText();`);
      assert.ok(typed.endsWith("typed without pause"), typed);
      const sent = Date.now();
      editor.kill(signal);
      await editor.waitForEditorExit({ timeout: 10000 });
      const took = Date.now() - sent;
      assert.ok(took < 5000, `the editor took ${took} ms to exit`);
      const saved = JSON.parse(readFileSync(path, "utf8")).mindMap.root.children.map((c) => c.data.text);
      assert.deepEqual(saved, [typed]);
    } finally {
      await editor.close();
    }
  });
}
