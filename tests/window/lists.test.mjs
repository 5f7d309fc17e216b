// The map list, versions and trash in the real window: favourites and folders reach settings.json,
// a deletion's undo brings back the right map, and versions come from Ctrl+S and from restoring.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const mapFile = (dir, id) => join(dir, `${id}.bmap`);
const readText = (path) => (existsSync(path) ? readFileSync(path, "utf8") : null);
const childTexts = (dir, id) =>
  JSON.parse(readText(mapFile(dir, id))).mindMap.root.children.map((c) => c.data.text);
const versionsOf = (dir, id) =>
  existsSync(join(dir, ".버전", id)) ? readdirSync(join(dir, ".버전", id)).sort() : [];
const trashOf = (dir) => (existsSync(join(dir, ".휴지통")) ? readdirSync(join(dir, ".휴지통")).sort() : []);

function writeMap(dir, id, root) {
  writeMapFile(dir, id, { layout: "mindMap", root });
}

// An editor over the given maps (each a root node named by its id) and settings.
async function editorWith(ids, settings) {
  const sandbox = makeSandbox();
  for (const id of ids) writeMap(sandbox.dirs.docs, id, node(id, "r-" + id, [node("안건", "c-" + id)]));
  // Past the first-run onboarding, whose dialog would cover the window.
  const past = { ...settings, prefs: { onboarded: true, ...settings?.prefs } };
  writeFileSync(join(sandbox.dirs.appConfig, "settings.json"), JSON.stringify(past));
  const editor = await startEditor({ sandbox });
  await editor.settled();
  return editor;
}

const settingsOf = (editor) => JSON.parse(readFileSync(join(editor.dirs.appConfig, "settings.json"), "utf8"));
const statusText = (editor) =>
  editor.exec(`return document.querySelector(".status-left .status-text")?.textContent;`);

test("two stars pressed at once both stay pinned in settings.json", async () => {
  const editor = await editorWith(["가", "나", "다"], { lastMap: "가", pinned: [] });
  try {
    await editor.waitFor(
      `return document.querySelectorAll('[data-section="recent"] .map-row').length === 3;`,
    );
    // Both presses in one turn of the page: the second starts while the first still reads the settings.
    await editor.exec(`for (const id of ["나", "다"])
      document.querySelector('[data-section="recent"] [data-map-id="' + id + '"] .map-star').click();`);
    await until(() => settingsOf(editor).pinned?.length === 2, "both favourites written");
    assert.deepEqual(settingsOf(editor).pinned, ["나", "다"]);
    assert.equal(settingsOf(editor).lastMap, "가");
    await editor.waitFor(
      `return document.querySelectorAll('[data-section="pinned"] .map-row').length === 2;`,
    );
  } finally {
    await editor.close();
  }
});

test("a dropped row is filed only when its id is a listed map", async () => {
  const editor = await editorWith(["가", "나"], {
    lastMap: "가",
    prefs: { folders: [{ id: "fw", name: "업무" }] },
  });
  const drop = (id) =>
    editor.exec(
      `const target = document.querySelector('[data-section="f:fw"]');
       const dt = new DataTransfer();
       dt.setData("application/x-bmap", arguments[0]);
       for (const type of ["dragover", "drop"])
         target.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));`,
      id,
    );
  try {
    await drop("없는 맵");
    await drop("나");
    await until(() => settingsOf(editor).prefs?.mapFolders, "the folder assignment");
    assert.deepEqual(settingsOf(editor).prefs.mapFolders, { 나: "fw" });
    await editor.waitFor(
      `return document.querySelector(".status-left .status-text")?.textContent === "'업무' 폴더로 옮겼습니다";`,
    );
  } finally {
    await editor.close();
  }
});

