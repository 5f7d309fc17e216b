// The page's map commands through the real bridge change the documents folder, and outside
// changes to it come back to the page as events.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startEditor } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Calls one command through the page's bridge; a failure comes back as {error}.
const invoke = (editor, cmd, args) =>
  editor.exec(`return window.__BM_INTERNALS__.invoke(arguments[0], arguments[1]);`, cmd, args);
const readMap = (dir, id) => JSON.parse(readFileSync(join(dir, `${id}.bmap`), "utf8"));
const mtimeOf = (dir, id) => Math.floor(statSync(join(dir, `${id}.bmap`)).mtimeMs);

test("list, create, save, load, rename and delete change the files on disk", async () => {
  const editor = await startEditor();
  const docs = editor.dirs.docs;
  try {
    await editor.settled();
    assert.equal(await invoke(editor, "docs_dir"), docs);
    assert.deepEqual(await invoke(editor, "list_maps"), []);

    assert.equal(
      await invoke(editor, "create_map", { title: " 회의 ", markdown: "# 회의\n- 안건", layout: null }),
      "회의",
    );
    const created = readMap(docs, "회의");
    assert.equal(created.title, "회의");
    assert.equal(created.mindMap.layout, "mindMap");
    assert.equal(created.mindMap.root.children[0].data.text, "안건");

    const mindMap = {
      layout: "logicalStructure",
      root: { data: { text: "바뀐 주제", uid: "r1" }, children: [] },
    };
    const mtime = await invoke(editor, "save_map", { id: "회의", title: "회의", mindMap });
    assert.equal(typeof mtime, "number");
    assert.equal(mtime, mtimeOf(docs, "회의"));
    assert.deepEqual(readMap(docs, "회의").mindMap, mindMap);

    const loaded = await invoke(editor, "load_map", { id: "회의" });
    assert.equal(loaded.id, "회의");
    assert.equal(loaded.mtime, mtime);
    assert.equal(loaded.mindMap.root.data.text, "바뀐 주제");
    const list = await invoke(editor, "list_maps");
    assert.deepEqual(
      list.map((m) => [m.id, m.title, m.updatedAt, m.nodeCount]),
      [["회의", "회의", mtime, 1]],
    );

    assert.equal(await invoke(editor, "rename_map", { id: "회의", title: "계획" }), "계획");
    assert.equal(existsSync(join(docs, "회의.bmap")), false);
    assert.equal(readMap(docs, "계획").title, "계획");

    assert.equal(await invoke(editor, "delete_map", { id: "계획" }), null);
    assert.equal(existsSync(join(docs, "계획.bmap")), false);
    assert.deepEqual(
      readdirSync(join(docs, ".휴지통")).map((n) => /^계획-\d+\.bmap$/.test(n)),
      [true],
    );
    assert.deepEqual(await invoke(editor, "list_maps"), []);

    // Argument errors and the store's own failures reach the page as the call's reason.
    assert.deepEqual(await invoke(editor, "load_map", {}), {
      error: "invalid args `id` for command `load_map`: command load_map missing required key id",
    });
    assert.deepEqual(await invoke(editor, "load_map", { id: "계획" }), {
      error: "문서를 찾을 수 없습니다: 계획",
    });
  } finally {
    await editor.close();
  }
});

test("an outside write to a map reaches the page as map-changed; the page's own save does not", async () => {
  const editor = await startEditor();
  const docs = editor.dirs.docs;
  try {
    await editor.settled();
    await editor.exec(`window.__events = [];
      for (const name of ["map-changed", "maps-list-changed"])
        await window.__BM_INTERNALS__.listen(name, (e) => window.__events.push([e.event, e.payload]));`);
    // After the watcher's first (silent) pass.
    await sleep(900);
    assert.equal(await invoke(editor, "create_map", { title: "공유" }), "공유");
    const saved = await invoke(editor, "save_map", { id: "공유", title: "공유", mindMap: {} });
    // The own writes show up only as list changes.
    await editor.waitFor(`return window.__events.length > 0;`, { timeout: 4000 });
    await sleep(1000);
    const own = await editor.exec(`return window.__events.splice(0);`);
    assert.ok(own.length > 0);
    assert.ok(
      own.every(([name]) => name === "maps-list-changed"),
      JSON.stringify(own),
    );

    const outside = readMap(docs, "공유");
    outside.title = "밖에서 고침";
    writeFileSync(join(docs, "공유.bmap"), JSON.stringify(outside));
    const mtime = mtimeOf(docs, "공유");
    assert.notEqual(mtime, saved);
    const events = await editor.waitFor(
      `return window.__events.some((e) => e[0] === "maps-list-changed") ? window.__events : null;`,
      { timeout: 4000 },
    );
    assert.deepEqual(events, [
      ["map-changed", { id: "공유", mtime }],
      ["maps-list-changed", null],
    ]);
    assert.equal((await invoke(editor, "load_map", { id: "공유" })).title, "밖에서 고침");
  } finally {
    await editor.close();
  }
});
