// The MCP server showing a map in the editor on a display: a hand-over to the running editor (the
// started process ends with 0) and an editor it starts (still running a moment later) both count
// as opened, and the replies keep their texts.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { startRawServer } from "../mcp/harness.mjs";
import { editorBinary, endGroup, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

/** Calls tools one after another on a raw server; the reply texts. */
function toolCaller(server) {
  let id = 0;
  return async (name, args) => {
    server.send(
      JSON.stringify({ jsonrpc: "2.0", id: ++id, method: "tools/call", params: { name, arguments: args } }) +
        "\n",
    );
    return JSON.parse(await server.nextLine(60000)).result.content[0].text;
  };
}

/** Pids of the editors started with exactly --open and the id. */
function startedEditors(id) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").slice(0, -1);
      if (args.length === 3 && args[0] === editorBinary && args[1] === "--open" && args[2] === id)
        found.push(Number(entry));
    } catch {
      // ended while being read
    }
  }
  return found;
}

test("with an editor running, create_map and open_map hand the map to it and say it opened", async () => {
  const editor = await startEditor();
  const server = startRawServer(editor.env);
  const call = toolCaller(server);
  try {
    await editor.settled();
    const openMap = () => editor.exec(`return window.__bmDocs.snapshot.openMap?.id ?? null;`);
    assert.match(
      await call("create_map", { title: "에이전트 맵", markdown: "- 하나" }),
      /^맵을 만들었습니다\. map_id: 에이전트 맵\n노드 2개, 앱에서 열었습니다\.\n\n/,
    );
    await until(async () => (await openMap()) === "에이전트 맵", "the created map in the window");
    await call("create_map", { title: "둘째", open: false });
    assert.equal(await call("open_map", { map_id: "둘째" }), "앱에서 '둘째' 를 열었습니다.");
    await until(async () => (await openMap()) === "둘째", "the opened map in the window");
  } finally {
    await server.finish();
    await editor.close();
  }
});

test("with no editor running, open_map starts one that stays and says it opened", async () => {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "회의", {
    layout: "mindMap",
    root: { data: { text: "회의", uid: "r" }, children: [] },
  });
  const server = startRawServer(sandbox.env);
  const call = toolCaller(server);
  try {
    assert.equal(await call("open_map", { map_id: "회의" }), "앱에서 '회의' 를 열었습니다.");
    assert.equal(startedEditors("회의").length, 1, "the started editor runs on");
  } finally {
    await server.finish();
    // The editor this test started, and only that one. Started detached, it leads a process group
    // of its own with its web processes, which go on writing into the sandbox's folders after it
    // has ended: the folders go once the whole group has.
    for (const pid of startedEditors("회의")) await endGroup(pid);
    assert.deepEqual(startedEditors("회의"), [], "the started editor ended");
    sandbox.dispose();
  }
});
