// The title bar of the real window at the sizes a user gives it, from the smallest the window allows:
// the window buttons and the document controls stay inside the window and uncovered (the tabs and
// the find box give way), light and dark, with pictures kept for a person to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const root = node("분기 보고서 준비", "r", [node("매출", "a"), node("일정", "b")]);

// Each control of the title bar that must stay usable: inside the window and hit by a press at
// its centre.
const controls = `
  const els = [...document.querySelectorAll(".window-controls .win-btn, .doc-controls > *")];
  return els.map((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return {
      control: el.getAttribute("aria-label") ?? el.className,
      usable: r.width > 0 && r.left >= 0 && r.right <= innerWidth + 0.5 && el.contains(hit),
    };
  });`;

/** The tabs that gave way are reached by turning the wheel over them with the real pointer. */
async function tabsTurnWithTheWheel(editor) {
  const [win] = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"], {
    encoding: "utf8",
  })
    .split(/\s+/)
    .filter(Boolean);
  const [x, y] = await editor.exec(
    `const r = document.querySelector(".rb-tabs").getBoundingClientRect();
     return [Math.round(r.left + 40), Math.round(r.top + r.height / 2)];`,
  );
  const lastInView = `const row = document.querySelector(".rb-tabs").getBoundingClientRect();
    return document.querySelector('.rb-tab[data-tab="file"]').getBoundingClientRect().right <= row.right + 0.5;`;
  assert.equal(await editor.exec(lastInView), false, "the last tab gave way");
  execFileSync("xdotool", [
    "mousemove",
    "--window",
    win,
    String(x),
    String(y),
    "click",
    "--repeat",
    "5",
    "5",
  ]);
  await editor.waitFor(lastInView, { message: "the last tab turned into view" });
}

const SIZES = [
  { width: 800, height: 520 },
  { width: 1024, height: 640 },
  { width: 1024, height: 640, panel: true },
  { width: 1280, height: 800 },
];

for (const uiTheme of ["light", "dark"]) {
  test(`the title bar keeps its window buttons and document controls at every window size (${uiTheme})`, async () => {
    const sandbox = makeSandbox();
    const { docs, appConfig } = sandbox.dirs;
    writeMapFile(docs, "분기 보고서 준비", { layout: "mindMap", root });
    writeFileSync(
      join(appConfig, "settings.json"),
      JSON.stringify({ uiTheme, lastMap: "분기 보고서 준비", prefs: { onboarded: true } }),
    );
    const editor = await startEditor({ sandbox });
    try {
      await editor.settled();
      for (const { width, height, panel = false } of SIZES) {
        const name = `${width}x${height}${panel ? " with the side panel" : ""}`;
        await editor.setWindowSize(width, height);
        await editor.waitFor(`return innerWidth === ${width} && innerHeight === ${height};`);
        const shown = await editor.exec(`return document.querySelector(".side-panel") !== null;`);
        if (shown !== panel)
          await editor.click(Object.values(await editor.find('[aria-label^="속성 패널"]'))[0]);
        await editor.waitFor(`return (document.querySelector(".side-panel") !== null) === ${panel};`);
        // Two frames: the layout of the new size has been drawn.
        await editor.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
        const found = await editor.exec(controls);
        assert.deepEqual(
          found.map((c) => c.control).filter((c) => ["최소화", "최대화", "닫기"].includes(c)),
          ["최소화", "최대화", "닫기"],
          name,
        );
        assert.deepEqual(
          found.filter((c) => !c.usable),
          [],
          name,
        );
        await editor.screenshot(`title-bar-${uiTheme}-${width}x${height}${panel ? "-panel" : ""}.png`);
        if (width === 800) await tabsTurnWithTheWheel(editor);
      }
    } finally {
      await editor.close();
    }
  });
}
