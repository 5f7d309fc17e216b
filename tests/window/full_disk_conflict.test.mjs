// The documents folder fills up just as the user and an agent change the same topic: the user's text
// is not written over the agent's until the agent's is kept in a version, and the window says it
// kept it only once that version is on disk. The folder is a small file system of its own (tmpfs),
// which needs root.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { until } from "./webdriver.mjs";
import { fileTexts, holdSaves, node, openShared, versionFiles, textsOf } from "./sharedMap.mjs";

const CONFLICT = "같은 곳을 고친 외부 내용은 버전에 남겼습니다";
const NO_SPACE = "No space left on device";
const isRoot = process.getuid?.() === 0;

test(
  "a full disk at a conflict: the agent's text reaches a version before the user's is saved over it",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    let docs = null;
    const { editor, agent, call } = await openShared([node("가지1", "b1"), node("가지2", "b2")], {
      prepare: (sandbox) => {
        docs = sandbox.dirs.docs;
        execFileSync("mount", ["-t", "tmpfs", "-o", "size=2m", "tmpfs", docs]);
      },
    });
    const filler = join(docs, "채움");
    try {
      // When the conflict notice shows, by the wall clock that stamps the versions.
      await editor.exec(`window.__conflictAt = null;
        new MutationObserver(() => {
          if (window.__conflictAt === null && document.body.innerText.includes(${JSON.stringify(CONFLICT)}))
            window.__conflictAt = Date.now();
        }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
      // Both within the autosave's wait, and the disk full before the page takes the agent's in.
      const release = await holdSaves(editor);
      await editor.exec(
        `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("b1"), "사용자글");`,
      );
      await call("update_node", { node_id: "b1", text: "에이전트글" });
      assert.ok(fileTexts(editor).includes("에이전트글"), "the agent's text is in the file");
      try {
        execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=4k"], { stdio: "ignore" });
      } catch {
        // Ends at "no space left", as meant.
      }
      await release();
      await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(NO_SPACE)});`, {
        timeout: 15000,
      });
      // Retries come and fail meanwhile; none writes over the agent's text or claims a version.
      const until3s = Date.now() + 3000;
      await until(() => Date.now() > until3s, "three seconds of retries", 5000);
      assert.equal(
        await editor.exec(`return window.__conflictAt;`),
        null,
        "the notice came without a version",
      );
      assert.ok(fileTexts(editor).includes("에이전트글"), "the agent's text is still in the file");
      assert.ok(
        !versionFiles(editor).some((v) => textsOf(v).includes("에이전트글")),
        "no version could be written",
      );
      // Room again: the next retry keeps the agent's text in a version, then saves the user's.
      rmSync(filler);
      await until(() => fileTexts(editor).includes("사용자글"), "the user's text saved", 60000);
      const dir = join(docs, ".버전", "공동");
      const kept = readdirSync(dir).filter(
        (f) => f.endsWith(".bmap") && textsOf(readFileSync(join(dir, f), "utf8")).includes("에이전트글"),
      );
      assert.equal(kept.length, 1, "the agent's text is in one version");
      await editor.waitFor(`return window.__conflictAt !== null;`, { timeout: 10000 });
      const toldAt = await editor.exec(`return window.__conflictAt;`);
      const keptAt = Number(kept[0].split(".")[0]);
      assert.ok(toldAt >= keptAt, `told at ${toldAt}, before the version of ${keptAt} was on disk`);
      await editor.settled();
      assert.ok(!fileTexts(editor).includes("에이전트글"), "the user's text stays in the file");
    } finally {
      await agent.close();
      await editor.close({ keep: true });
      if (docs && existsSync(docs)) execFileSync("umount", [docs]);
      rmSync(editor.dirs.root, { recursive: true, force: true });
    }
  },
);
