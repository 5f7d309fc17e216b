// The properties panel opening beside a selected topic in the real window, at 1280×800 and at the
// smallest window, 800×520, light and dark: the topic at the map's upper right ends wholly inside
// the map area left of the panel, with pictures kept for a person to look at.
import { test } from "node:test";
import { atBothSizes, startOnMap } from "./oneMap.mjs";
import { keys } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const details = (uid, n) =>
  Array.from({ length: n }, (_, i) => node(`${uid} 세부 항목 ${i + 1}`, `${uid}${i}`));
const root = node(
  "신제품 출시",
  "r",
  ["시장 조사", "제품 개발", "마케팅", "예산", "일정", "위험 관리"].map((text, i) =>
    node(text, "abcdef"[i], details("abcdef"[i], 4)),
  ),
);

/** Whether 시장 조사's whole drawing lies inside the map area and left of the panel. */
const placed = `
  const box = (el) => el.getBoundingClientRect();
  const topic = box([...document.querySelectorAll(".mm-node")].find((n) => n.textContent.includes("시장 조사")));
  const stage = box(document.querySelector(".bm-stage"));
  const panel = box(document.querySelector(".side-panel"));
  return topic.left >= stage.left && topic.top >= stage.top && topic.bottom <= stage.bottom &&
    topic.right <= stage.right && topic.right <= panel.left;`;

for (const uiTheme of ["light", "dark"]) {
  test(`삽입 › 메모 leaves the upper-right topic wholly beside the panel (${uiTheme})`, async () => {
    const editor = await startOnMap("신제품 출시", { layout: "mindMap", root }, { uiTheme });
    try {
      await atBothSizes(editor, async (width, height) => {
        // The whole map in view at this size, as it opens; then 시장 조사 chosen with the pointer.
        await editor.press([keys.control, "0"]);
        await editor.settled();
        const [x, y] = await editor.exec(
          `const n = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.includes("시장 조사"));
           const r = n.getBoundingClientRect();
           return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
        );
        await editor.actions([
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [
              { type: "pointerMove", x, y, origin: "viewport" },
              { type: "pointerDown", button: 0 },
              { type: "pointerUp", button: 0 },
            ],
          },
        ]);
        await editor.waitFor(
          `return document.querySelector(".status-bar")?.textContent.includes("선택: 시장 조사");`,
        );
        await editor.click(Object.values(await editor.find('.rb-tab[data-tab="insert"]'))[0]);
        await editor.click(Object.values(await editor.find('.rb-btn[aria-label^="메모"]'))[0]);
        await editor.waitFor(placed, { message: `시장 조사 wholly beside the panel at ${width}×${height}` });
        await editor.screenshot(`narrowed-map-${uiTheme}-${width}x${height}.png`);
        await editor.click(Object.values(await editor.find('.side-panel [aria-label^="닫기"]'))[0]);
        await editor.waitFor(`return !document.querySelector(".side-panel");`);
      });
    } finally {
      await editor.close();
    }
  });
}
