// A second launch with --open while the first editor is still starting: the map it names is the one
// that ends up open, not the start-up choice (the last map) of the first editor.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { editorBinary, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const root = (text) => ({ data: { text, uid: "r-" + text }, children: [] });

test("a map asked for by a second launch during start-up is not replaced by the last map", async () => {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "지난 맵", { layout: "mindMap", root: root("지난 맵") });
  writeMapFile(sandbox.dirs.docs, "부른 맵", { layout: "mindMap", root: root("부른 맵") });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "지난 맵", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    // At once, while the first editor's page is still starting.
    const second = spawn(editorBinary, ["--open", "부른 맵"], { env: editor.env, stdio: "ignore" });
    assert.equal(await new Promise((done) => second.once("exit", done)), 0, "the second launch hands over");
    await editor.settled();
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap?.id ?? null;`), "부른 맵");
  } finally {
    await editor.close();
  }
});
