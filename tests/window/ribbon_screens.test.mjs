// The ribbon in the real window at 1280×800, light and dark: every tab's command strip, an open
// drop-down and a topic's context menu, kept as pictures for a person to look at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = [], extra = {}) => ({ data: { text, uid, ...extra }, children });
const root = node("주간 계획", "r", [
  node("월요일 회의", "a", [node("안건 정리", "a1"), node("발표 자료", "a2", [], { icon: ["priority_1"] })]),
  node("보고서 마감", "b", [], { bmapDue: "2026-01-05" }),
  node("운동", "c", [node("달리기 5 km", "c1")]),
]);
const TABS = ["home", "insert", "format", "view", "ai", "file"];

for (const uiTheme of ["light", "dark"]) {
  test(`the ribbon's tabs and menus in the ${uiTheme} interface theme`, async () => {
    const sandbox = makeSandbox();
    const { docs, appConfig } = sandbox.dirs;
    writeMapFile(docs, "주간 계획", { layout: "mindMap", root });
    writeFileSync(
      join(appConfig, "settings.json"),
      JSON.stringify({ uiTheme, lastMap: "주간 계획", prefs: { onboarded: true } }),
    );
    const editor = await startEditor({ sandbox });
    const shot = async (name) => {
      const path = await editor.screenshot(`ribbon-${uiTheme}-${name}.png`);
      if (process.env.BM_SHOTS_DIR) {
        mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
        copyFileSync(path, join(process.env.BM_SHOTS_DIR, `ribbon-${uiTheme}-${name}.png`));
      }
    };
    try {
      await editor.setWindowSize(1280, 800);
      await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
      await editor.settled();
      for (const tab of TABS) {
        await editor.exec(`document.querySelector("[data-tab='${tab}']").click();`);
        await editor.waitFor(
          `return !!document.querySelector(".rb-strip[data-shown-tab='${tab}'] .rb-group");`,
        );
        await shot(`tab-${tab}`);
      }
      // The layout drop-down of the format tab, with its drawings.
      await editor.exec(`document.querySelector("[data-tab='format']").click();`);
      await editor.waitFor(`return !!document.querySelector(".rb-strip[data-shown-tab='format']");`);
      await editor.exec(`document.querySelector(".rb-strip .rb-menu button").click();`);
      await editor.waitFor(
        `return document.querySelectorAll("[data-ribbon-menu='layout'] .layout-icon").length === 10;`,
      );
      await shot("menu-layout");
      await editor.exec(`document.querySelector("[data-tab='home']").click();`);

      // A real right click on a topic opens its menu.
      const at = await editor.exec(`
        const el = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.includes("운동"));
        const r = el.getBoundingClientRect();
        return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`);
      await editor.actions([
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", x: at.x, y: at.y, origin: "viewport" },
            { type: "pointerDown", button: 2 },
            { type: "pointerUp", button: 2 },
          ],
        },
      ]);
      await editor.waitFor(`return !!document.querySelector("[data-context-menu='node']");`);
      assert.equal(await editor.exec(`return document.querySelectorAll("[data-context-menu]").length;`), 1);
      await shot("menu-node");
    } finally {
      await editor.close();
    }
  });
}
