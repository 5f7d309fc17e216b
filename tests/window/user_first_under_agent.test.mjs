// While an agent writes a map through the real MCP server as fast as its replies come, the user
// comes first: closing the window keeps the edits of a map left with its save failing however long
// the open map's save takes, and opening, renaming and trashing maps never wait behind that save.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import {
  centreOf,
  clickThroughX,
  editorBinary,
  keys,
  makeSandbox,
  pointAt,
  rowMenu,
  startEditor,
  until,
  writeMapFile,
} from "./webdriver.mjs";

const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const KEPT = "내 편집은 버전에 남겼습니다";
const UNKEPT = "버전에도 남기지 못했습니다";
const isRoot = process.getuid?.() === 0;

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const topics = (n, prefix) => Array.from({ length: n }, (_, i) => node(`${prefix}${i}`, `${prefix}-${i}`));
const chattr = (flag, path) => execFileSync("chattr", [flag, path]);
const pageAdd = (text) =>
  `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: ${JSON.stringify(text)} });`;
const versionTexts = (docs, id) => {
  const dir = join(docs, ".버전", id);
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => f.endsWith(".bmap"))
    .map((f) => readFileSync(join(dir, f), "utf8"));
};

/** The editor opened on `open` among `maps` (id → topics), an agent connected through the real MCP server. */
async function editorWithAgent(maps, open) {
  const sandbox = makeSandbox();
  for (const [id, children] of Object.entries(maps))
    writeMapFile(sandbox.dirs.docs, id, { layout: "mindMap", root: node(id, `root-${id}`, children) });
  const path = (id) => join(sandbox.dirs.docs, `${id}.bmap`);
  const editor = await startEditor({ args: ["--open", path(open)], sandbox });
  const transport = new StdioClientTransport({ command: editorBinary, args: ["mcp"], env: editor.env });
  const agent = new Client({ name: "brellowmarsh-window-tests", version: "1.0.0" });
  await editor.settled();
  // The watcher's first pass only learns the folder: outside writes come after it.
  await until(() => Date.now() - statSync(path(open)).mtimeMs > 1500, "a quiet folder");
  await agent.connect(transport);
  // Every message is caught as it shows.
  await editor.exec(`window.__told = [];
    new MutationObserver(() => {
      for (const line of document.body.innerText.split("\\n"))
        if (!window.__told.includes(line)) window.__told.push(line);
    }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
  /**
   * The agent adds topics to `id`, one a call, as fast as its replies come, until stopped. While
   * `run.moving` (the user renames the map), a call to the id it had is answered "not found": the
   * agent then writes to `run.id`, which the test sets to the new id.
   */
  const writeFast = (id) => {
    const run = { acked: [], running: true, id, moving: false };
    run.done = (async () => {
      for (let i = 0; run.running; i++) {
        const text = `에이전트${i}`;
        const to = run.id;
        const reply = await agent.callTool({ name: "add_nodes", arguments: { map_id: to, texts: [text] } });
        if (reply.isError && (run.moving || to !== run.id)) continue;
        assert.ok(!reply.isError, JSON.stringify(reply));
        run.acked.push(text);
      }
    })();
    run.stop = async () => {
      run.running = false;
      await run.done;
      return run.acked;
    };
    return run;
  };
  const told = (text) => `return window.__told.some((t) => t.includes(${JSON.stringify(text)}));`;
  const openId = () => editor.exec(`return window.__bmDocs.snapshot.openMap?.id ?? null;`);
  const row = (id) => `document.querySelector('.map-row[data-map-id="${id}"]')`;
  const close = async () => {
    await agent.close().catch(() => undefined);
    await editor.close();
  };
  /** The file at `file` holds every topic the agent was told it added. */
  const holdsAll = (file, acked) => {
    const text = readFileSync(file, "utf8");
    const lost = acked.filter((a) => !text.includes(`"${a}"`));
    assert.deepEqual(lost, [], `${lost.length} of ${acked.length} acknowledged topics are not in ${file}`);
  };
  /** What the window said, for a failed test's report. */
  const tellShown = async (t) =>
    t.diagnostic(
      "told: " +
        JSON.stringify(
          await editor.exec(`return window.__told.filter((t) => !/^(에이전트|주제 )/.test(t)).slice(-40);`),
        ),
    );
  return { editor, agent, sandbox, path, writeFast, told, openId, row, close, holdsAll, tellShown };
}

for (const versionsToo of [false, true]) {
  test(
    versionsToo
      ? "closing while the open map's save runs long under an agent asks, where a map left cannot keep its edits even in a version"
      : "closing while the open map's save runs long under an agent keeps the edit of a map left with its save failing in a version",
    { skip: !isRoot && "an immutable file needs root" },
    async () => {
      const w = await editorWithAgent({ M1: [node("처음", "c0")], M2: topics(1200, "주제") }, "M1");
      const { editor, sandbox } = w;
      const m1 = w.path("M1");
      const m1Versions = join(sandbox.dirs.docs, ".버전", "M1");
      mkdirSync(m1Versions, { recursive: true });
      const unlock = () => {
        chattr("-i", m1);
        chattr("-i", m1Versions);
      };
      let run = null;
      try {
        chattr("+i", m1);
        if (versionsToo) chattr("+i", m1Versions);
        await editor.exec(pageAdd("F1"));
        await editor.waitFor(
          `return document.querySelector(".save-state")?.textContent.includes("저장 실패");`,
          {
            timeout: 10000,
          },
        );
        await pointAt(editor, await centreOf(editor, w.row("M2")));
        await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "M2";`, { timeout: 20000 });
        run = w.writeFast("M2");
        await until(() => run.acked.length >= 5, "the agent writing M2");
        // The user's edit in M2, whose save the agent holds back, then another just before the close:
        // the close's save of M2 goes on through every refused try.
        await editor.exec(pageAdd("사용자M2"));
        await editor.waitFor(w.told(HELD_BACK), { timeout: 30000 });
        await editor.exec(pageAdd("닫기 직전"));
        const button = await editor.find(".win-btn.close");
        await editor.click(Object.values(button)[0]);
        if (versionsToo) {
          await editor.waitFor(w.told(UNKEPT), { timeout: 30000 });
          // Past the close's wait for saves and well past the time its saves take, still there.
          const later = Date.now() + 5000;
          await until(() => Date.now() > later, "five seconds", 8000);
          assert.ok(await editor.exec(`return document.body.innerText.includes(${JSON.stringify(UNKEPT)});`));
          const discard = await editor.find(".close-unkept .modal-foot .btn:not(.primary)");
          await editor.click(Object.values(discard)[0]).catch(() => undefined);
          await editor.waitForEditorExit({ timeout: 15000 });
          return;
        }
        await editor.waitFor(w.told(KEPT), { timeout: 30000 });
        await editor.waitForEditorExit({ timeout: 15000 });
        assert.ok(!readFileSync(m1, "utf8").includes('"F1"'), "M1's file could not be written");
        assert.ok(
          versionTexts(sandbox.dirs.docs, "M1").some((v) => v.includes('"F1"')),
          "F1, the edit of the map left, is in a version of it",
        );
      } finally {
        await run?.stop().catch(() => undefined);
        unlock();
        await w.close();
      }
    },
  );
}

