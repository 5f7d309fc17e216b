// The side panel and the mini toolbar in the real window (WebKitGTK): the due date typed or picked is
// stored as YYYY-MM-DD, and pictures of the panel's sections, the toolbar and the sticker picker are
// kept, light and dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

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

const dueField = "input[data-field=due]";
const valueOf = (editor, css) =>
  editor.exec(`return document.querySelector(arguments[0])?.value ?? null;`, css);

/** Replaces the due field's text by typing, and leaves the field with Tab. */
async function typeDue(editor, text) {
  await clickCss(editor, dueField);
  await editor.press([keys.control, "a"], text, keys.tab);
}

// WebKitGTK's own date field has no calendar and keeps digits in its year part: typed dates were lost.
test("a due date typed in the usual forms or picked from the month is stored as YYYY-MM-DD", async () => {
  const editor = await openEditor("light");
  const stored = () => editor.exec(nodeKey("c", "bmapDue"));
  try {
    await selectAndOpenPanel(editor, "c");
    await typeDue(editor, "20311225");
    await until(async () => (await stored()) === "2031-12-25", "20311225 stored as 2031-12-25");
    await until(
      async () => (await valueOf(editor, dueField)) === "2031-12-25",
      "the field showing 2031-12-25",
    );
    assert.deepEqual(await editor.exec(nodeKey("c", "tag")), [
      { text: "마감 12/25", bmap: true, style: { fill: "#E2ECFD", color: "#1D4ED8" } },
    ]);

    // What cannot be read stays in the field with the reason; the stored date stands.
    await typeDue(editor, "2031-13-45");
    await editor.waitFor(
      `return document.querySelector(".props-due-error")?.textContent.startsWith("날짜를 알아보지");`,
    );
    assert.equal(await valueOf(editor, dueField), "2031-13-45");
    assert.equal(await stored(), "2031-12-25");

    await typeDue(editor, "2031. 4. 15.");
    await editor.waitFor(
      `return document.querySelector(${JSON.stringify(dueField)}).value === "2031-04-15";`,
    );
    assert.equal(await stored(), "2031-04-15");
    assert.equal(await editor.exec(`return !!document.querySelector(".props-due-error");`), false);

    // The picker opens on the stored month; a day pressed is stored and closes it.
    await clickCss(editor, "button[aria-label='달력에서 고르기']");
    await editor.waitFor(
      `return document.querySelector(".due-calendar-head b")?.textContent === "2031년 4월";`,
    );
    await clickCss(editor, ".due-calendar button[aria-label='다음 달']");
    await editor.waitFor(
      `return document.querySelector(".due-calendar-head b")?.textContent === "2031년 5월";`,
    );
    await clickCss(editor, ".due-calendar [data-date='2031-05-20']");
    await editor.waitFor(`return !document.querySelector(".due-calendar");`);
    await until(async () => (await stored()) === "2031-05-20", "the picked day stored");
    await until(async () => (await valueOf(editor, dueField)) === "2031-05-20", "the field showing it");
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`pictures of the due date's message and month picker inside the window, ${uiTheme}`, async () => {
    const editor = await openEditor(uiTheme);
    try {
      await selectAndOpenPanel(editor, "b");
      await typeDue(editor, "2099-02-30");
      await editor.waitFor(`return !!document.querySelector(".props-due-error");`);
      for (const [width, height] of [
        [1280, 800],
        [800, 520],
      ]) {
        await editor.setWindowSize(width, height);
        await editor.waitFor(`return innerWidth === ${width} && innerHeight === ${height};`);
        await editor.exec(
          `document.querySelector(${JSON.stringify(dueField)}).scrollIntoView({ block: "center" });`,
        );
        await clickCss(editor, "button[aria-label='달력에서 고르기']");
        await editor.waitFor(
          `return document.querySelector(".due-calendar")?.style.visibility === "visible";`,
        );
        const box = await editor.exec(`
          const r = document.querySelector(".due-calendar").getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom];`);
        assert.ok(
          box[0] >= 0 && box[1] >= 0 && box[2] <= width && box[3] <= height,
          `${box} in ${width}×${height}`,
        );
        await shot(editor, `due-date-${uiTheme}-${width}x${height}`);
        await editor.press(keys.escape);
        await editor.waitFor(`return !document.querySelector(".due-calendar");`);
      }
    } finally {
      await editor.close();
    }
  });
}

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
