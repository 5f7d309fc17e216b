// An agent that writes the open map through the MCP server faster than the editor can save: the
// user's edit, kept as a version while its save is held back, stays there, through a flood of the
// agent's versions and through the window's closing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { eagerAgent, lockedWriter } from "./heldEdits.mjs";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const ID = "붙잡힘";
const MINE = "사용자유일";
const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const HELD_AT_CLOSE = "에이전트가 이 맵을 계속 바꾸고 있어 저장하지 못했습니다 · 내 편집은 버전에 남겼습니다";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/** The map of every kept version, by its file name. */
function versions(docs) {
  const dir = join(docs, ".버전", ID);
  if (!existsSync(dir)) return new Map();
  const kept = new Map();
  for (const f of readdirSync(dir)) {
    if (!f.endsWith(".bmap")) continue; // the mark of the held one
    try {
      kept.set(f, JSON.parse(readFileSync(join(dir, f), "utf8")).mindMap);
    } catch {
      // Pruned since the folder was listed.
    }
  }
  return kept;
}
const holdsMine = (mindMap) => JSON.stringify(mindMap).includes(`"${MINE}"`);

test("a save held back by an agent writing in a tight loop keeps the user's edit in a version that stays, and says so at close", async () => {
  const sandbox = makeSandbox();
  const root = node(ID, "root", [
    node("가지1", "b1", [node("손자", "g1")]),
    node("가지2", "b2"),
    node("가지3", "b3"),
  ]);
  writeMapFile(sandbox.dirs.docs, ID, { layout: "mindMap", root });
  const path = join(sandbox.dirs.docs, `${ID}.bmap`);
  const editor = await startEditor({ args: ["--open", path], sandbox });
  let agent = null;
  let writer = null;
  let writing = true;
  let writes = 0;
  let loop = Promise.resolve();
  try {
    await editor.settled();
    await until(() => Date.now() - statSync(path).mtimeMs > 1500, "a quiet folder");
    agent = await eagerAgent(editor, "brellowmarsh-window-tests");
    // Another program rewriting 가지3 under the map's lock keeps every try refused however busy the
    // machine: else a try that gets through between two of the agent's writes ends the flood of
    // versions this test waits for.
    writer = await lockedWriter(path, "b3");
    // Every page surface's toast is caught as it shows.
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (line.includes("에이전트가") && !window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    await editor.exec(
      `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("b1"), ${JSON.stringify(MINE)});`,
    );
    // Through the real MCP server, one write after another as fast as its replies come (a few
    // milliseconds each on this small map): every state of the agent's differs from the last.
    loop = (async () => {
      while (writing) {
        const reply = await agent.callTool({
          name: "update_node",
          arguments: { map_id: ID, node_id: "b1", text: `에이전트 ${writes++}` },
        });
        assert.ok(!reply.isError, JSON.stringify(reply));
      }
    })();
    // On a loaded machine the tries, and the versions they keep, come many times slower than
    // usual: the deadlines are the states', not times the tries must fit in.
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}));`, {
      timeout: 180_000,
    });
    // Long enough for more of the agent's versions than the fifty kept.
    const seen = new Set();
    await until(
      () => {
        for (const f of versions(sandbox.dirs.docs).keys()) seen.add(f);
        return seen.size > 60;
      },
      "more than sixty versions",
      600_000,
    );
    const kept = versions(sandbox.dirs.docs);
    // Each state of the agent's file is kept once.
    const states = [...kept.values()].map((m) => JSON.stringify(m));
    assert.equal(new Set(states).size, states.length, "a state kept twice");
    assert.ok([...kept.values()].some(holdsMine), "the user's edit is in a version");
    // The window's close button, while the agent goes on: the window says where the edit is.
    const close = await editor.find(".win-btn.close");
    await editor.click(Object.values(close)[0]);
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_AT_CLOSE)}));`, {
      timeout: 60_000,
    });
    await editor.waitForEditorExit({ timeout: 60_000 });
    const more = writes + 100;
    await until(() => writes > more, "a hundred more of the agent's writes", 300_000);
    const after = [...versions(sandbox.dirs.docs).values()];
    assert.ok(after.some(holdsMine), "the user's edit is in a version after the editor is gone");
  } finally {
    writing = false;
    await loop.catch(() => undefined);
    try {
      await writer?.stop();
    } finally {
      await agent?.close();
      await editor.close();
    }
  }
});

const LEFT = "M1";
const OTHER = "M2";

/**
 * M1 open with the user's "userEdit" on 가지1, its save held back by a real agent rewriting 가지1 as
 * fast as its replies come (each try then overrules the agent's text), and by another program
 * rewriting 가지3 under the map's lock, which keeps every save refused however busy the machine;
 * then M2 opened by a click on its row in the map list, the agent going on with `thenTopic`.
 */