test("while an agent writes the open map as fast as replies come, opening, renaming and trashing maps each happen within 3 s, and the user's edit still reaches the file", async (t) => {
  const maps = { M1: topics(24, "가지"), M2: [node("다른", "o1")], X4: [], X5: [] };
  const w = await editorWithAgent(maps, "M1");
  const { editor, sandbox } = w;
  const docs = sandbox.dirs.docs;
  const run = w.writeFast("M1");
  const timed = async (what, act, done) => {
    const start = Date.now();
    await act();
    await until(done, what, 20000);
    const took = Date.now() - start;
    t.diagnostic(`${what}: ${took} ms`);
    return took;
  };
  try {
    await until(() => run.acked.length >= 5, "the agent writing M1");
    await editor.exec(pageAdd("사용자편집"));
    await editor.waitFor(w.told(HELD_BACK), { timeout: 30000 });
    const renameTook = await timed(
      "renaming X4 from the list",
      async () => {
        clickThroughX(await centreOf(editor, w.row("X4")), 3);
        const item = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes("이름 바꾸기"))`;
        await editor.waitFor(`return !!${item};`);
        await pointAt(editor, await centreOf(editor, item));
        await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
        await editor.exec(`document.activeElement.value = "X4새";`);
        await editor.press(keys.enter);
      },
      () => existsSync(join(docs, "X4새.bmap")) && !existsSync(join(docs, "X4.bmap")),
    );
    // The list shows the renamed row before the next row is aimed at: the rows move with it.
    await editor.waitFor(`return !!${w.row("X4새")} && !${w.row("X4")};`);
    const trashTook = await timed(
      "moving X5 to the trash",
      async () => {
        clickThroughX(await centreOf(editor, w.row("X5")), 3);
        const item = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes("휴지통으로 이동"))`;
        await editor.waitFor(`return !!${item};`);
        await pointAt(editor, await centreOf(editor, item));
      },
      () => !existsSync(join(docs, "X5.bmap")),
    );
    await editor.waitFor(`return !${w.row("X5")};`);
    let shown = null;
    const openTook = await timed(
      "opening M2",
      async () => pointAt(editor, await centreOf(editor, w.row("M2"))),
      async () => (shown = await w.openId()) === "M2",
    );
    assert.equal(shown, "M2");
    for (const [what, took] of [
      ["the rename", renameTook],
      ["the move to the trash", trashTook],
      ["the opening", openTook],
    ])
      assert.ok(took < 3000, `${what} took ${took} ms`);
    // The agent pauses: M1, left, takes the user's edit in the background, with every acknowledged topic.
    const acked = await run.stop();
    await until(
      () => readFileSync(w.path("M1"), "utf8").includes('"사용자편집"'),
      "the user's edit in M1's file",
      60000,
    );
    w.holdsAll(w.path("M1"), acked);
  } catch (e) {
    await w.tellShown(t);
    throw e;
  } finally {
    await run.stop().catch(() => undefined);
    await w.close();
  }
});

