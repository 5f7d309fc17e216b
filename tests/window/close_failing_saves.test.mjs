// Closing the window while the map's file cannot be written (made immutable): the edits no save got
// in go to a version and the window says so before it goes; where no version can be written either,
// the window says the edits cannot be kept and stays until the user says to close. A logout's signal
// cannot wait for an answer: the editor ends after keeping what it can.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { askToClose, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const ID = "잠김";
const KEPT_AT_CLOSE = "저장하지 못했습니다 · 내 편집은 버전에 남겼습니다";
const UNKEPT = "이 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다";
const isRoot = process.getuid?.() === 0;

const chattr = (flag, path) => execFileSync("chattr", [flag, path]);

const closeBy = {
  "the close button": async (editor) => {
    const close = await editor.find(".win-btn.close");
    await editor.click(Object.values(close)[0]);
  },
  "the window manager": async () => askToClose(),
  SIGTERM: async (editor) => editor.kill("SIGTERM"),
};

/** The editor on a map whose file cannot be written, the status saying so, and "잠김2" added after. */
async function openLocked({ versionsToo }) {
  const sandbox = makeSandbox();
  const root = {
    data: { text: ID, uid: "root" },
    children: [{ data: { text: "처음", uid: "c0" }, children: [] }],
  };
  writeMapFile(sandbox.dirs.docs, ID, { layout: "mindMap", root });
  const path = join(sandbox.dirs.docs, `${ID}.bmap`);
  const versions = join(sandbox.dirs.docs, ".버전", ID);
  mkdirSync(versions, { recursive: true });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  const unlock = () => {
    chattr("-i", path);
    chattr("-i", versions);
  };
  try {
    await editor.settled();
    chattr("+i", path);
    if (versionsToo) chattr("+i", versions);
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (line.includes("저장하지 못했") && !window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    const add = (text) =>
      editor.exec(
        `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: ${JSON.stringify(text)} });`,
      );
    await add("잠김1");
    await editor.waitFor(`return document.querySelector(".save-state")?.textContent.includes("저장 실패");`, {
      timeout: 10000,
    });
    await add("잠김2");
  } catch (e) {
    unlock();
    await editor.close();
    throw e;
  }
  const kept = () =>
    readdirSync(versions)
      .filter((f) => f.endsWith(".bmap"))
      .map((f) => readFileSync(join(versions, f), "utf8"));
  return { editor, path, kept, unlock };
}

for (const how of Object.keys(closeBy)) {
  test(
    `closing by ${how} while saves fail keeps the edits in a version and says so before the window goes`,
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const { editor, path, kept, unlock } = await openLocked({ versionsToo: false });
      try {
        await closeBy[how](editor);
        if (how !== "SIGTERM")
          await editor.waitFor(
            `return window.__told.some((t) => t.includes(${JSON.stringify(KEPT_AT_CLOSE)}));`,
            {
              timeout: 8000,
            },
          );
        await editor.waitForEditorExit({ timeout: 15000 });
        assert.ok(!readFileSync(path, "utf8").includes("잠김2"), "the file could not be written");
        assert.ok(
          kept().some((v) => v.includes('"잠김2"')),
          "잠김2 is in a version",
        );
      } finally {
        unlock();
        await editor.close();
      }
    },
  );
}

for (const how of Object.keys(closeBy)) {
  const asks = how !== "SIGTERM";
  test(
    asks
      ? `where no version can be written either, closing by ${how} asks and waits until the user confirms`
      : `where no version can be written either, ${how} still ends the editor`,
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const { editor, kept, unlock } = await openLocked({ versionsToo: true });
      try {
        await closeBy[how](editor);
        if (!asks) {
          await editor.waitForEditorExit({ timeout: 15000 });
          return;
        }
        await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`, {
          timeout: 8000,
        });
        // Past both waits of a close (the page's and the shell's), the window is still there.
        const later = Date.now() + 5000;
        await until(() => Date.now() > later, "five seconds", 8000);
        assert.ok(await editor.exec(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`));
        assert.equal(kept().length, 0);
        // The user's own word closes it.
        const buttons = await editor.exec(
          `return [...document.querySelectorAll(".modal button")].map((b) => b.textContent);`,
        );
        assert.ok(buttons.includes("편집을 버리고 닫기"), `buttons: ${buttons}`);
        const discard = await editor.find(".close-unkept .modal-foot .btn:not(.primary)");
        // The window goes with the click: the driver may lose it before the click's answer.
        await editor.click(Object.values(discard)[0]).catch(() => undefined);
        await editor.waitForEditorExit({ timeout: 15000 });
      } finally {
        unlock();
        await editor.close();
      }
    },
  );
}