test("deleting 회의 and then 회의-2, the first deletion's undo brings back 회의", async () => {
  const editor = await editorWith(["회의", "회의-2"], { lastMap: "회의" });
  const docs = editor.dirs.docs;
  try {
    await editor.exec(`const first = await window.__bmLists.deleteMapWithUndo({ id: "회의", title: "회의" });
      window.__undoFirst = first;
      await window.__bmLists.deleteMapWithUndo({ id: "회의-2", title: "회의-2" });`);
    assert.equal(await statusText(editor), "'회의-2' 맵을 휴지통으로 옮겼습니다");
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), null);
    assert.equal(trashOf(docs).length, 2);
    await editor.exec(`return window.__undoFirst();`);
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "회의";`);
    assert.equal(existsSync(mapFile(docs, "회의")), true);
    assert.equal(existsSync(mapFile(docs, "회의-2")), false);
    assert.deepEqual(
      trashOf(docs).map((n) => /^회의-2-\d+\.bmap$/.test(n)),
      [true],
    );
    await editor.waitFor(`return !!document.querySelector('.map-row[data-map-id="회의"]');`);
  } finally {
    await editor.close();
  }
});

test("Ctrl+S twice keeps two versions and says so both times", async () => {
  const editor = await editorWith(["계획"], { lastMap: "계획" });
  const docs = editor.dirs.docs;
  try {
    for (const n of [1, 2]) {
      await editor.exec(`document.activeElement?.blur?.();`);
      await editor.press([keys.control, "s"]);
      await until(() => versionsOf(docs, "계획").length === n, `${n} versions`);
      await editor.waitFor(
        `return document.querySelector(".status-left .status-text")?.textContent === "저장하고 버전을 남겼습니다 · 파일 › 버전 기록";`,
      );
    }
  } finally {
    await editor.close();
  }
});

test("restoring a version is one undoable step and keeps the replaced state as a version", async () => {
  const editor = await editorWith(["계획", "다른 맵"], { lastMap: "계획" });
  const docs = editor.dirs.docs;
  try {
    await editor.exec(`document.activeElement?.blur?.();`);
    await editor.press([keys.control, "s"]);
    await until(() => versionsOf(docs, "계획").length === 1, "the first version");
    await editor.exec(
      `const m = window.__mm; m.execCommand("SET_NODE_TEXT", m.renderer.root.children[0], "바뀐 안건");`,
    );
    await until(() => childTexts(docs, "계획")[0] === "바뀐 안건", "the edit saved");
    await editor.settled();
    const before = versionsOf(docs, "계획").length;

    await editor.exec(`window.__bmLists.openVersions();`);
    await editor.waitFor(`return document.querySelector(".ver-preview .ot-t.d1")?.textContent === "안건";`);
    await editor.exec(`document.querySelector(".modal-foot .btn.primary").click();`);
    await until(() => childTexts(docs, "계획")[0] === "안건", "the restored tree saved");
    assert.equal(await editor.exec(`return document.querySelector(".modal");`), null, "the dialog closed");
    await until(() => versionsOf(docs, "계획").length === before + 1, "one more version");
    await editor.settled();

    await editor.exec(`document.activeElement?.blur?.();`);
    await editor.press([keys.control, "z"]);
    await until(() => childTexts(docs, "계획")[0] === "바뀐 안건", "the undo saved");
    assert.equal(versionsOf(docs, "계획").length, before + 1);

    // The list belongs to its map: opening another map closes it.
    await editor.exec(`window.__bmLists.openVersions();`);
    await editor.waitFor(`return !!document.querySelector(".modal.versions");`);
    await editor.exec(`return window.__bmDocs.openMap("다른 맵");`);
    await editor.waitFor(`return document.querySelector(".modal.versions") === null;`);
  } finally {
    await editor.close();
  }
});

test("the history of a map without versions says so; the first version kept is chosen and previewed", async () => {
  const sandbox = makeSandbox();
  // A plain topic whose text holds "<": the preview shows it as written, not as markup.
  writeMap(sandbox.dirs.docs, "계획", node("계획", "r", [node("a<b", "c1"), node("<b>굵게</b>", "c2")]));
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    '{"lastMap":"계획","prefs":{"onboarded":true}}',
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await editor.exec(`window.__bmLists.openVersions();`);
    await editor.waitFor(
      `return document.querySelector(".ver-list .list-empty")?.textContent === "아직 남은 버전이 없습니다";`,
    );
    assert.equal(
      await editor.exec(`return document.querySelector(".modal-foot .btn.primary").disabled;`),
      true,
    );
    await editor.exec(
      `[...document.querySelectorAll(".modal-foot .btn")].find((b) => b.textContent === "지금 버전 남기기").click();`,
    );
    await editor.waitFor(`return document.querySelectorAll(".ver-item.on").length === 1;`);
    await editor.waitFor(`return document.querySelectorAll(".ver-preview .ot-t.d1").length === 2;`);
    assert.deepEqual(
      await editor.exec(
        `return [...document.querySelectorAll(".ver-preview .ot-t")].map((e) => e.textContent);`,
      ),
      ["계획", "a<b", "<b>굵게</b>"],
    );
    assert.equal(
      await editor.exec(`return document.querySelector(".modal-foot .btn.primary").disabled;`),
      false,
    );
  } finally {
    await editor.close();
  }
});

test("F2 on a focused row renames the map, and a search by initial consonants lists the matches", async () => {
  const editor = await editorWith(["한국 여행", "가계부", "회의"], { lastMap: "가계부", pinned: ["회의"] });
  const docs = editor.dirs.docs;
  try {
    await editor.exec(`document.querySelector('[data-section="recent"] [data-map-id="한국 여행"]').focus();`);
    await editor.press("\uE032"); // F2
    await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
    assert.equal(
      await editor.exec(`return window.__mm.textEdit.isShowTextEdit();`),
      false,
      "the node editor stays shut",
    );
    await editor.exec(`document.activeElement.value = "제주 여행";`);
    await editor.press(keys.enter);
    await until(
      () => existsSync(mapFile(docs, "제주 여행")) && !existsSync(mapFile(docs, "한국 여행")),
      "the renamed file",
    );

    // The list is read again after the rename; the search looks at the new list.
    await editor.waitFor(`return !!document.querySelector('.map-row[data-map-id="제주 여행"]');`);
    await editor.exec(`const input = document.querySelector(".nav-search input");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "ㅈ ㅇ");
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    await editor.waitFor(
      `return document.querySelector('[data-section="all"] .nav-section-title')?.textContent === "검색 결과";`,
    );
    const shown = await editor.exec(`return [...document.querySelectorAll("[data-section]")].map((s) =>
      [s.dataset.section, [...s.querySelectorAll(".map-title")].map((t) => t.textContent)]);`);
    assert.deepEqual(shown, [
      ["pinned", []],
      ["all", ["제주 여행"]],
    ]);
  } finally {
    await editor.close();
  }
});

