// The settings page and the presentation in the real window: a new documents folder never receives
// the open map's waiting save, F5 presents in full screen without the window state keeping it, and
// an edit made just before it is saved while it runs, with the map's own expansion.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const F5 = "\uE035";
const ESCAPE = "\uE00C";
const CONTROL = "\uE009";
const SHIFT = "\uE008";

function writeMap(dir, id, text, children = []) {
  return writeMapFile(dir, id, { layout: "mindMap", root: { data: { text, uid: "root" }, children } });
}

test("a new documents folder takes effect after the open map's waiting edit is saved in the old one", async () => {
  const sandbox = makeSandbox();
  // The folder comes from the settings here, not from the environment.
  delete sandbox.env.BRELLOWMARSH_DOCS_DIR;
  const oldDir = sandbox.dirs.docs;
  const newDir = join(sandbox.dirs.root, "docs-new");
  mkdirSync(newDir);
  const oldFile = writeMap(oldDir, "회의", "옛 폴더의 회의");
  const newFile = writeMap(newDir, "회의", "새 폴더의 회의");
  writeMap(newDir, "새 폴더에만", "새 폴더에만");
  const newText = readFileSync(newFile, "utf8");
  const settingsFile = join(sandbox.dirs.appConfig, "settings.json");
  writeFileSync(
    settingsFile,
    JSON.stringify({ docsDir: oldDir, lastMap: "회의", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap?.id;`), "회의");
    await editor.exec(`window.__bmOpenSettings("general");`);
    await editor.waitFor(`return !!document.querySelector(".docs-dir")?.value;`);
    assert.equal(await editor.exec(`return document.querySelector(".docs-dir").value;`), oldDir);
    // The native chooser stops automation: it answers the new folder here.
    await editor.exec(
      `const internals = window.__BM_INTERNALS__;
       internals.dialog.open = async () => arguments[0];`,
      newDir,
    );
    // An edit is waiting for its autosave when the folder changes.
    await editor.exec(
      `const mm = window.__mm;
       mm.execCommand("INSERT_CHILD_NODE", false, [mm.renderer.root], { text: "기다리던 가지" });
       await mm.whenSettled();
       [...document.querySelectorAll(".settings-general button")].find((b) => b.textContent === "변경").click();`,
    );
    await editor.waitFor(
      `return window.__bmDocs.snapshot.mapList.map((m) => m.id).sort().join() === "새 폴더에만,회의";`,
      { message: "the list from the new folder" },
    );
    await editor.settled();
    assert.equal(JSON.parse(readFileSync(settingsFile, "utf8")).docsDir, newDir);
    assert.equal(await editor.exec(`return document.querySelector(".docs-dir").value;`), newDir);
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), null);
    const saved = JSON.parse(readFileSync(oldFile, "utf8"));
    assert.deepEqual(
      saved.mindMap.root.children.map((c) => c.data.text),
      ["기다리던 가지"],
    );
    // The engine still shows the closed map; an edit there is no edit of any file.
    await editor.exec(
      `const mm = window.__mm;
       mm.execCommand("INSERT_CHILD_NODE", false, [mm.renderer.root], { text: "닫힌 맵의 가지" });
       await mm.whenSettled();`,
    );
    await editor.settled();
    assert.equal(readFileSync(newFile, "utf8"), newText);
  } finally {
    await editor.close();
  }
});

test("F5 presents in full screen with the application's keys at rest; the window state is never saved full screen", async () => {
  const sandbox = makeSandbox();
  writeMap(sandbox.dirs.docs, "발표", "발표", [
    { data: { text: "하나", uid: "a" }, children: [] },
    { data: { text: "둘", uid: "b" }, children: [] },
  ]);
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "발표", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  let closed = false;
  const presenting = `return window.__mm.demonstrating === true && document.fullscreenElement === window.__mm.el;`;
  const outlineShown = `return document.querySelector(".outline-view") !== null;`;
  try {
    await editor.settled();
    // The outline key works while nothing is presented.
    await editor.press([CONTROL, SHIFT, "o"]);
    await editor.waitFor(outlineShown, { message: "the outline" });
    await editor.press([CONTROL, SHIFT, "o"]);
    await editor.waitFor(`return !document.querySelector(".outline-view");`);

    await editor.press(F5);
    await editor.waitFor(presenting, { message: "the presentation in full screen" });
    // While presenting, the outline key rests.
    await editor.press([CONTROL, SHIFT, "o"]);
    await editor.exec(`await window.__mm.whenSettled();`);
    assert.equal(await editor.exec(outlineShown), false);
    await editor.press(ESCAPE);
    await editor.waitFor(`return !window.__mm.demonstrating && !document.fullscreenElement;`, {
      message: "the presentation over",
    });

    // Closed while presenting: the saved window state is a normal window.
    await editor.press(F5);
    await editor.waitFor(presenting, { message: "presenting again" });
    await editor.exec(`await window.__BM_INTERNALS__.window.close();`).catch(() => {});
    await editor.waitForEditorExit();
    await editor.close({ keep: true });
    closed = true;
    const state = JSON.parse(
      readFileSync(join(sandbox.dirs.config, "kr.brellowmarsh.app", ".window-state.json"), "utf8"),
    );
    assert.equal(state.main.fullscreen, false, JSON.stringify(state));
  } finally {
    if (!closed) await editor.close({ keep: true });
    sandbox.dispose();
  }
});

test("an edit made just before F5 is saved while the presentation runs, with the map's own expansion", async () => {
  const sandbox = makeSandbox();
  writeMap(sandbox.dirs.docs, "발표", "발표", [
    { data: { text: "가지", uid: "b" }, children: [{ data: { text: "잎", uid: "c" }, children: [] }] },
    {
      data: { text: "접힘", uid: "d", expand: false },
      children: [{ data: { text: "e", uid: "e" }, children: [] }],
    },
  ]);
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "발표", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  const saved = () => JSON.parse(readFileSync(join(sandbox.dirs.docs, "발표.bmap"), "utf8")).mindMap.root;
  const expansion = (root) => root.children.map((c) => [c.data.text, c.data.expand]);
  try {
    await editor.settled();
    // The map as a save outside a presentation writes it.
    const own = JSON.parse(
      await editor.exec(
        `return JSON.stringify(window.__mm.getData().children.map((c) => [c.data.text, c.data.expand]));`,
      ),
    );
    assert.deepEqual(own, [
      ["가지", true],
      ["접힘", false],
    ]);
    // Its undo step is still to be taken when the presentation starts and collapses the map.
    await editor.exec(`window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.root, "발표 전");`);
    await editor.press(F5);
    await editor.waitFor(`return window.__mm.demonstrating === true;`, { message: "the presentation" });
    const root = await until(() => {
      const r = saved();
      return r.data.text === "발표 전" ? r : null;
    }, "the edit saved");
    assert.equal(await editor.exec(`return window.__mm.demonstrating === true;`), true);
    assert.deepEqual(expansion(root), own);
  } finally {
    await editor.close();
    sandbox.dispose();
  }
});
