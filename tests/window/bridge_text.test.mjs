// What crosses the bridge arrives as it was sent: key order in both directions and every character
// of an error text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startEditor } from "./webdriver.mjs";

const ready = `return !!window.__BM_INTERNALS__;`;

// Keys of every object in a JSON text, in the order the text names them (JSON.parse keeps it for
// keys that are not array indices).
function keyOrders(text) {
  const orders = [];
  const walk = (v) => {
    if (Array.isArray(v)) v.forEach(walk);
    else if (v && typeof v === "object") {
      orders.push(Object.keys(v).join(","));
      Object.values(v).forEach(walk);
    }
  };
  walk(JSON.parse(text));
  return orders;
}

test("a map saved from the page keeps in its file the key order the page sent", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(ready);
    // Orders that no sorting or hashing keeps by chance.
    const sent = await editor.exec(`
      const child = { data: { uid: "c1", text: "둘째", note: "메모", expand: true, hyperlink: "https://a.example" }, children: [] };
      const mindMap = {
        layout: "logicalStructure",
        root: { data: { text: "주제", uid: "r1", zeta: 1, alpha: 2, middle: 3 }, children: [child] },
        theme: { template: "default", config: { zz: 1, aa: { y: 1, b: 2 }, mm: [] } },
        view: { transform: { scaleX: 1, a: 0 }, state: { y: 0, x: 0 } },
      };
      await window.__BM_INTERNALS__.invoke("save_map", { id: "순서", title: "순서", mindMap });
      return JSON.stringify(mindMap);`);
    const file = readFileSync(join(editor.dirs.docs, "순서.bmap"), "utf8");
    const saved = JSON.parse(file);
    assert.deepEqual(keyOrders(JSON.stringify(saved.mindMap)), keyOrders(sent));
    assert.equal(JSON.stringify(saved.mindMap), sent);
  } finally {
    await editor.close();
  }
});

test("replies keep the back end's key order from call to call", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(ready);
    const texts = await editor.exec(`
      const b = window.__BM_INTERNALS__;
      for (const title of ["가", "나", "다"]) await b.invoke("create_map", { title, markdown: null, layout: null });
      const texts = [];
      for (let i = 0; i < 4; i++) texts.push(JSON.stringify(await b.invoke("list_maps")));
      texts.push(JSON.stringify(await b.invoke("load_map", { id: "가" })));
      texts.push(JSON.stringify(await b.invoke("load_map", { id: "가" })));
      return texts;`);
    for (const t of texts.slice(1, 4)) assert.equal(t, texts[0]);
    assert.equal(texts[5], texts[4]);
    assert.deepEqual(new Set(keyOrders(texts[0])), new Set(["id,title,updatedAt,nodeCount"]));
    // The loaded map as the file has it, followed by the two keys the command adds.
    const file = readFileSync(join(editor.dirs.docs, "가.bmap"), "utf8");
    assert.deepEqual(keyOrders(texts[4])[0], [...Object.keys(JSON.parse(file)), "id", "mtime"].join(","));
  } finally {
    await editor.close();
  }
});

test("error texts reach the page whole, NUL characters included", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(ready);
    const b = `const b = window.__BM_INTERNALS__;`;
    const cases = [
      [`return b.invoke("list_maps\\u0000");`, "Command list_maps\u0000 not found"],
      [`return b.invoke("load_map", { id: "a\\u0000b" });`, "잘못된 문서 ID: a\u0000b"],
    ];
    for (const [script, error] of cases) assert.deepEqual(await editor.exec(`${b} ${script}`), { error });
    // A successful reply keeps the character too.
    assert.equal(
      await editor.exec(
        `${b} return b.invoke("tree_to_markdown", { root: { data: { text: "x\\u0000y" }, children: [] } });`,
      ),
      "# x\u0000y\n\n",
    );
  } finally {
    await editor.close();
  }
});
