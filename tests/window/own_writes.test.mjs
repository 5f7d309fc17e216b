// The editor's own writes, the rename of a new map to its title included, are never taken for
// another program's change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { keys, startEditor, until } from "./webdriver.mjs";

const OUTSIDE = "외부(Claude)에서 바뀐 내용";

test("a new map named and given a child by keyboard says nothing of an outside change", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    // Every toast is caught as it shows: a notice gone by the end of the test still counts.
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        const line = document.body.innerText.split("\\n").find((l) => l.includes(${JSON.stringify(OUTSIDE)}));
        if (line && !window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    await editor.press([keys.control, "n"]);
    await editor.waitFor(`return window.__mm?.textEdit.isShowTextEdit() === true;`);
    await editor.press("Plan", keys.enter);
    // At a person's pace: the named map is saved and takes its name before the next key.
    const file = join(editor.dirs.docs, "Plan.bmap");
    await until(() => existsSync(file), "the map renamed to its title");
    await editor.settled();
    await editor.press(keys.tab);
    await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit() === true;`);
    await editor.press("Step", keys.enter);
    await until(() => existsSync(file) && readFileSync(file, "utf8").includes('"Step"'), "the child saved");
    await editor.settled();
    // Long enough for the folder's watcher to pass over the renamed file twice, and for a save after it.
    await new Promise((r) => setTimeout(r, 2500));
    await editor.settled();
    assert.deepEqual(await editor.exec(`return window.__told;`), []);
    const root = JSON.parse(readFileSync(file, "utf8")).mindMap.root;
    assert.equal(root.data.text, "Plan");
    assert.deepEqual(
      root.children.map((c) => c.data.text),
      ["Step"],
    );
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap.id;`), "Plan");
  } finally {
    await editor.close();
  }
});
