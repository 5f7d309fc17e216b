// Exports from the real window draw the map as it shows with nothing selected: a topic chosen by a
// click (and still under the pointer) brings neither its selection frame nor the fold button of its
// unfolded branch nor the add-child button of a leaf into the SVG, the PNG or what is built from them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, pointAt, resultsDir, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = [], extra = {}) => ({ data: { text, uid, ...extra }, children });
const root = node("신제품 출시", "r", [
  node("제품 개발", "dev", [node("설계", "d1"), node("시제품", "d2")]),
  node("시장 조사", "mkt"),
  // Folded: its button (with the count) belongs to the picture whatever is selected.
  node("홍보", "pr", [node("보도 자료", "p1")], { expand: false }),
]);

async function openEditor(uiTheme, [width, height]) {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "출시 계획", {
    layout: "mindMap",
    root,
    bmapTheme: { id: "dancheong", font: "pretendard", line: "curve" },
  });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ uiTheme, lastMap: "출시 계획", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  await editor.setWindowSize(width, height);
  await editor.waitFor(`return innerWidth === ${width} && innerHeight === ${height};`);
  await editor.settled();
  await editor.waitFor(`return window.__bmTransfer && window.__bmDocs.snapshot.openMap?.id === "출시 계획";`);
  return editor;
}

/** Exports through the page as the menu does and answers the file's bytes. */
async function exportKind(editor, kind) {
  const file = join(editor.dirs.docs, `e2e-export.${kind}`);
  rmSync(file, { force: true });
  const r = await editor.exec(`return window.__bmTransfer.exportMap(arguments[0]);`, kind);
  assert.equal(r?.error, undefined);
  assert.ok(existsSync(file), `no ${file}`);
  return readFileSync(file);
}

/** A real click on the topic, the pointer left resting on it; waits until it is selected and hovered. */
async function clickTopic(editor, uid) {
  const at = await editor.exec(
    `const n = window.__mm.renderer.findNodeByUid(arguments[0]);
     const r = n.group.node.querySelector(".mm-node-shape").getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    uid,
  );
  await pointAt(editor, at);
  await editor.waitFor(
    `const n = window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)});
     return n.nodeData.data.isActive && n.isMouseover && n.group.node.matches(".active:hover");`,
  );
}

const markCount = (svg) => ({
  frames: (svg.match(/class="mm-hover-node/g) ?? []).length,
  buttons: (svg.match(/class="mm-expand-btn[ "]/g) ?? []).length,
  addChild: (svg.match(/class="mm-quick-create-child-btn/g) ?? []).length,
  selected: (svg.match(/class="mm-node active/g) ?? []).length,
});

test("the SVG and PNG exports are the same whichever topic is selected and hovered", async () => {
  const editor = await openEditor("light", [1280, 800]);
  try {
    const plainSvg = (await exportKind(editor, "svg")).toString("utf8");
    const plainPng = await exportKind(editor, "png");
    // Only the folded branch's button is drawn with nothing selected.
    assert.deepEqual(markCount(plainSvg), { frames: 0, buttons: 1, addChild: 0, selected: 0 });

    // The unfolded branch shows its frame and "−" button on screen; the leaf its frame and "+".
    for (const [uid, onScreen] of [
      ["dev", ".mm-expand-btn"],
      ["mkt", ".mm-quick-create-child-btn"],
    ]) {
      await clickTopic(editor, uid);
      assert.ok(
        await editor.exec(
          `const g = window.__mm.renderer.findNodeByUid(arguments[0]).group.node;
           return getComputedStyle(g.querySelector(".mm-hover-node")).display !== "none" && !!g.querySelector(arguments[1]);`,
          uid,
          onScreen,
        ),
        `${uid}: the marks of editing show on screen`,
      );
      const svg = (await exportKind(editor, "svg")).toString("utf8");
      assert.equal(svg, plainSvg, `${uid}: the SVG export differs from the one with nothing selected`);
      // The HTML page carries the SVG export as its picture.
      const html = (await exportKind(editor, "html")).toString("utf8");
      assert.deepEqual(markCount(html), markCount(plainSvg), `${uid}: the HTML page's picture`);
      const png = await exportKind(editor, "png");
      assert.ok(png.equals(plainPng), `${uid}: the PNG export differs from the one with nothing selected`);
      // The selection on screen is the user's and stays.
      assert.equal(
        await editor.exec(`return window.__mm.renderer.activeNodeList.map((n) => n.uid).join();`),
        uid,
      );
    }
    copyFileSync(join(editor.dirs.docs, "e2e-export.png"), join(resultsDir, "export-without-marks.png"));
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`a selected branch on screen and its PNG export (${uiTheme}, 1280×800 and 800×520)`, async () => {
    const editor = await openEditor(uiTheme, [1280, 800]);
    try {
      await clickTopic(editor, "dev");
      await editor.screenshot(`export-without-marks-window-${uiTheme}-1280x800.png`);
      await exportKind(editor, "png");
      copyFileSync(
        join(editor.dirs.docs, "e2e-export.png"),
        join(resultsDir, `export-without-marks-${uiTheme}.png`),
      );
      await editor.setWindowSize(800, 520);
      await editor.waitFor(`return innerWidth === 800 && innerHeight === 520;`);
      await clickTopic(editor, "dev");
      await editor.screenshot(`export-without-marks-window-${uiTheme}-800x520.png`);
    } finally {
      await editor.close();
    }
  });
}
