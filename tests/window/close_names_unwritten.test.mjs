// Closing the window while a map the user left cannot be saved (its file made immutable): the close
// keeps the edit in a version, as before, and its message names that map, and the open one where
// its edit too is in a version only; the window shows only the open map, and the next start may
// open neither. Keys and clicks are a user's, through the X server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { catchMessages, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";
import { clickOn, clickTopic, foreground, type } from "./inputMethod.mjs";

const isRoot = process.getuid?.() === 0;
const chattr = (flag, path) => execFileSync("chattr", [flag, path]);
const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const TAIL = " · 내 편집은 버전에 남겼습니다 (파일 › 버전 기록)";

const CASES = [
  { what: "the open map saved", openLocked: false, told: "'M' 맵을 저장하지 못했습니다" + TAIL },
  {
    what: "the open map's file immutable too",
    openLocked: true,
    told: "'O', 'M' 맵을 저장하지 못했습니다" + TAIL,
  },
];

for (const { what, openLocked, told } of CASES) {
  test(
    `the close names the map left with its edit in a version only (${what})`,
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const sandbox = makeSandbox();
      const paths = {};
      for (const id of ["M", "O"]) {
        paths[id] = writeMapFile(sandbox.dirs.docs, id, {
          layout: "mindMap",
          root: node(id, `root-${id}`, [node(`${id} 가지`, `b-${id}`)]),
        });
        mkdirSync(join(sandbox.dirs.docs, ".버전", id), { recursive: true });
      }
      const locked = [];
      const lock = (id) => (chattr("+i", paths[id]), locked.push(paths[id]));
      const editor = await startEditor({ args: ["--open", paths.M], sandbox });
      try {
        const win = await foreground(editor);
        await catchMessages(editor);
        /** The user adds `text` under the open map's central topic, by keys. */
        const addByKeys = async (id, letters) => {
          await clickTopic(editor, win, `root-${id}`);
          type("Tab", ...letters, "Return");
          await editor.waitFor(
            `return window.__mm.renderer.root.children.some((c) => c.getData("text") === ${JSON.stringify(letters.join(""))})
              && !window.__mm.textEdit.isShowTextEdit();`,
            { message: `${letters.join("")} added to ${id}` },
          );
        };
        const failing = `return document.querySelector(".save-state")?.textContent.includes("저장 실패");`;
        lock("M");
        await addByKeys("M", ["u", "1"]);
        await editor.waitFor(failing, { timeout: 15000, message: "M's save failing" });
        // O opens by a click on its row, and takes an edit of the user's.
        if (openLocked) lock("O");
        await clickOn(editor, win, '.map-row[data-map-id="O"]');
        await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "O";`, { message: "O open" });
        await addByKeys("O", ["o", "1"]);
        if (openLocked) await editor.waitFor(failing, { timeout: 15000, message: "O's save failing" });
        else
          await editor.waitFor(
            `return document.querySelector(".save-state")?.textContent.includes("저장됨");`,
            {
              timeout: 15000,
              message: "O saved",
            },
          );
        await clickOn(editor, win, ".win-btn.close");
        await editor.waitFor(`return window.__told.some((t) => t.includes("버전에 남겼습니다"));`, {
          timeout: 15000,
          message: "the close's message",
        });
        const said = await editor.exec(
          `return window.__told.filter((t) => t.includes("버전에 남겼습니다"));`,
        );
        await editor.waitForEditorExit({ timeout: 20000 });
        assert.deepEqual(said, [told]);
        // The edits are where the message says.
        const versions = (id) => {
          const dir = join(sandbox.dirs.docs, ".버전", id);
          return existsSync(dir)
            ? readdirSync(dir)
                .filter((f) => f.endsWith(".bmap"))
                .map((f) => readFileSync(join(dir, f), "utf8"))
            : [];
        };
        assert.ok(!readFileSync(paths.M, "utf8").includes('"u1"'), "M's file could not be written");
        assert.ok(
          versions("M").some((v) => v.includes('"u1"')),
          "u1 is in a version of M",
        );
        if (openLocked)
          assert.ok(
            versions("O").some((v) => v.includes('"o1"')),
            "o1 is in a version of O",
          );
        else assert.ok(readFileSync(paths.O, "utf8").includes('"o1"'), "o1 is in O's file");
      } finally {
        for (const path of locked) chattr("-i", path);
        await editor.close();
      }
    },
  );
}