test("in the trash, deleting takes two presses on the same row, and 되살리기 opens the map", async () => {
  const editor = await editorWith(["계획", "메모", "회의"], { lastMap: "회의" });
  const docs = editor.dirs.docs;
  const rows = `[...document.querySelectorAll(".list-row")].map((r) =>
    [r.querySelector("b").textContent, r.querySelectorAll(".btn")[1].textContent])`;
  const press = (title, which) =>
    editor.exec(
      `const row = [...document.querySelectorAll(".list-row")].find((r) => r.querySelector("b").textContent === arguments[0]);
       const button = row.querySelectorAll(".btn")[arguments[1]];
       button.focus();
       button.click();`,
      title,
      which,
    );
  try {
    for (const id of ["계획", "메모"])
      await editor.exec(`return window.__bmDocs.deleteMap(arguments[0]);`, id);
    await editor.exec(`window.__bmLists.openTrash();`);
    await editor.waitFor(`return document.querySelectorAll(".list-row").length === 2;`);

    await press("메모", 1);
    await press("계획", 1);
    const armed = JSON.stringify([
      ["메모", "영구 삭제"],
      ["계획", "정말 지우기"],
    ]);
    await editor.waitFor(`return JSON.stringify(${rows}) === ${JSON.stringify(armed)};`);
    assert.equal(trashOf(docs).length, 2, "nothing deleted yet");
    await press("계획", 1);
    await editor.waitFor(`return document.querySelectorAll(".list-row").length === 1;`);
    assert.deepEqual(
      trashOf(docs).map((n) => /^메모-\d+\.bmap$/.test(n)),
      [true],
    );

    // 되살리기 brings 메모 back and opens it; the list is then empty.
    await press("메모", 0);
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "메모";`);
    await editor.waitFor(
      `return document.querySelector(".list-box .list-empty")?.textContent === "휴지통이 비어 있습니다";`,
    );
    assert.equal(
      await editor.exec(`return document.querySelector(".modal-foot .btn:last-child").disabled;`),
      true,
    );
    assert.equal(existsSync(mapFile(docs, "메모")), true);
  } finally {
    await editor.close();
  }
});

test("a map restored from the trash whose title is taken opens under the id with (2)", async () => {
  const editor = await editorWith(["계획"], { lastMap: "계획" });
  const docs = editor.dirs.docs;
  try {
    await editor.exec(`return window.__bmDocs.deleteMap("계획");`);
    writeMap(docs, "계획", node("계획", "new"));
    await editor.exec(`window.__bmLists.openTrash();`);
    await editor.waitFor(`return document.querySelectorAll(".list-row").length === 1;`);
    await editor.exec(`document.querySelector(".list-row .btn").click();`);
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "계획 (2)";`);
    assert.equal(await statusText(editor), "맵을 되살렸습니다");
    assert.deepEqual(childTexts(docs, "계획 (2)"), ["안건"]);

    // Emptying the whole trash also takes two presses.
    await editor.press(keys.escape);
    await editor.waitFor(`return document.querySelector(".modal") === null;`);
    await editor.exec(`return window.__bmDocs.deleteMap("계획");`);
    await editor.exec(`window.__bmLists.openTrash();`);
    await editor.waitFor(`return document.querySelectorAll(".list-row").length === 1;`);
    const empty = `const b = document.querySelector(".modal-foot .btn:last-child"); b.focus(); b.click();`;
    await editor.exec(empty);
    await editor.waitFor(
      `return document.querySelector(".modal-foot .btn:last-child").textContent === "1개 모두 영구 삭제";`,
    );
    assert.equal(trashOf(docs).length, 1);
    await editor.exec(empty);
    await until(() => trashOf(docs).length === 0, "an empty trash");
  } finally {
    await editor.close();
  }
});
