// The user goes on editing after asking the window to close while the map's file cannot be written
// (made immutable): whatever the window shows once it closes is in what the close keeps, so an edit
// typed while the close keeps the others never shows only to be lost. Keys and clicks are a user's,
// through the X server and the real input method.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { askToClose } from "./webdriver.mjs";
import {
  clickOn,
  clickTopic,
  imeEditor,
  keysHeld,
  node,
  type,
  typeAll,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const KEPT_AT_CLOSE = "저장하지 못했습니다 · 내 편집은 버전에 남겼습니다";
const UNKEPT = "이 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다";
const isRoot = process.getuid?.() === 0;
const chattr = (flag, path) => execFileSync("chattr", [flag, path]);
const nodeCount = `const count = (n) => 1 + n.children.reduce((s, c) => s + count(c), 0);
  return count(window.__mm.getData());`;

/** The editor on "회의", "저장" added by the user's keys and its save failing; `lock` the versions too. */
async function lockedWithEdit({ versionsToo }) {
  const { editor, win } = await imeEditor(node("회의", "r", [node("안건", "a")]));
  const path = join(editor.dirs.docs, "회의.bmap");
  const versions = join(editor.dirs.docs, ".버전", "회의");
  mkdirSync(versions, { recursive: true });
  const unlock = () => {
    chattr("-i", path);
    if (existsSync(versions)) chattr("-i", versions);
  };
  chattr("+i", path);
  if (versionsToo) chattr("+i", versions);
  try {
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (!window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    await clickTopic(editor, win, "r");
    await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
    type("Tab", "w", "j", "w", "k", "d", "Return");
    await editor.waitFor(
      `return window.__mm.renderer.root.children.some((c) => c.getData("text") === "저장");`,
      {
        message: "저장 added",
      },
    );
    await editor.waitFor(`return document.querySelector(".save-state")?.textContent.includes("저장 실패");`, {
      timeout: 10000,
      message: "the save failing",
    });
  } catch (e) {
    unlock();
    await editor.close();
    throw e;
  }
  const versionTexts = () =>
    readdirSync(versions)
      .filter((f) => f.endsWith(".bmap"))
      .map((f) => readFileSync(join(versions, f), "utf8"));
  return { editor, win, path, versionTexts, unlock };
}

const told = (text) => `return window.__told.some((t) => t.includes(${JSON.stringify(text)}));`;

const closeBy = {
  "the close button": (editor, win) => clickOn(editor, win, ".win-btn.close"),
  "the window manager": async () => askToClose(),
};

for (const [how, close] of Object.entries(closeBy)) {
  test(
    `a topic typed while the window, closed by ${how}, keeps the edits is kept or never shown`,
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const { editor, win, path, versionTexts, unlock } = await lockedWithEdit({ versionsToo: false });
      try {
        // Whatever the map shows from now on: a topic more than now, or a topic's text being typed.
        const before = await editor.exec(nodeCount);
        await editor.exec(`window.__shown = false;
          setInterval(() => {
            if ((() => { ${nodeCount} })() > ${before} || window.__mm.textEdit.isShowTextEdit())
              window.__shown = true;
          }, 5);`);
        await close(editor, win);
        // The close has kept the edits and says so; the window stays a moment for that to be read.
        await editor.waitFor(told(KEPT_AT_CLOSE), { timeout: 8000, message: "the close's notice" });
        await typeAll(editor, "Tab", "r", "k", "s", "k", "e", "k", "Return");
        const shown = await editor.exec(`return window.__shown;`);
        const closing = await editor.exec(told("창을 닫는 중"));
        await editor.waitForEditorExit({ timeout: 15000 });
        const kept = versionTexts();
        assert.ok(!readFileSync(path, "utf8").includes("저장"), "the file could not be written");
        assert.ok(
          kept.some((v) => v.includes('"저장"')),
          "저장 is in a version",
        );
        assert.ok(!shown || kept.some((v) => v.includes("가나다")), "가나다 showed, but is in no version");
        assert.ok(closing, "the window showed it was closing");
      } finally {
        unlock();
        await editor.close();
      }
    },
  );
}

test(
  "staying after the close could keep nothing gives editing back",
  { skip: !isRoot && "an immutable file needs root" },
  async () => {
    const { editor, win, unlock } = await lockedWithEdit({ versionsToo: true });
    try {
      await clickOn(editor, win, ".win-btn.close");
      await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`, {
        timeout: 8000,
      });
      await clickOn(editor, win, ".close-unkept .modal-foot .btn.primary");
      await editor.waitFor(`return !document.querySelector(".modal-backdrop");`, { message: "no dialog" });
      await clickTopic(editor, win, "a");
      await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
      type("Tab", "r", "k", "s", "k", "e", "k", "Return");
      await editor.waitFor(
        `return window.__mm.renderer.findNodeByUid("a").children.some((c) => c.getData("text") === "가나다");`,
        { message: "가나다 added under 안건" },
      );
    } finally {
      unlock();
      await editor.close();
    }
  },
);
