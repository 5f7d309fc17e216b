// A map row dragged with the real pointer in the window: X pointer events through GTK's drag and
// drop into the web view. Dropped on a folder the map is filed there; dropped on "정리 안 된 맵" it
// leaves the folder.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const node = (text, uid) => ({ data: { text, uid }, children: [] });

/** The centre of the first element matching `css`, in the window's coordinates. */
const centre = (editor, css) =>
  editor.exec(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    css,
  );

const xdo = (...args) => execFileSync("xdotool", args.map(String));

/** Moves the pointer a pixel at a time (back and forth) until the page shows `state`. */
async function nudgeUntil(editor, win, [x, y], state, what) {
  for (let i = 0; i < 100; i++) {
    xdo("mousemove", "--window", win, x + (i % 2), y);
    if (await editor.exec(`return !!(${state});`)) return;
  }
  throw new Error(`the drag never reached: ${what}`);
}

/**
 * Presses on `from`, drags with the pointer onto the section `target` and releases there once the
 * section shows that it takes the drop. GTK starts a drag only after separate motions past its
 * threshold, and the web view follows the pointer once its drag has begun: each step waits for it.
 */
async function pointerDrag(editor, win, [x0, y0], [x1, y1], target) {
  await editor.exec(`window.__dragging = false;
    addEventListener("dragstart", () => (window.__dragging = true), { once: true, capture: true });`);
  xdo("mousemove", "--window", win, x0, y0, "mousedown", "1");
  for (let i = 1; i <= 4; i++) xdo("mousemove", "--window", win, x0 + 4 * i, y0);
  await nudgeUntil(editor, win, [x0 + 16, y0], "window.__dragging", "the drag's start");
  const steps = 12;
  for (let i = 1; i <= steps; i++)
    xdo(
      "mousemove",
      "--window",
      win,
      Math.round(x0 + 16 + ((x1 - x0 - 16) * i) / steps),
      Math.round(y0 + ((y1 - y0) * i) / steps),
    );
  const over = `document.querySelector('[data-section="${target}"]')?.classList.contains("drop-over")`;
  await nudgeUntil(editor, win, [x1, y1], over, `the section ${target}`);
  xdo("mouseup", "1");
}

test("a map row dragged with the pointer onto a folder is filed there, and back onto '정리 안 된 맵'", async () => {
  const sandbox = makeSandbox();
  const { docs, appConfig } = sandbox.dirs;
  for (const id of ["가", "나"]) writeMapFile(docs, id, { layout: "mindMap", root: node(id, "r") });
  const settingsFile = join(appConfig, "settings.json");
  writeFileSync(
    settingsFile,
    JSON.stringify({ lastMap: "가", prefs: { onboarded: true, folders: [{ id: "fw", name: "업무" }] } }),
  );
  const settings = () => JSON.parse(readFileSync(settingsFile, "utf8"));
  const editor = await startEditor({ sandbox });
  try {
    await editor.setWindowSize(1280, 800);
    await editor.settled();
    const [win] = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"], {
      encoding: "utf8",
    })
      .split(/\s+/)
      .filter(Boolean);

    const from = await centre(editor, '[data-section="all"] [data-map-id="나"]');
    const folder = await centre(editor, '[data-section="f:fw"] .nav-section-head');
    await pointerDrag(editor, win, from, folder, "f:fw");
    await until(() => settings().prefs.mapFolders?.나 === "fw", "the map filed in the folder");
    await editor.waitFor(
      `return document.querySelector(".status-left .status-text")?.textContent === "'업무' 폴더로 옮겼습니다";`,
    );

    // The folder's section opens to show its row, which goes back out the same way.
    await editor.exec(`document.querySelector('[data-section="f:fw"] .nav-section-head').click();`);
    await editor.waitFor(`return !!document.querySelector('[data-section="f:fw"] [data-map-id="나"]');`);
    const filed = await centre(editor, '[data-section="f:fw"] [data-map-id="나"]');
    const unfiled = await centre(editor, '[data-section="all"] .nav-section-head');
    await pointerDrag(editor, win, filed, unfiled, "all");
    await until(() => !settings().prefs.mapFolders?.나, "the map taken out of the folder");
    assert.deepEqual(settings().prefs.mapFolders, {});
  } finally {
    await editor.close();
  }
});
