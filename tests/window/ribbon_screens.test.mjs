// The ribbon in the real window at 1280×800 and at its smallest, 800×520, light and dark: every tab's
// command strip, an open drop-down, a topic's context menu and the key tips, kept as pictures for a
// person to look at; in the smallest window every tab is reached by a plain click and every menu and
// key-tip badge lies whole inside the window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, pointAt, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = [], extra = {}) => ({ data: { text, uid, ...extra }, children });
const root = node("주간 계획", "r", [
  node("월요일 회의", "a", [node("안건 정리", "a1"), node("발표 자료", "a2", [], { icon: ["priority_1"] })]),
  node("보고서 마감", "b", [], { bmapDue: "2026-01-05" }),
  node("운동", "c", [node("달리기 5 km", "c1")]),
]);
const TABS = ["home", "insert", "format", "view", "ai", "file"];

/**
 * The centre of the control `css` once a click there reaches it, inside the window; where its row
 * does not fit, the row's edge button is clicked until it does.
 */
async function reach(editor, css) {
  for (let turns = 0; turns < 10; turns++) {
    const seen = await editor.exec(`
      const el = document.querySelector(${JSON.stringify(css)});
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      const inside = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      if (inside && el.contains(document.elementFromPoint(x, y))) return { x, y };
      const row = el.closest(".rb-tabs-frame, .rb-strip");
      const box = row.getBoundingClientRect();
      const edge = row.querySelector(x > box.left + box.width / 2 ? ".rb-more.end" : ".rb-more.start");
      if (!edge) return null;
      const b = edge.getBoundingClientRect();
      return { edge: true, x: b.left + b.width / 2, y: b.top + b.height / 2 };`);
    assert.ok(seen, `${css} is out of reach`);
    if (!seen.edge) return seen;
    await pointAt(editor, seen);
  }
  assert.fail(`${css}: the edge buttons never brought it in`);
}

/** The box of the open floating panel, and whether it lies inside the window. */
const panelInside = `
  const r = document.querySelector(".flyout").getBoundingClientRect();
  return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight
    ? true
    : [r.left, r.top, r.right, r.bottom].map(Math.round).join(",");`;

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
      await editor.press(keys.escape);
      await editor.waitFor(`return !document.querySelector("[data-context-menu]");`);

      // The smallest window.
      await editor.setWindowSize(800, 520);
      await editor.waitFor(`return innerWidth === 800 && innerHeight === 520;`);
      await editor.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      for (const tab of TABS) {
        await pointAt(editor, await reach(editor, `.rb-tab[data-tab='${tab}']`));
        await editor.waitFor(`return !!document.querySelector(".rb-strip[data-shown-tab='${tab}']");`);
        await shot(`small-tab-${tab}`);
      }
      await reach(editor, ".rb-collapse");
      await pointAt(editor, await reach(editor, ".rb-tab[data-tab='insert']"));
      await editor.waitFor(`return !!document.querySelector(".rb-strip[data-shown-tab='insert']");`);
      await pointAt(
        editor,
        await reach(editor, ".rb-strip [data-menu-trigger] > button[aria-label^='템플릿']"),
      );
      await editor.waitFor(`return !!document.querySelector("[data-ribbon-menu='tpl']");`);
      assert.equal(await editor.exec(panelInside), true, "the template drop-down");
      await shot("small-menu-tpl");
      await editor.press(keys.escape);
      await editor.waitFor(`return !document.querySelector("[data-ribbon-menu]");`);

      // The empty map's menu, taller than the window: inside it, scrolling.
      const empty = await editor.exec(`
        const r = document.querySelector(".bm-stage").getBoundingClientRect();
        return { x: r.left + 20, y: r.bottom - 20 };`);
      await pointAt(editor, empty, 2);
      await editor.waitFor(`return !!document.querySelector("[data-context-menu='canvas']");`);
      assert.equal(await editor.exec(panelInside), true, "the empty map's menu");
      await shot("small-menu-canvas");
      await editor.press(keys.escape);
      await editor.waitFor(`return !document.querySelector("[data-context-menu]");`);

      // Key tips: every tab letter drawn lies whole inside the tab row, over its own tab (not past
      // the row's edge nor under an edge button); the home tab's command keys likewise, the strip
      // turned by the arrow key.
      await editor.press("\uE00A");
      await editor.waitFor(`return document.querySelectorAll(".rb-tab-tip").length === 6;`);
      const cut = await editor.exec(`
        const row = document.querySelector(".rb-tabs").getBoundingClientRect();
        return [...document.querySelectorAll(".rb-tab-tip")]
          .filter((b) => b.getClientRects().length > 0)
          .filter((b) => {
            const r = b.getBoundingClientRect(), y = (r.top + r.height / 2), tab = b.closest(".rb-tab");
            const over = (x) => tab.contains(document.elementFromPoint(x, y));
            return r.top < row.top || r.bottom > row.bottom || !over(r.left + 1) || !over(r.right - 1);
          })
          .map((b) => b.textContent);`);
      assert.deepEqual(cut, [], "key-tip badges cut off");
      await shot("small-keytips");
      await editor.press("h");
      await editor.waitFor(
        `return !!document.querySelector(".rb-strip[data-shown-tab='home'] [data-keytip]");`,
      );
      await editor.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      await shot("small-keytips-home");
      await editor.press("\uE014");
      await editor.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      await shot("small-keytips-home-turned");
      await editor.press(keys.escape);
    } finally {
      await editor.close();
    }
  });
}
