// A logout or a shutdown ends the editor with SIGTERM (a closed terminal with SIGHUP): what was typed
// into a topic's open text box is committed and saved before it exits, as closing the window does.
// A shutdown signals every process of the session at once, the editor's web processes included: the
// page that holds the typed text must outlive the signal long enough to save it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const ID = "종료";

// A process and all its descendants, from the kernel's list of each task's children.
function withDescendants(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${all[i]}/task`);
    } catch {
      continue; // already gone
    }
    for (const task of tasks) {
      try {
        const children = readFileSync(`/proc/${all[i]}/task/${task}/children`, "utf8");
        all.push(...children.split(/\s+/).filter(Boolean).map(Number));
      } catch {
        // the task ended meanwhile
      }
    }
  }
  return all;
}

const cases = [
  { signal: "SIGTERM", everyProcess: false },
  { signal: "SIGHUP", everyProcess: false },
  { signal: "SIGTERM", everyProcess: true },
  { signal: "SIGHUP", everyProcess: true },
];

for (const { signal, everyProcess } of cases) {
  const whom = everyProcess ? "the editor and all its processes at once" : "the editor";
  test(`${signal} to ${whom} while typing in a topic's text box saves the typed text before the editor exits`, async () => {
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
      const targets = everyProcess ? withDescendants(editor.pid()) : [editor.pid()];
      // The web process and the network process at least, beside the editor.
      if (everyProcess) assert.ok(targets.length >= 3, `processes: ${targets}`);
      const sent = Date.now();
      for (const pid of targets) process.kill(pid, signal);
      // Gone with every process it started: only the driver is left in the group.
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
