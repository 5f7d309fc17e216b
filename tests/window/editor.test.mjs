// The editor in its window: a map on disk is opened and drawn, edits reach the file by autosave, and
// outside changes, deletes, closing and default ids behave as a user expects.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const mapFile = (dir, id) => join(dir, `${id}.bmap`);
const readText = (path) => (existsSync(path) ? readFileSync(path, "utf8") : null);

// A map document as the program writes it.
function writeMap(dir, id, root, extra = {}) {
  writeMapFile(dir, id, { layout: "mindMap", root, ...extra }, { title: root.data.text });
}

const node = (text, uid, children = []) => ({ data: { text, uid }, children });

const selectRoot = `const r = window.__mm.renderer; r.clearActiveNodeList(); r.addNodeToActiveList(r.root);
  r.emitNodeActiveEvent(r.root); document.activeElement?.blur?.();`;
const childTexts = (path) => JSON.parse(readText(path)).mindMap.root.children.map((c) => c.data.text);
const drawnTexts = `return [...document.querySelectorAll(".bm-stage svg text, .bm-stage foreignObject")]
  .map((e) => e.textContent.trim()).filter(Boolean);`;

async function openedWith(root, extra) {
  const sandbox = makeSandbox();
  writeMap(sandbox.dirs.docs, "회의", root, extra);
  const editor = await startEditor({ args: ["--open", mapFile(sandbox.dirs.docs, "회의")], sandbox });
  await editor.settled();
  return editor;
}

test("a map named with --open is drawn; a child added with Tab and typed text reaches the file", async () => {
  const editor = await openedWith(node("회의", "r", [node("안건", "c1")]));
  const path = mapFile(editor.dirs.docs, "회의");
  try {
    assert.deepEqual(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), {
      id: "회의",
      title: "회의",
    });
    await editor.waitFor(
      `${drawnTexts.replace("return ", "const t = ")} return t.includes("회의") && t.includes("안건");`,
    );
    await editor.exec(selectRoot);
    await editor.press(keys.tab, "plan", keys.enter);
    await until(() => readText(path)?.includes('"plan"'), "the typed child in the file");
    assert.deepEqual(childTexts(path), ["안건", "plan"]);
    const doc = JSON.parse(readText(path));
    // The file keeps the order in which the page sent the keys.
    assert.deepEqual(Object.keys(doc.mindMap), ["layout", "root", "theme", "view", "bmapTheme"]);
    assert.equal(doc.title, "회의");
    await editor.screenshot("editor-open-map.png");
  } finally {
    await editor.close();
  }
});

test("a map whose text is longer than one message of the bridge is saved whole", async () => {
  // Hangul and pairs of UTF-16 halves all through the text, so that the pieces the page sends it in
  // are cut among them.
  const line = "회의 😀 안건 🧭 결정 ".repeat(24);
  const children = Array.from({ length: 1500 }, (_, i) => node(`${i} ${line}`, `c${i}`));
  const editor = await openedWith(node("회의", "r", children));
  const path = mapFile(editor.dirs.docs, "회의");
  try {
    assert.ok(readText(path).length > 2 * (1 << 18), "the map is longer than two pieces");
    await editor.exec(`window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.root, "회의 끝");`);
    await until(() => readText(path)?.includes('"회의 끝"'), "the edit in the file", 20000);
    const root = JSON.parse(readText(path)).mindMap.root;
    assert.equal(root.data.text, "회의 끝");
    assert.deepEqual(
      root.children.map((c) => c.data.text),
      children.map((c) => c.data.text),
    );
  } finally {
    await editor.close();
  }
});

test("a layout chosen the moment a map has opened reaches its file", async () => {
  // As an assistant's plan does: open a map, then set its layout at once.
  const editor = await openedWith(node("회의", "r"));
  const path = mapFile(editor.dirs.docs, "계획");
  writeMap(editor.dirs.docs, "계획", node("계획", "p", [node("일정", "c1")]));
  try {
    await editor.exec(`await window.__bmDocs.refreshMapList();
      await window.__bmDocs.openMap("계획");
      window.__bmDocs.applyLayoutChoice("logicalStructure");`);
    await editor.settled();
    assert.equal(JSON.parse(readText(path)).mindMap.layout, "logicalStructure");
  } finally {
    await editor.close();
  }
});

test("an edit undone within 500 ms leaves the file untouched", async () => {
  const editor = await openedWith(node("회의", "r", [node("안건", "c1")]));
  const path = mapFile(editor.dirs.docs, "회의");
  try {
    // When the page had Tab and Ctrl+Z, by its own clock.
    await editor.exec(`document.addEventListener("keydown", (e) => {
        if (e.key === "Tab" || (e.ctrlKey && e.key === "z")) window.__keyTimes[e.key] = performance.now();
      }, true);`);
    // On a loaded machine the keys may reach the page further apart than the autosave's wait, and
    // the edit is then rightly saved before the undo: played again until the undo came in time.
    const gaps = [];
    for (;;) {
      await editor.settled();
      const before = readText(path);
      const mtime = statSync(path).mtimeMs;
      await editor.exec(`window.__keyTimes = {}; ${selectRoot}`);
      await editor.press(keys.tab, keys.enter, [keys.control, "z"]);
      // The child came and went, and the page is at rest again: no save waits or runs.
      await editor.waitFor(`return window.__keyTimes.z > 0 && window.__mm.command.history.length > 1;`);
      await editor.settled();
      assert.equal(await editor.exec(`return window.__mm.getData().children.length;`), 1);
      assert.equal(await editor.exec(`return window.__bmDocs.snapshot.saveState;`), "saved");
      gaps.push(Math.round(await editor.exec(`return window.__keyTimes.z - window.__keyTimes.Tab;`)));
      if (gaps.at(-1) < 400) {
        assert.equal(readText(path), before);
        assert.equal(statSync(path).mtimeMs, mtime);
        break;
      }
      assert.ok(gaps.length < 10, `Ctrl+Z never reached the page within 400 ms of Tab: ${gaps} ms`);
    }
  } finally {
    await editor.close();
  }
});

