// Open requests from the command line as a launcher or file manager passes them: a second launch
// with --open while the first editor is still starting, and map files from outside the documents
// folder, which are taken in as copies.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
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

// A downloaded map double-clicked in a file manager: the launcher passes a file:// address with %20.
// A map of that name is in the documents folder already, so each copy takes the next free name.
test("a map file from outside the documents folder opens as a copy, and the user is told where", async () => {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "받은 맵", { layout: "mindMap", root: root("먼저 있던 맵") });
  const downloads = join(sandbox.dirs.home, "다운로드");
  mkdirSync(downloads);
  const original = writeMapFile(downloads, "받은 맵", { layout: "mindMap", root: root("내려받은 맵") });
  const originalBytes = readFileSync(original, "utf8");
  const uri = pathToFileURL(original).href;
  assert.match(uri, /%20/);
  // The open map's id and root text once the map with this id is open.
  const opened = (id) => `const o = window.__bmDocs.snapshot.openMap;
    const text = window.__mm?.renderer.root?.nodeData.data.text;
    return o?.id === ${JSON.stringify(id)} && text ? [o.id, text] : null;`;
  const patient = { timeout: 60_000 };

  const editor = await startEditor({ args: [uri], sandbox });
  try {
    await editor.settled();
    assert.deepEqual(await editor.waitFor(opened("받은 맵 (2)"), patient), ["받은 맵 (2)", "내려받은 맵"]);

    // The same file again, handed to the running editor: the next free name, and the message.
    const second = spawn(editorBinary, [uri], { env: editor.env, stdio: "ignore" });
    assert.equal(await new Promise((done) => second.once("exit", done)), 0, "the second launch hands over");
    const copy = join(sandbox.dirs.docs, "받은 맵 (3).bmap");
    const said = await editor.waitFor(
      `const t = document.querySelector(".status-text")?.textContent ?? "";
      return t.includes(${JSON.stringify(copy)}) ? t : null;`,
      patient,
    );
    assert.match(said, /문서 폴더 밖의 맵을 복사해 열었습니다/);
    assert.deepEqual(await editor.waitFor(opened("받은 맵 (3)"), patient), ["받은 맵 (3)", "내려받은 맵"]);
    // The list shows each map by its title: each copy under its own name, beside the first map.
    const titles = await editor.waitFor(
      `const rows = [...document.querySelectorAll('[data-section="recent"] .map-row')];
      const titles = rows.map((r) => r.querySelector(".map-title")?.textContent).sort();
      return titles.length === 3 ? titles : null;`,
      patient,
    );
    assert.deepEqual(titles, ["받은 맵", "받은 맵 (2)", "받은 맵 (3)"]);
    assert.equal(readFileSync(original, "utf8"), originalBytes);
    assert.match(readFileSync(join(sandbox.dirs.docs, "받은 맵.bmap"), "utf8"), /먼저 있던 맵/);
    assert.ok(existsSync(join(sandbox.dirs.docs, "받은 맵 (2).bmap")));
  } finally {
    await editor.close();
  }
});