async function leaveHeldMap(thenTopic) {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, LEFT, {
    layout: "mindMap",
    root: node(LEFT, "root", [node("가지1", "b1"), node("가지2", "b2"), node("가지3", "b3")]),
  });
  writeMapFile(sandbox.dirs.docs, OTHER, {
    layout: "mindMap",
    root: node(OTHER, "root2", [node("다른", "o1")]),
  });
  const path = join(sandbox.dirs.docs, `${LEFT}.bmap`);
  const editor = await startEditor({ args: ["--open", path], sandbox });
  let agent = null;
  let writer = null;
  const fileRoot = () => JSON.parse(readFileSync(path, "utf8")).mindMap.root;
  const run = { writing: true, writes: 0, topic: "b1", lastOfB1: "", loop: Promise.resolve() };
  const clickRow = async (id) => {
    const row = await editor.find(`.map-row[data-map-id="${id}"]`);
    await editor.click(Object.values(row)[0]);
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(id)};`, {
      timeout: 60_000,
    });
  };
  /** Stops the agent and the other program; throws what the other program failed with. */
  const stop = async () => {
    run.writing = false;
    await run.loop.catch(() => undefined);
    const ending = writer;
    writer = null;
    await ending?.stop();
  };
  const close = async () => {
    try {
      await stop();
    } finally {
      await agent?.close();
      await editor.close();
    }
  };
  try {
    await editor.settled();
    await until(() => Date.now() - statSync(path).mtimeMs > 1500, "a quiet folder");
    agent = await eagerAgent(editor, "brellowmarsh-window-tests");
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (line.includes("에이전트가") && !window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    run.loop = (async () => {
      while (run.writing) {
        const [topic, text] = [run.topic, `에이전트 ${run.writes++}`];
        const reply = await agent.callTool({
          name: "update_node",
          arguments: { map_id: LEFT, node_id: topic, text },
        });
        assert.ok(!reply.isError, JSON.stringify(reply));
        if (topic === "b1") run.lastOfB1 = text;
      }
    })();
    await until(() => run.writes > 20, "the agent writing");
    writer = await lockedWriter(path, "b3");
    await editor.exec(
      `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("b1"), "userEdit");`,
    );
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}));`, {
      timeout: 180_000,
    });
    await editor.waitFor(`return document.querySelector(".save-state")?.textContent.includes("저장 중…");`);
    await clickRow(OTHER);
    run.topic = thenTopic;
    // The save of M1 still waits.
    assert.notEqual(fileRoot().children[0].data.text, "userEdit");
  } catch (e) {
    await close();
    throw e;
  }
  return { editor, sandbox, run, clickRow, stop, close, fileRoot };
}

test("a save held back when the user opens another map goes on for its map until its file holds the edit, which opening it again shows", async () => {
  const { editor, sandbox, run, clickRow, stop, close, fileRoot } = await leaveHeldMap("b2");
  try {
    // The agent goes on for 4 s after the switch, then it and the other program stop.
    const switched = Date.now();
    await until(() => Date.now() - switched > 4000, "4 s more of the agent's writes", 10000);
    await stop();
    // M1's file takes the user's edit in the background, over the agent's writes, every one of
    // which stays: its last text of 가지2, and of 가지1, which the user's overrules, in a version.
    await until(
      () => fileRoot().children[0].data.text === "userEdit",
      "M1's file holding the user's edit",
      180_000,
    );
    assert.equal(fileRoot().children[1].data.text, `에이전트 ${run.writes - 1}`);
    const versions = join(sandbox.dirs.docs, ".버전", LEFT);
    const kept = readdirSync(versions)
      .filter((f) => f.endsWith(".bmap"))
      .map((f) => JSON.parse(readFileSync(join(versions, f), "utf8")).mindMap.root.children[0].data.text);
    assert.ok(kept.includes(run.lastOfB1), `a version holds ${run.lastOfB1}`);
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap?.id;`), OTHER);
    // Opening M1 again shows it.
    await clickRow(LEFT);
    await editor.waitFor(`return window.__mm.getData().children[0].data.text === "userEdit";`, {
      timeout: 60_000,
    });
  } finally {
    await close();
  }
});

test("closing the window while the save of a map left waits names that map, whose edit stays in a version", async () => {
  const { editor, sandbox, close } = await leaveHeldMap("b1");
  try {
    const closeButton = await editor.find(".win-btn.close");
    await editor.click(Object.values(closeButton)[0]);
    const told = `에이전트가 '${LEFT}' 맵을 계속 바꾸고 있어 저장하지 못했습니다 · 내 편집은 버전에 남겼습니다`;
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(told)}));`, {
      timeout: 60_000,
    });
    await editor.waitForEditorExit({ timeout: 60_000 });
    // The edit is in a version (the held one; a last try that got through meanwhile releases it).
    const versions = join(sandbox.dirs.docs, ".버전", LEFT);
    const kept = readdirSync(versions)
      .filter((f) => f.endsWith(".bmap"))
      .map((f) => readFileSync(join(versions, f), "utf8"));
    assert.ok(
      kept.some((v) => v.includes('"userEdit"')),
      "the user's edit is in a version",
    );
  } finally {
    await close();
  }
});