test("closing 100 ms after an edit keeps the edit", async () => {
  const editor = await openedWith(node("회의", "r"));
  const path = mapFile(editor.dirs.docs, "회의");
  try {
    await editor.exec(selectRoot);
    // The text is still in the node's editor when the window is asked to close.
    await editor.press(keys.tab, "last");
    await editor.exec(`setTimeout(async () => {
        await window.__bmBeforeClose();
        await window.__BM_INTERNALS__.window.close();
      }, 100);`);
    await editor.waitForEditorExit({ timeout: 8000 });
    assert.deepEqual(childTexts(path), ["last"]);
  } finally {
    await editor.close();
  }
});

test("an outside write is taken in, and Ctrl+Z brings the old tree back and saves it", async () => {
  const editor = await openedWith(node("회의", "r", [node("안건", "c1")]));
  const docs = editor.dirs.docs;
  const path = mapFile(docs, "회의");
  try {
    const first = readText(path);
    // The watcher's first pass only learns the folder: the outside write comes after it.
    await until(() => Date.now() - statSync(path).mtimeMs > 1500, "a quiet folder");
    writeMap(docs, "회의", node("회의", "r", [node("안건", "c1"), node("밖에서 더함", "o1")]));
    const outside = readText(path);
    await editor.waitFor(`return window.__mm.getData().children.length === 2;`, { timeout: 8000 });
    await editor.settled();
    assert.equal(readText(path), outside, "taking in the change writes nothing");
    await editor.exec(`document.activeElement?.blur?.();`);
    await editor.press([keys.control, "z"]);
    await until(() => childTexts(path).length === 1, "the undo saved");
    assert.deepEqual(childTexts(path), ["안건"]);
    assert.notEqual(readText(path), first, "the undo is saved as a new write");
  } finally {
    await editor.close();
  }
});

test("deleting the open map while its save waits brings no file back", async () => {
  const editor = await openedWith(node("회의", "r"));
  const docs = editor.dirs.docs;
  try {
    // The delete goes out in the same script as soon as the insert has armed the autosave: the
    // engine records the insert only after its grouping delay, so no fixed wait can tell when.
    const deleted = await editor.exec(`${selectRoot}
      window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: "곧 지움" });
      while (window.__bmDocs.snapshot.saveState !== "saving") await new Promise((r) => setTimeout(r, 5));
      await window.__bmDocs.deleteMap("회의");
      return "deleted";`);
    assert.equal(deleted, "deleted");
    // At rest means no save is waiting or running any more.
    await editor.settled();
    assert.equal(existsSync(mapFile(docs, "회의")), false);
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), null);
    assert.deepEqual(await editor.exec(`return window.__BM_INTERNALS__.invoke("list_maps");`), []);
  } finally {
    await editor.close();
  }
});

test("a '새 마인드맵' takes its title's id, and pinned, lastMap and mapFolders follow", async () => {
  const sandbox = makeSandbox();
  const docs = sandbox.dirs.docs;
  writeMap(docs, "새 마인드맵", node("새 마인드맵", "r"));
  writeMap(docs, "다른 맵", node("다른 맵", "r2"));
  const settingsPath = join(sandbox.dirs.appConfig, "settings.json");
  writeFileSync(
    settingsPath,
    JSON.stringify({
      lastMap: "새 마인드맵",
      pinned: ["다른 맵", "새 마인드맵"],
      prefs: { onboarded: true, mapFolders: { "새 마인드맵": "f1" } },
    }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap.id;`), "새 마인드맵");
    await editor.exec(selectRoot);
    // Typing on a selected node starts editing it with the typed text.
    await editor.press("Q3 plan", keys.enter);
    await until(() => existsSync(mapFile(docs, "Q3 plan")), "the renamed file");
    await editor.settled();
    assert.equal(existsSync(mapFile(docs, "새 마인드맵")), false);
    assert.deepEqual(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), {
      id: "Q3 plan",
      title: "Q3 plan",
    });
    assert.deepEqual(JSON.parse(readText(settingsPath)), {
      docsDir: null,
      apiKey: null,
      model: null,
      uiTheme: null,
      lastMap: "Q3 plan",
      pinned: ["다른 맵", "Q3 plan"],
      prefs: { onboarded: true, mapFolders: { "Q3 plan": "f1" } },
    });
    assert.deepEqual(JSON.parse(await editor.exec(`return localStorage.getItem("bmap.tabs");`)), ["Q3 plan"]);
  } finally {
    await editor.close();
  }
});
