// The side panel and the mini toolbar in the real window (WebKitGTK): the date field stores the due
// date as YYYY-MM-DD, and pictures of the panel's sections, the toolbar and the sticker picker are
// kept, light and dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = [], extra = {}) => ({ data: { text, uid, ...extra }, children });
const root = node("출시 준비", "r", [
  node("디자인 검토", "a", [node("아이콘", "a1"), node("색상", "a2")]),
  node("보고서 마감", "b", [], {
    icon: ["priority_2", "progress_5", "st_star", "st_ok"],
    bmapDue: "2099-04-15",
    bmapWho: "김민지",
    note: "금요일까지 초안을 공유합니다.",
    hyperlink: "https://example.com/report",
    tag: ["문서", { text: "@김민지", bmap: true, style: { fill: "#ECE5FA", color: "#5B3FA8" } }],
  }),
  node("테스트", "c"),
]);

/** A script that returns one key of the data of the node with this uid in the engine's map. */
const nodeKey = (uid, key) => `
  const find = (r) => r.data.uid === ${JSON.stringify(uid)} ? r : (r.children ?? []).map(find).find(Boolean);
  return find(window.__mm.getData())?.data[${JSON.stringify(key)}] ?? null;`;

async function openEditor(uiTheme) {
  const sandbox = makeSandbox();
  const { docs, appConfig } = sandbox.dirs;
  writeMapFile(docs, "출시 준비", { layout: "mindMap", root });
  writeMapFile(docs, "빈 맵", { layout: "mindMap", root: node("빈 맵", "e") });
  writeFileSync(
    join(appConfig, "settings.json"),
    JSON.stringify({ uiTheme, lastMap: "출시 준비", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  await editor.setWindowSize(1280, 800);
  await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
  await editor.settled();
  return editor;
}

/** Selects one node as a click would, and opens the side panel on its properties (Ctrl+E). */
async function selectAndOpenPanel(editor, uid) {
  await editor.exec(`
    const r = window.__mm.renderer;
    r.clearActiveNodeList();
    r.addNodeToActiveList(r.findNodeByUid(${JSON.stringify(uid)}));
    r.emitNodeActiveEvent(r.findNodeByUid(${JSON.stringify(uid)}));`);
  await editor.press([keys.control, "e"]);
  await editor.waitFor(`return !!document.querySelector("[data-testid=props-panel]");`);
}

test("the date field reads in Korean order in WebKitGTK and stores the due date as YYYY-MM-DD", async () => {
  const editor = await openEditor("light");
  try {
    await selectAndOpenPanel(editor, "c");
    assert.equal(await editor.exec(`return document.querySelector("input[data-field=due]").type;`), "date");
    // The web view speaks Korean whatever the session's locale (the tests run in the C locale).
    assert.match(await editor.exec(`return navigator.language;`), /^ko/);
    const el = await editor.find("input[data-field=due]");
    await editor.click(Object.values(el)[0]);
    await shot(editor, "date-field-empty");
    // The parts of the field in Korean order: year (up to six digits, so the right arrow moves on),
    // then month and day.
    await editor.press("2031\uE014" + "04\uE014" + "15");
    await editor.press(keys.tab);
    await shot(editor, "date-field-filled");
    const stored = await editor.waitFor(nodeKey("c", "bmapDue"), {
      message: "the due date to be stored",
    });
    assert.match(stored, /^\d{4}-\d{2}-\d{2}$/);
    assert.equal(stored, "2031-04-15");
    const tags = await editor.exec(nodeKey("c", "tag"));
    assert.deepEqual(tags, [{ text: "마감 4/15", bmap: true, style: { fill: "#E2ECFD", color: "#1D4ED8" } }]);
  } finally {
    await editor.close();
  }
});

/** Keeps a picture in test-results, and in BM_SHOTS_DIR when that is set. */
async function shot(editor, name) {
  // The picture is taken once the last change has been painted.
  await editor.exec(
    `return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));`,
  );
  const path = await editor.screenshot(`${name}.png`);
  if (process.env.BM_SHOTS_DIR) {
    mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
    copyFileSync(path, join(process.env.BM_SHOTS_DIR, `panel-${name}.png`));
  }
}

const clickCss = async (editor, css) => editor.click(Object.values(await editor.find(css))[0]);

for (const uiTheme of ["light", "dark"]) {
  test(`pictures of the panel, the mini toolbar, the sticker picker and the ghost buttons, ${uiTheme}`, async () => {
    const editor = await openEditor(uiTheme);
    try {
      await selectAndOpenPanel(editor, "b");
      await editor.waitFor(`return !!document.querySelector("[data-testid=minibar]");`);
      assert.equal(
        await editor.exec(`return document.querySelector("input[data-field=who]").value;`),
        "김민지",
      );
      await shot(editor, `task-note-${uiTheme}`);

      await clickCss(editor, "[data-section=task] .panel-sec-head");
      await clickCss(editor, "[data-section=more] .panel-sec-head");
      await editor.waitFor(`return !!document.querySelector("input[data-field=tag]");`);
      assert.equal(
        await editor.exec(`return document.querySelector("input[data-field=tag]").value;`),
        "문서",
      );
      await shot(editor, `note-tags-${uiTheme}`);

      await clickCss(editor, "[data-mini=sticker]");
      await editor.waitFor(`return !!document.querySelector(".mini-popup [data-testid=sticker-panel]");`);
      await shot(editor, `minibar-stickers-${uiTheme}`);

      // A map of only its root shows where its first branches go: two to the right, one to the left.
      await editor.exec(`return window.__bmDocs.openMap("빈 맵");`);
      await editor.settled();
      await editor.waitFor(`return document.querySelectorAll(".ghost-btn").length === 3;`);
      const sides = await editor.exec(`
        const root = window.__mm.renderer.root.group.node.getBoundingClientRect();
        return [...document.querySelectorAll(".ghost-btn")].map((b) => {
          const r = b.getBoundingClientRect();
          return r.left > root.right ? "right" : r.right < root.left ? "left" : "over";
        });`);
      assert.deepEqual(sides, ["right", "right", "left"]);
      await shot(editor, `ghosts-${uiTheme}`);
      await clickCss(editor, ".ghost-btn");
      await editor.waitFor(`return window.__mm.getData().children.length === 1;`);
      await editor.waitFor(`return document.querySelectorAll(".ghost-btn").length === 0;`);
    } finally {
      await editor.close();
    }
  });
}
