// A map whose save does not get through (a full disk, a file made immutable, an agent writing it
// without pause) moved to the trash or copied from its row's menu: the edit the user made goes with
// it, into the file that moves, a version or the copy, or the map stays and the window says why;
// brought back by 되돌리기, its edit held in a version is saved into it once the agent pauses.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import {
  centreOf,
  clickThroughX,
  editorBinary,
  makeSandbox,
  rowMenu,
  startEditor,
  until,
  writeMapFile,
} from "./webdriver.mjs";
import { addTopic, fileTexts, mapPath, openShared, pageAdd, ID as SHARED } from "./sharedMap.mjs";

const UNKEPT = "저장하지 못한 편집을 파일에도 버전에도 남기지 못해 휴지통으로 옮기지 않았습니다";
const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const isRoot = process.getuid?.() === 0;

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const texts = (doc) => {
  const out = [];
  const walk = (n) => (out.push(n.data.text), (n.children ?? []).forEach(walk));
  walk(doc.mindMap.root);
  return out;
};
const readDoc = (path) => JSON.parse(readFileSync(path, "utf8"));
/** The stored documents in a folder (the trash, a map's versions). */
const docsIn = (dir) =>
  existsSync(dir)
    ? readdirSync(dir)
        .filter((f) => f.endsWith(".bmap"))
        .map((f) => readDoc(join(dir, f)))
    : [];
const shows = (text) => `return document.body.innerText.includes(${JSON.stringify(text)});`;
const saveState = (text) =>
  `return document.querySelector(".save-state")?.textContent.includes(${JSON.stringify(text)});`;
const row = (id) => `document.querySelector('.map-row[data-map-id="${id}"]')`;

