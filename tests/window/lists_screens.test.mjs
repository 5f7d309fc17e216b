// The map list (full and as the rail) and the version and trash dialogs in the real window at
// 1280×800, light and dark, kept as pictures for a person to look at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const HOUR = 3_600_000;

function writeMap(dir, id, root, updatedAt) {
  const path = writeMapFile(dir, id, { layout: "mindMap", root }, { updatedAt });
  // The list shows the file's own modification time.
  utimesSync(path, updatedAt / 1000, updatedAt / 1000);
}

async function keep(editor, name) {
  const path = await editor.screenshot(`lists-${name}.png`);
  if (process.env.BM_SHOTS_DIR) {
    mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
    copyFileSync(path, join(process.env.BM_SHOTS_DIR, `lists-${name}.png`));
  }
}

for (const uiTheme of ["light", "dark"]) {
  test(`the map list and its dialogs in the ${uiTheme} interface theme`, async () => {
    const sandbox = makeSandbox();
    const { docs, appConfig } = sandbox.dirs;
    const now = Date.now();
    const plan = node("주간 계획", "r", [
      node("월요일 회의", "a", [node("안건 정리", "a1"), node("발표 자료", "a2")]),
      node("보고서 마감", "b"),
      node("운동", "c", [node("달리기 5 km", "c1")]),
    ]);
    writeMap(docs, "주간 계획", plan, now);
    for (const [i, title] of [
      "한국 여행",
      "독서 목록",
      "Project Apollo",
      "이사 준비",
      "회의록",
      "가계부",
    ].entries())
      writeMap(docs, title, node(title, "t" + i, [node("첫 가지", "t" + i + "a")]), now - (i + 1) * 5 * HOUR);
    writeMap(docs, "지운 계획", node("지운 계획", "z"), now);
    writeFileSync(
      join(appConfig, "settings.json"),
      JSON.stringify({
        uiTheme,
        lastMap: "주간 계획",
        pinned: ["한국 여행"],
        prefs: {
          onboarded: true,
          folders: [{ id: "fwork", name: "업무" }],
          mapFolders: { 회의록: "fwork", "Project Apollo": "fwork" },
        },
      }),
    );
    const editor = await startEditor({ sandbox });
    try {
      await editor.setWindowSize(1280, 800);
      await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
      await editor.settled();
      await editor.exec(
        `return window.__BM_INTERNALS__.invoke("delete_map", { id: "지운 계획" }).then(() => window.__bmDocs.refreshMapList());`,
      );
      await editor.exec(`return window.__BM_INTERNALS__.invoke("snapshot_map", { id: "주간 계획" });`);
      // The folder section opens, so the picture shows a folder with its maps.
      await editor.exec(`document.querySelector('[data-section="f:fwork"] .nav-section-head').click();`);
      await editor.waitFor(
        `return document.querySelectorAll('[data-section="f:fwork"] .map-row').length === 2;`,
      );
      assert.equal(
        await editor.exec(
          `return document.querySelector('[data-section="pinned"] .map-title')?.textContent;`,
        ),
        "한국 여행",
      );
      await keep(editor, `pane-${uiTheme}`);

      await editor.exec(`window.__bmLists.openVersions();`);
      await editor.waitFor(
        `return document.querySelector(".ver-preview .ot-t.d0")?.textContent === "주간 계획";`,
      );
      await keep(editor, `versions-${uiTheme}`);
      await editor.press(keys.escape);

      await editor.exec(`window.__bmLists.openTrash();`);
      await editor.waitFor(`return document.querySelector(".list-row b")?.textContent === "지운 계획";`);
      await editor.exec(`document.querySelectorAll(".list-row .btn")[1].click();`);
      await editor.waitFor(
        `return document.querySelector(".list-row .btn.danger")?.textContent === "정말 지우기";`,
      );
      await keep(editor, `trash-${uiTheme}`);
      await editor.press(keys.escape);

      await editor.press([keys.control, "\\"]);
      await editor.waitFor(`return document.querySelector(".app.nav-compact .rail-map") !== null;`);
      await editor.waitFor(
        `return document.querySelector(".nav-pane").getBoundingClientRect().width === 56;`,
      );
      await keep(editor, `rail-${uiTheme}`);
    } finally {
      await editor.close();
    }
  });
}
