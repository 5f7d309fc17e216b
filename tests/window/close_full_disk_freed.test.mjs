// Documents on a full disk: the edits of a map left (M) and of the open one (O) cannot be saved, and
// the close can keep them nowhere, so it asks. The disk is freed, the user chooses "닫지 않기" and
// closes again: each map's save is tried again, and a map whose file then holds the edit is not named
// as unsaved. The folder is a small file system of its own (tmpfs), which needs root; keys and
// clicks are a user's, through the X server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { catchMessages, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";
import { clickOn, clickTopic, foreground, type } from "./inputMethod.mjs";
import { node } from "./sharedMap.mjs";

const isRoot = process.getuid?.() === 0;
const UNKEPT = "'O', 'M' 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다";
const failing = `return document.querySelector(".save-state")?.textContent.includes("저장 실패");`;

test(
  "the close after a full disk is freed saves each map left before keeping its edit in a version",
  { skip: !isRoot && "mounting a small file system needs root" },
  async (t) => {
    const sandbox = makeSandbox();
    const docs = sandbox.dirs.docs;
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=4m", "tmpfs", docs]);
    const paths = {};
    for (const id of ["M", "O"])
      paths[id] = writeMapFile(docs, id, {
        layout: "mindMap",
        root: node(id, `root-${id}`, [node(`${id} 가지`, `b-${id}`)]),
      });
    const filler = join(docs, "채움");
    let editor = null;
    try {
      editor = await startEditor({ args: ["--open", paths.M], sandbox });
      const win = await foreground(editor);
      await catchMessages(editor);
      /** The user adds `letters` under the open map's central topic, by keys. */
      const addByKeys = async (id, letters) => {
        await clickTopic(editor, win, `root-${id}`);
        type("Tab", ...letters, "Return");
        await editor.waitFor(
          `return window.__mm.renderer.root.children.some((c) => c.getData("text") === ${JSON.stringify(letters.join(""))})
            && !window.__mm.textEdit.isShowTextEdit();`,
          { message: `${letters.join("")} added to ${id}` },
        );
      };
      try {
        execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=4k"], { stdio: "ignore" });
      } catch {
        // Ends at "no space left", as meant.
      }
      await addByKeys("M", ["u", "1"]);
      await editor.waitFor(failing, { timeout: 15000, message: "M's save failing" });
      await clickOn(editor, win, '.map-row[data-map-id="O"]');
      await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "O";`, { message: "O open" });
      await addByKeys("O", ["o", "1"]);
      await editor.waitFor(failing, { timeout: 15000, message: "O's save failing" });

      // M's save has failed in the background four times: its next try is 16 s away, so only the
      // close can write M's file in what follows.
      await editor.waitFor(`return (window.__bmDocs.left.waiting.get("M")?.tries ?? 0) >= 4;`, {
        timeout: 30000,
        message: "M's background save failing on",
      });
      // The first close can keep the edits nowhere, and asks.
      await clickOn(editor, win, ".win-btn.close");
      await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`, {
        timeout: 15000,
        message: "the close's question",
      });
      // Room again; the user stays, then closes again at once.
      rmSync(filler);
      await clickOn(editor, win, ".close-unkept .modal-foot .btn.primary");
      await editor.waitFor(`return !document.querySelector(".close-unkept");`, {
        message: "the question gone",
      });
      await editor.exec(`window.__told = [];`);
      await clickOn(editor, win, ".win-btn.close");
      // Whatever the second close says before the window goes.
      const said = [];
      await editor
        .waitFor(
          `const t = window.__told.filter((l) => l.includes("버전에 남겼"));
           return t.length ? t : null;`,
          { timeout: 6000 },
        )
        .then((t) => said.push(...t))
        .catch(() => undefined);
      await editor.waitForEditorExit({ timeout: 20000 });
      const has = (id, text) => readFileSync(paths[id], "utf8").includes(`"${text}"`);
      const versions = (id) => {
        const dir = join(docs, ".버전", id);
        return existsSync(dir) ? readdirSync(dir).map((f) => readFileSync(join(dir, f), "utf8")) : [];
      };
      t.diagnostic(JSON.stringify({ said, M: has("M", "u1"), O: has("O", "o1") }));
      assert.ok(has("O", "o1"), "O's file holds o1");
      assert.ok(has("M", "u1"), "M's file holds u1: the close tried its save");
      assert.deepEqual(said, [], "no map is named as not saved");
      assert.ok(!versions("M").some((v) => v.includes('"u1"')), "u1 is in M's file, not only a version");
    } finally {
      await editor?.close({ keep: true });
      execFileSync("umount", [docs]);
      sandbox.dispose();
    }
  },
);