test("while an agent writes the open map as fast as replies come, its copy, its rename and a new map each show within 5 s, and its file then holds the user's edit and every acknowledged topic", async (t) => {
  const w = await editorWithAgent({ M1: topics(1500, "가지"), M2: [node("다른", "o1")] }, "M1");
  const { editor, sandbox } = w;
  const docs = sandbox.dirs.docs;
  const run = w.writeFast("M1");
  // From the user's last click (or Enter) until the window shows the operation done.
  const timed = async (what, act, done) => {
    await act();
    const start = Date.now();
    await until(done, what, 30000);
    const took = Date.now() - start;
    t.diagnostic(`${what}: ${took} ms`);
    return took;
  };
  const listed = (id) => editor.exec(`return !!${w.row(id)};`);
  try {
    await until(() => run.acked.length >= 5, "the agent writing M1");
    await editor.exec(pageAdd("사용자편집"));
    await editor.waitFor(w.told(HELD_BACK), { timeout: 30000 });
    const copyTook = await timed(
      "사본 만들기 of the open map",
      () => rowMenu(editor, "M1", "사본 만들기"),
      async () => existsSync(join(docs, "M1 사본.bmap")) && (await listed("M1 사본")),
    );
    run.moving = true;
    const renameTook = await timed(
      "renaming the open map from the list",
      async () => {
        await rowMenu(editor, "M1", "이름 바꾸기");
        await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
        await editor.exec(`document.activeElement.value = "M1새";`);
        await editor.press(keys.enter);
      },
      async () => (await listed("M1새")) && !(await listed("M1")) && (await w.openId()) === "M1새",
    );
    run.id = "M1새";
    run.moving = false;
    const newTook = await timed(
      "새 맵 while the open map's save tries again",
      async () => {
        clickThroughX(await centreOf(editor, `document.querySelector('.rb-tab[data-tab="file"]')`));
        const button = `[...document.querySelectorAll(".rb-btn")].find((b) => b.querySelector(".rb-label")?.textContent === "새 맵")`;
        await editor.waitFor(`return !!${button};`);
        clickThroughX(await centreOf(editor, button));
      },
      async () => (await w.openId()) === "중심 주제",
    );
    for (const [what, took] of [
      ["the copy", copyTook],
      ["the rename", renameTook],
      ["the new map", newTook],
    ])
      assert.ok(took < 5000, `${what} took ${took} ms`);
    // The copy holds what the user saw, the edit its save had not got in yet.
    assert.ok(readFileSync(join(docs, "M1 사본.bmap"), "utf8").includes('"사용자편집"'));
    // The agent pauses: the renamed map, left, takes the user's edit and its new title in the
    // background, with every acknowledged topic, those written before the rename too.
    const acked = await run.stop();
    const renamed = join(docs, "M1새.bmap");
    const holds = () => {
      const root = JSON.parse(readFileSync(renamed, "utf8")).mindMap.root;
      return root.data.text === "M1새" && root.children.some((c) => c.data.text === "사용자편집");
    };
    await until(holds, "the user's edit and the new title in the renamed map's file", 60000);
    assert.ok(!existsSync(w.path("M1")), "no file under the old id");
    w.holdsAll(renamed, acked);
  } catch (e) {
    await w.tellShown(t);
    throw e;
  } finally {
    await run.stop().catch(() => undefined);
    await w.close();
  }
});
