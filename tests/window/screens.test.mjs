// The real window at 1280×800 with a map open, light and dark: the frame and the map are drawn in
// the interface theme the settings name, and pictures of both are kept for a person to look at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const root = node("주간 계획", "r", [
  node("월요일 회의", "a", [node("안건 정리", "a1"), node("발표 자료", "a2")]),
  node("보고서 마감", "b"),
  node("운동", "c", [node("달리기 5 km", "c1")]),
  node("읽을 책", "d"),
]);

for (const uiTheme of ["light", "dark"]) {
  test(`the window with a map open in the ${uiTheme} interface theme`, async () => {
    const sandbox = makeSandbox();
    const { docs, appConfig } = sandbox.dirs;
    writeMapFile(docs, "주간 계획", { layout: "mindMap", root });
    writeFileSync(
      join(appConfig, "settings.json"),
      JSON.stringify({ uiTheme, lastMap: "주간 계획", prefs: { onboarded: true } }),
    );
    const editor = await startEditor({ sandbox });
    try {
      await editor.setWindowSize(1280, 800);
      await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
      await editor.settled();
      assert.equal(await editor.text("#bm-title"), "주간 계획");
      assert.equal(await editor.exec(`return document.documentElement.dataset.theme;`), uiTheme);
      assert.equal(await editor.text(".status-count"), "주제 8개");
      const path = await editor.screenshot(`window-${uiTheme}.png`);
      if (process.env.BM_SHOTS_DIR) {
        mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
        copyFileSync(path, join(process.env.BM_SHOTS_DIR, `integrate-window-${uiTheme}.png`));
      }
    } finally {
      await editor.close();
    }
  });
}