/** Opens the map `id` by a real click on its row. */
async function clickRow(editor, id) {
  clickThroughX(await centreOf(editor, row(id)));
  await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(id)};`, {
    timeout: 20000,
    message: `${id} opened`,
  });
}
/** Clicks the message's 되돌리기. */
async function undoDeletion(editor) {
  const button = `[...document.querySelectorAll(".status-left button")].find((b) => b.textContent.includes("되돌리기"))`;
  await editor.waitFor(`return !!${button};`, { timeout: 8000, message: "the message's 되돌리기" });
  clickThroughX(await centreOf(editor, button));
}
test(
  "on a full disk, a map left with its edit unsaved stays out of the trash and says why; with room, its edit goes with it and comes back with 되돌리기",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const sandbox = makeSandbox();
    const docs = sandbox.dirs.docs;
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=4m", "tmpfs", docs]);
    writeMapFile(docs, "메모", { layout: "mindMap", root: node("메모", "r", [node("안건", "c1")]) });
    writeMapFile(docs, "다른", { layout: "mindMap", root: node("다른", "o", [node("가지", "o1")]) });
    mkdirSync(join(docs, ".휴지통"));
    writeFileSync(
      join(sandbox.dirs.appConfig, "settings.json"),
      '{"lastMap":"메모","prefs":{"onboarded":true}}',
    );
    const path = join(docs, "메모.bmap");
    const filler = join(docs, "채움");
    let editor = null;
    try {
      editor = await startEditor({ sandbox });
      await editor.settled();
      try {
        execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=4k"], { stdio: "ignore" });
      } catch {
        // Ends at "no space left", as meant.
      }
      await addTopic(editor, "r", "U2");
      await editor.waitFor(saveState("저장 실패"), { timeout: 15000 });
      await clickRow(editor, "다른");
      await rowMenu(editor, "메모", "휴지통으로 이동");
      await editor.waitFor(shows(UNKEPT), { timeout: 15000, message: "the window saying why the map stays" });
      assert.ok(existsSync(path), "the map is still in its folder");
      assert.deepEqual(docsIn(join(docs, ".휴지통")), []);
      assert.equal(await editor.exec(`return !!${row("메모")};`), true, "the map is still in the list");

      // Room again: the waiting save brings U2 into the file, which then goes to the trash with it.
      rmSync(filler);
      await until(() => texts(readDoc(path)).includes("U2"), "U2 saved into the map left", 45000);
      await rowMenu(editor, "메모", "휴지통으로 이동");
      await until(() => !existsSync(path), "the map moved to the trash");
      const trashed = docsIn(join(docs, ".휴지통"));
      assert.equal(trashed.length, 1);
      assert.ok(texts(trashed[0]).includes("U2"), "the map in the trash holds U2");
      await undoDeletion(editor);
      await until(() => existsSync(path), "the map restored");
      assert.ok(texts(readDoc(path)).includes("U2"), "the restored map holds U2");
    } finally {
      if (editor) await editor.close({ keep: true });
      execFileSync("umount", [docs]);
      sandbox.dispose();
    }
  },
);

test(
  "a copy of a map whose file cannot be written holds what the user sees: the open map with its text box being typed in, and the map once left",
  { skip: !isRoot && "making a file immutable needs root" },
  async () => {
    const sandbox = makeSandbox();
    const docs = sandbox.dirs.docs;
    const path = writeMapFile(docs, "메모", {
      layout: "mindMap",
      root: node("메모", "r", [node("안건", "c1")]),
    });
    writeMapFile(docs, "다른", { layout: "mindMap", root: node("다른", "o", [node("가지", "o1")]) });
    const editor = await startEditor({ args: ["--open", path], sandbox });
    const copies = () => readdirSync(docs).filter((f) => f.startsWith("메모 사본"));
    try {
      await editor.settled();
      execFileSync("chattr", ["+i", path]);
      await addTopic(editor, "r", "U2");
      await editor.waitFor(saveState("저장 실패"), { timeout: 15000 });
      await addTopic(editor, "r", "U3", false);
      await rowMenu(editor, "메모", "사본 만들기");
      await editor.waitFor(shows("'메모 사본'을(를) 만들었습니다"), { timeout: 15000 });
      assert.deepEqual(copies(), ["메모 사본.bmap"]);
      const first = readDoc(join(docs, "메모 사본.bmap"));
      assert.deepEqual(texts(first).sort(), ["메모 사본", "안건", "U2", "U3"].sort());
      assert.ok(!texts(readDoc(path)).includes("U2"), "the map's own file is as it was");

      // Left for another map, its save still failing: a copy of it holds its waiting edits too. The
      // list shows the newest map first, so the copy's row moves 다른's down when it comes: click
      // once it is there.
      await editor.waitFor(`return !!${row("메모 사본")};`, { message: "the copy in the list" });
      await clickRow(editor, "다른");
      await rowMenu(editor, "메모", "사본 만들기");
      // The copy's file is made first, then filled: read once it holds more than its central topic.
      const second = await until(() => {
        const made = copies().find((f) => f !== "메모 사본.bmap");
        const doc = made && readDoc(join(docs, made));
        return doc && texts(doc).length > 1 && doc;
      }, "the second copy filled");
      assert.deepEqual(texts(second).sort(), ["메모 사본", "안건", "U2", "U3"].sort());
    } finally {
      execFileSync("chattr", ["-i", path]);
      await editor.close();
    }
  },
);

test("the open map moved to the trash while agents hold back its save, then 되돌리기: the user's edit is saved into it once they pause", async (t) => {
  const { editor, agent } = await openShared();
  // A second agent through a server of its own: between them no save of the page's gets through.
  const second = new Client({ name: "brellowmarsh-window-tests-2", version: "1.0.0" });
  const run = { writing: true, writes: 0, loops: [] };
  try {
    await second.connect(new StdioClientTransport({ command: editorBinary, args: ["mcp"], env: editor.env }));
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (line.includes("에이전트가") && !window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    // Through the real MCP server, one topic after another as fast as its replies come; while the
    // map is in the trash the agents' writes fail, and they go on.
    run.loops = [agent, second].map(async (client, n) => {
      while (run.writing) {
        const reply = await client.callTool({
          name: "add_nodes",
          arguments: { map_id: SHARED, texts: [`에이전트${n} ${run.writes++}`] },
        });
        if (reply.isError) await new Promise((r) => setTimeout(r, 20));
      }
    });
    await until(() => run.writes > 20, "the agents writing");
    await editor.exec(pageAdd("U1"));
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}));`, {
      timeout: 30000,
    });
    await rowMenu(editor, SHARED, "휴지통으로 이동");
    await until(() => !existsSync(mapPath(editor)), "the map moved to the trash");
    const trashed = docsIn(join(editor.dirs.docs, ".휴지통"));
    assert.equal(trashed.length, 1);
    // On a loaded machine the agents may write too slowly to hold back the deletion's one write: U1
    // then went into the trash with the map, and what follows holds as well, without being the case
    // this test is for.
    if (texts(trashed[0]).includes("U1")) t.diagnostic("U1 got into the file before the move: not held back");
    await undoDeletion(editor);
    await until(() => existsSync(mapPath(editor)), "the map restored");
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(SHARED)};`);
    // The agents go on for a while after the map is back, then pause.
    const back = run.writes;
    await until(() => run.writes > back + 50, "the agents writing the map brought back");
    run.writing = false;
    await Promise.all(run.loops);
    await until(() => fileTexts(editor).includes("U1"), "U1 saved into the map brought back", 45000);
    await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
  } finally {
    run.writing = false;
    await Promise.allSettled(run.loops);
    await second.close();
    await agent.close();
    await editor.close();
  }
});
