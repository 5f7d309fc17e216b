// The question asked as the window closes with edits that reached neither the map's file nor a
// version (file and versions folder made immutable), in the real window at 1280×800 and 800×520,
// light and dark, kept as pictures for a person to look at: the whole dialog inside the window, and
// every button in it reached with Tab.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const ID = "잠김";
const UNKEPT = "이 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다";
const isRoot = process.getuid?.() === 0;
const chattr = (flag, path) => execFileSync("chattr", [flag, path]);

for (const uiTheme of ["light", "dark"]) {
  test(
    `the close question in the ${uiTheme} interface theme fits the window and every button is reached`,
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const sandbox = makeSandbox();
      const { docs, appConfig } = sandbox.dirs;
      const root = {
        data: { text: ID, uid: "root" },
        children: [{ data: { text: "처음", uid: "c0" }, children: [] }],
      };
      writeMapFile(docs, ID, { layout: "mindMap", root });
      writeFileSync(
        join(appConfig, "settings.json"),
        JSON.stringify({ uiTheme, lastMap: ID, prefs: { onboarded: true } }),
      );
      const path = join(docs, `${ID}.bmap`);
      const versions = join(docs, ".버전", ID);
      mkdirSync(versions, { recursive: true });
      const editor = await startEditor({ sandbox });
      try {
        await editor.setWindowSize(1280, 800);
        await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
        await editor.settled();
        chattr("+i", path);
        chattr("+i", versions);
        await editor.exec(
          `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: "잠김2" });`,
        );
        await editor.waitFor(
          `return document.querySelector(".save-state")?.textContent.includes("저장 실패");`,
          {
            timeout: 10000,
          },
        );
        const close = await editor.find(".win-btn.close");
        await editor.click(Object.values(close)[0]);
        await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`, {
          timeout: 8000,
        });
        for (const [width, height] of [
          [1280, 800],
          [800, 520],
        ]) {
          await editor.setWindowSize(width, height);
          await editor.waitFor(`return innerWidth === ${width} && innerHeight === ${height};`);
          // Laid out again at the new size before it is measured and pictured.
          await editor.exec(
            `return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`,
          );
          await editor.screenshot(`close-unkept-${uiTheme}-${width}x${height}.png`);
          const outside = await editor.exec(`
            const inside = (el) => {
              const r = el.getBoundingClientRect();
              return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && r.width > 0;
            };
            const box = document.querySelector(".close-unkept");
            return [box, ...box.querySelectorAll("button")].filter((el) => !inside(el)).map((el) => el.className);`);
          assert.deepEqual(outside, [], `outside the window at ${width}×${height}`);
          // Tab goes round every button of the dialog and stays in it.
          const reached = new Set();
          for (let i = 0; i < 6; i++) {
            const label = await editor.exec(
              `const a = document.activeElement; return a?.closest(".close-unkept") && a.tagName === "BUTTON" ? a.getAttribute("aria-label") ?? a.textContent : "(" + (a?.tagName ?? "none") + ")";`,
            );
            reached.add(label);
            await editor.press(keys.tab);
          }
          assert.deepEqual([...reached].sort(), ["닫기", "닫지 않기", "편집을 버리고 닫기"].sort());
        }
        // The user stays: the window is still there with the map.
        const stay = await editor.find(".close-unkept .modal-foot .btn.primary");
        await editor.click(Object.values(stay)[0]);
        await editor.waitFor(`return !document.querySelector(".close-unkept");`);
      } finally {
        chattr("-i", path);
        chattr("-i", versions);
        await editor.close();
      }
    },
  );
}
