// Through the real bridge: what someone else wrote is never lost to the page's save, a map put
// back from the trash is reported to the page, and a linked agent configuration stays linked.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  lstatSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  statSync,
  symlinkSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { editorBinary, startEditor } from "./webdriver.mjs";

const ready = `return !!window.__BM_INTERNALS__ && document.querySelector("#bm-title") !== null;`;

const invoke = (editor, cmd, args) =>
  editor.exec(`return window.__BM_INTERNALS__.invoke(arguments[0], arguments[1]);`, cmd, args);

test("a stale save after an outside write keeps the outside file as a version", async () => {
  const editor = await startEditor();
  const docs = editor.dirs.docs;
  try {
    await editor.waitFor(ready);
    assert.equal(await invoke(editor, "create_map", { title: "공유" }), "공유");
    // This save takes the version that is due, so no other one is due for ten minutes.
    const page = (await invoke(editor, "load_map", { id: "공유" })).mindMap;
    await invoke(editor, "save_map", { id: "공유", title: "공유", mindMap: page });
    const versionsDir = join(docs, ".버전", "공유");
    assert.equal(readdirSync(versionsDir).length, 1);
    const loaded = await invoke(editor, "load_map", { id: "공유" });

    // An agent adds a node after the page loaded.
    const outside = readFileSync(join(docs, "공유.bmap"), "utf8").replace(
      `"children": []`,
      `"children": [{"data": {"text": "에이전트가 더함", "uid": "agent"}, "children": []}]`,
    );
    assert.ok(outside.includes("에이전트가 더함"));
    const file = join(docs, "공유.bmap");
    writeFileSync(file, outside);
    utimesSync(file, new Date(), new Date(loaded.mtime + 5000));

    // The page saves the copy it holds, without the agent's node.
    const saved = await invoke(editor, "save_map", { id: "공유", title: "공유", mindMap: loaded.mindMap });
    assert.equal(typeof saved, "number", JSON.stringify(saved));
    assert.ok(!readFileSync(file, "utf8").includes("에이전트가 더함"));
    const versions = await invoke(editor, "list_versions", { id: "공유" });
    assert.equal(versions.length, 2, JSON.stringify(versions));
    assert.equal(readFileSync(join(versionsDir, `${versions[0].ts}.bmap`), "utf8"), outside);
  } finally {
    await editor.close();
  }
});

test("a map saved, deleted and restored is reported as map-changed", async () => {
  const editor = await startEditor();
  const docs = editor.dirs.docs;
  try {
    await editor.waitFor(ready);
    await editor.exec(`window.__events = [];
      for (const name of ["map-changed", "maps-list-changed"])
        await window.__BM_INTERNALS__.listen(name, (e) => window.__events.push([e.event, e.payload]));`);
    // The watcher's first pass is silent: touch an outside file until the watcher reports it.
    const probe = join(docs, "probe.bmap");
    writeFileSync(probe, "{}");
    for (let i = 1; ; i++) {
      utimesSync(probe, new Date(), new Date(1_600_000_000_000 + i * 1000));
      const seen = await editor
        .waitFor(`return window.__events.some((e) => e[0] === "map-changed" && e[1].id === "probe");`, {
          timeout: 1500,
        })
        .catch(() => false);
      if (seen) break;
      assert.ok(i < 10, "the watcher never reported the probe");
    }
    // Each step waits until the watcher has seen the list change, so no two steps fall into one pass.
    const step = async (cmd, args) => {
      await editor.exec(`window.__events.splice(0);`);
      const reply = await invoke(editor, cmd, args);
      const events = await editor.waitFor(
        `return window.__events.some((e) => e[0] === "maps-list-changed") ? window.__events : null;`,
        { timeout: 5000, message: `the list change after ${cmd}` },
      );
      return { reply, events };
    };

    assert.equal((await step("create_map", { title: "되살릴 맵" })).reply, "되살릴 맵");
    const saved = await step("save_map", { id: "되살릴 맵", title: "되살릴 맵", mindMap: {} });
    assert.deepEqual(saved.events, [["maps-list-changed", null]]);
    await step("delete_map", { id: "되살릴 맵" });
    const [entry] = await invoke(editor, "list_trash");
    const restored = await step("restore_trash", { key: entry.key });
    assert.equal(restored.reply, "되살릴 맵");
    // The restored file carries the time of the page's own save; it is still news to the page.
    assert.equal(Math.floor(statSync(join(docs, "되살릴 맵.bmap")).mtimeMs), saved.reply);
    assert.deepEqual(restored.events, [
      ["map-changed", { id: "되살릴 맵", mtime: saved.reply }],
      ["maps-list-changed", null],
    ]);
  } finally {
    await editor.close();
  }
});

test("registering with a linked Claude Desktop configuration writes through the link", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(ready);
    const target = join(editor.dirs.home, "dotfiles", "claude_desktop_config.json");
    mkdirSync(join(editor.dirs.home, "dotfiles"));
    writeFileSync(target, `{"mcpServers": {"other": {"command": "x"}}}`);
    const link = join(editor.dirs.config, "Claude", "claude_desktop_config.json");
    mkdirSync(join(editor.dirs.config, "Claude"));
    symlinkSync(target, link);

    const reply = await invoke(editor, "install_mcp", { target: "claude_desktop" });
    assert.equal(reply, "Claude Desktop 에 연결했습니다. Claude Desktop 을 다시 시작하면 적용됩니다.");
    assert.ok(lstatSync(link).isSymbolicLink());
    assert.equal(readlinkSync(link), target);
    const config = JSON.parse(readFileSync(target, "utf8"));
    assert.deepEqual(Object.keys(config.mcpServers), ["other", "brellowmarsh"]);
    assert.deepEqual(config.mcpServers.brellowmarsh.args, ["mcp"]);
    assert.equal(config.mcpServers.brellowmarsh.command, realpathSync(editorBinary));
  } finally {
    await editor.close();
  }
});
