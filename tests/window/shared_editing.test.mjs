// The open map edited at once by the user in the window and by an agent through the MCP server:
// nothing either of them does is lost, from the file or from its versions, not even to a kill.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";
import {
  ID,
  fileMap,
  fileTexts,
  holdSaves,
  mapPath,
  nodesOf,
  openShared,
  pageAdd,
  shownHas,
  versionTexts,
} from "./sharedMap.mjs";

test("an edit made 50 ms after an agent's change was taken in reaches the file on close", async () => {
  const { editor, agent, add } = await openShared();
  try {
    // The page waits for the agent's node to show, then edits 50 ms later.
    await editor.exec(`window.__edited = new Promise((done) => {
        const poll = setInterval(() => {
          if (!JSON.stringify(window.__mm.getData()).includes('"에이전트"')) return;
          clearInterval(poll);
          setTimeout(() => { ${pageAdd("50ms 뒤")} done(); }, 50);
        }, 5);
      });`);
    await add("에이전트");
    await editor.exec(`await window.__edited;
      setTimeout(async () => {
        await window.__bmBeforeClose();
        await window.__BM_INTERNALS__.window.close();
      }, 0);`);
    await editor.waitForEditorExit({ timeout: 10000 });
    assert.ok(fileTexts(editor).includes("에이전트"));
    assert.ok(fileTexts(editor).includes("50ms 뒤"));
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("Ctrl+Z over an agent's node keeps the node in a version and says so", async () => {
  const { editor, agent, add } = await openShared();
  try {
    // A first save keeps the version that is due, so no other one is due for ten minutes.
    await editor.exec(pageAdd("먼저"));
    await until(() => fileTexts(editor).includes("먼저"), "the first save");
    await editor.settled();
    await add("에이전트 노드");
    await editor.waitFor(shownHas("에이전트 노드"), { timeout: 8000 });
    await editor.settled();
    await editor.exec(`document.activeElement?.blur?.();`);
    await editor.press([keys.control, "z"]);
    await until(() => !fileTexts(editor).includes("에이전트 노드"), "the undo saved");
    assert.ok(versionTexts(editor).includes("에이전트 노드"), "the agent's node is in a version");
    await editor.waitFor(
      `return document.body.innerText.includes("에이전트가 바꾼 내용은 버전에 남겼습니다");`,
    );
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("an edit is saved while another topic's text is being typed, though an agent wrote the map meanwhile", async () => {
  const { editor, agent, add } = await openShared();
  try {
    const release = await holdSaves(editor);
    await editor.exec(pageAdd("먼저"));
    // The next topic's text editor opens and the user types into it.
    await editor.exec(`await window.__mm.textEdit.show({ node: window.__mm.renderer.findNodeByUid("c0") });`);
    await editor.press("abc");
    const editing = `const t = window.__mm.textEdit;
      return t.isShowTextEdit() && t.getCurrentEditNode()?.uid === "c0" && t.getEditText();`;
    const typed = await editor.exec(editing);
    assert.ok(typed.endsWith("abc"), typed);
    await add("에이전트");
    await release();
    const released = Date.now();
    await until(
      () => fileTexts(editor).includes("먼저") && fileTexts(editor).includes("에이전트"),
      "the earlier edit and the agent's on disk",
      20000,
    );
    const took = Date.now() - released;
    assert.ok(took < 3000, `the earlier edit reached the disk ${took} ms after the agent's write`);
    // The editor stayed open with what was typed; nothing typed is saved before it is committed.
    assert.equal(await editor.exec(editing), typed);
    assert.ok(fileTexts(editor).includes("처음"));
    // At rest, yet not claimed saved while the typed text waits in the box.
    await editor.waitFor(`return window.__bmDocs.idle;`, { timeout: 8000 });
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.saveState;`), "saving");
    await editor.press("d", keys.enter);
    await until(() => fileTexts(editor).includes(`${typed}d`), "the typed text saved once committed");
    assert.deepEqual(fileTexts(editor).sort(), [ID, "먼저", "에이전트", `${typed}d`].sort());
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("a layout the user switched to stays when an agent adds a topic before the autosave", async () => {
  const { editor, agent, add } = await openShared();
  try {
    const release = await holdSaves(editor);
    await editor.exec(`window.__bmDocs.applyLayoutChoice("organizationStructure");`);
    await add("에이전트");
    await release();
    await until(() => fileTexts(editor).includes("에이전트"), "the agent's topic on disk");
    await editor.settled();
    await until(() => fileMap(editor).layout === "organizationStructure", "the user's layout on disk");
    assert.equal(await editor.exec(`return window.__mm.getLayout();`), "organizationStructure");
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.saveState;`), "saved");
    assert.ok(fileTexts(editor).includes("에이전트"));
    // Nothing of the agent's was overruled.
    const told = await editor.exec(`return document.body.innerText;`);
    assert.ok(told.includes("외부(Claude)에서 바뀐 내용을 반영했습니다"), told);
    assert.ok(!told.includes("같은 곳을 고친"), told);
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("editing every 300 ms for 5 s and then a kill loses at most the last 2 s", async () => {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, ID, {
    layout: "mindMap",
    root: { data: { text: ID, uid: "root" }, children: [] },
  });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, `${ID}.bmap`)], sandbox });
  try {
    await editor.settled();
    await editor.exec(`window.__madeAt = {};
      let i = 0;
      window.__typing = setInterval(() => {
        const text = "e" + i++;
        window.__madeAt[text] = Date.now();
        ${pageAdd("").replace('{ text: "" }', "{ text }")}
      }, 300);`);
    await new Promise((r) => setTimeout(r, 5000));
    const madeAt = await editor.exec(`return window.__madeAt;`);
    editor.kill("SIGKILL");
    const killedAt = Date.now();
    await editor.waitForEditorExit({ timeout: 10000 });
    const saved = new Set(fileTexts(editor));
    const lost = Object.entries(madeAt).filter(([text]) => !saved.has(text));
    assert.ok(Object.keys(madeAt).length >= 10, JSON.stringify(madeAt));
    for (const [text, at] of lost)
      assert.ok(killedAt - at <= 2000, `${text}, made ${killedAt - at} ms before the kill, is lost`);
  } finally {
    await editor.close();
  }
});

test("the page and an agent editing at once: every agent edit is in the file, every page edit in the file or a version", async () => {
  const { editor, agent, add } = await openShared();
  try {
    await editor.exec(`window.__pageTexts = [];
      let i = 0;
      window.__typing = setInterval(() => {
        if (i >= 20) return clearInterval(window.__typing);
        const text = "page" + i++;
        window.__pageTexts.push(text);
        ${pageAdd("").replace('{ text: "" }', "{ text }")}
      }, 170);`);
    const agentTexts = [];
    for (let i = 0; i < 20; i++) {
      const text = `agent${i}`;
      await add(text);
      agentTexts.push(text);
      await new Promise((r) => setTimeout(r, 130));
    }
    // A loaded machine slows the page's timer down; the count, not the pace, matters here.
    await editor.waitFor(`return window.__pageTexts.length === 20;`, { timeout: 60000 });
    await editor.settled({ timeout: 60000 });
    // The last agent write may still be on its way to the page.
    await new Promise((r) => setTimeout(r, 1500));
    await editor.settled({ timeout: 60000 });
    const pageTexts = await editor.exec(`return window.__pageTexts;`);
    const kept = new Set([...fileTexts(editor), ...versionTexts(editor)]);
    const missing = [...pageTexts, ...agentTexts].filter((t) => !kept.has(t));
    const shownNow = await editor.exec(`return JSON.stringify(window.__mm.getData());`);
    assert.deepEqual(missing, [], `shown: ${missing.filter((t) => shownNow.includes(`"${t}"`))}`);
    // What the page shows is what the file holds: nothing of the page's is only on screen.
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.saveState;`), "saved");
    const shown = await editor.exec(`return JSON.stringify(window.__mm.getData());`);
    const inFile = new Set(fileTexts(editor));
    for (const t of pageTexts)
      assert.ok(!shown.includes(`"${t}"`) || inFile.has(t), `${t} shown but not saved`);
    // The page's saves never push an acknowledged agent edit out of the file into a version only.
    assert.deepEqual(
      agentTexts.filter((t) => !inFile.has(t)),
      [],
      "agent edits left only in a version",
    );
    // So the agent can go on working on its nodes.
    const uids = new Map(
      nodesOf(readFileSync(mapPath(editor), "utf8")).map((n) => [n.data.text, n.data.uid]),
    );
    for (const t of agentTexts) {
      const reply = await agent.callTool({
        name: "update_node",
        arguments: { map_id: ID, node_id: uids.get(t), text: `${t} 고침` },
      });
      assert.ok(!reply.isError, `${t}: ${JSON.stringify(reply)}`);
    }
    await editor.waitFor(shownHas(`${agentTexts.at(-1)} 고침`), { timeout: 8000 });
    await editor.settled({ timeout: 60000 });
    const final = new Set(fileTexts(editor));
    assert.deepEqual(
      agentTexts.filter((t) => !final.has(`${t} 고침`)),
      [],
      "agent updates missing from the file",
    );
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("outside saves of the open map are taken in without the page writing the file again", async () => {
  const sandbox = makeSandbox();
  const docs = sandbox.dirs.docs;
  const root = (n) => ({
    data: { text: ID, uid: "root" },
    children: [{ data: { text: `v${n}`, uid: "c" }, children: [] }],
  });
  // Keys in an order of the writer's own, which the page would not produce.
  const write = (n) =>
    writeMapFile(docs, ID, { view: null, theme: { template: "default" }, layout: "mindMap", root: root(n) });
  write(0);
  const editor = await startEditor({ args: ["--open", join(docs, `${ID}.bmap`)], sandbox });
  try {
    await editor.settled();
    await until(() => Date.now() - statSync(mapPath(editor)).mtimeMs > 1500, "a quiet folder");
    for (const n of [1, 2, 3]) {
      write(n);
      await editor.waitFor(shownHas(`v${n}`), { timeout: 8000 });
      await editor.settled();
    }
    const outside = readFileSync(mapPath(editor), "utf8");
    await new Promise((r) => setTimeout(r, 2500));
    await editor.settled();
    assert.equal(readFileSync(mapPath(editor), "utf8"), outside);
  } finally {
    await editor.close();
  }
});

test("a map the page restores from the trash and opens is not announced as changed from outside", async () => {
  const sandbox = makeSandbox();
  const root = { data: { text: ID, uid: "root" }, children: [] };
  writeMapFile(sandbox.dirs.docs, ID, { layout: "mindMap", root }, { title: ID });
  writeMapFile(sandbox.dirs.docs, "다른 맵", {
    layout: "mindMap",
    root: { data: { text: "다른 맵" }, children: [] },
  });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, `${ID}.bmap`)], sandbox });
  try {
    await editor.settled();
    await until(() => Date.now() - statSync(mapPath(editor)).mtimeMs > 1500, "a quiet folder");
    await editor.exec(`await window.__bmDocs.deleteMap(${JSON.stringify(ID)});
      await window.__bmDocs.openMap("다른 맵");
      const [entry] = await window.__BM_INTERNALS__.invoke("list_trash");
      const id = await window.__BM_INTERNALS__.invoke("restore_trash", { key: entry.key });
      await window.__bmDocs.openMap(id);`);
    await editor.settled();
    // The watcher reports the restored file within a pass or two; the page knows it already.
    await new Promise((r) => setTimeout(r, 2500));
    await editor.settled();
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap.id;`), ID);
    assert.equal(
      await editor.exec(`return document.body.innerText.includes("외부(Claude)에서 바뀐 내용");`),
      false,
    );
  } finally {
    await editor.close();
  }
});

test("an agent's write that carries the very file time of the editor's save is shown and kept", async () => {
  const { editor, agent, add } = await openShared();
  try {
    await editor.exec(pageAdd("편집"));
    await until(() => fileTexts(editor).includes("편집"), "the page's save");
    await editor.settled();
    const saved = statSync(mapPath(editor), { bigint: true }).mtimeNs;
    await add("같은 때");
    // As on a file system whose clock ticks once a second: only the bytes tell the files apart.
    const at = `@${saved / 1_000_000_000n}.${String(saved % 1_000_000_000n).padStart(9, "0")}`;
    execFileSync("touch", ["-m", "-d", at, mapPath(editor)]);
    assert.equal(statSync(mapPath(editor), { bigint: true }).mtimeNs, saved);
    await editor.waitFor(shownHas("같은 때"), { timeout: 8000 });
    await editor.exec(pageAdd("다음 편집"));
    await until(() => fileTexts(editor).includes("다음 편집"), "the next save");
    await editor.settled();
    assert.ok(fileTexts(editor).includes("같은 때"), "the agent's node stays in the file");
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("a save that failed for want of space is saved on its own once there is room", async () => {
  const sandbox = makeSandbox();
  const full = join(sandbox.dirs.root, "disk-full");
  sandbox.env.BRELLOWMARSH_E2E_FULL_DISK = full;
  writeMapFile(sandbox.dirs.docs, ID, {
    layout: "mindMap",
    root: { data: { text: ID, uid: "root" }, children: [] },
  });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, `${ID}.bmap`)], sandbox });
  try {
    await editor.settled();
    writeFileSync(full, "");
    await editor.exec(pageAdd("공간 없음"));
    await editor.waitFor(`return window.__bmDocs.snapshot.saveState === "error";`, { timeout: 8000 });
    await editor.waitFor(`return document.body.innerText.includes("저장하지 못했습니다");`);
    rmSync(full);
    // No further edit: the page tries again by itself.
    await editor.waitFor(`return window.__bmDocs.snapshot.saveState === "saved";`, { timeout: 20000 });
    assert.ok(fileTexts(editor).includes("공간 없음"));
  } finally {
    await editor.close();
  }
});
