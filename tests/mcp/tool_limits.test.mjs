// A tool call whose map would pass the editor's import limits (200,000 topics, 50 MB) is refused
// before the work, with the map's file left as it was; a call up to the limit goes through.
import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { makeSandbox, serverPath } from "./harness.mjs";

const MB = 1024 * 1024;
const TOO_MANY = "오류: 맵의 주제가 최대 200,000개를 넘게 되어 처리하지 않았습니다.";
const TOO_LARGE = "오류: 맵이 최대 크기 50 MB를 넘게 되어 처리하지 않았습니다.";

let sandbox;
let client;
before(async () => {
  sandbox = makeSandbox();
  const transport = new StdioClientTransport({ command: serverPath, args: ["mcp"], env: sandbox.env });
  client = new Client({ name: "brellowmarsh-tests", version: "1.0.0" });
  await client.connect(transport);
});
after(async () => {
  await client?.close();
  sandbox?.cleanup();
});

const file = (id) => path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, `${id}.bmap`);
/** The reply text; a failed tool's text comes back as { error: text }. */
async function call(name, args) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 120000 });
  return result.isError ? { error: result.content[0].text } : result.content[0].text;
}
const nodeCount = (n) => 1 + n.children.reduce((s, c) => s + nodeCount(c), 0);
const items = (n, text = "가") => Array.from({ length: n }, () => `- ${text}`).join("\n");

test("topics: the map's own count plus the call's are held to 200,000", async () => {
  // A root and 199,998 items: one topic short of the limit.
  await call("create_map", { title: "큰 맵", markdown: items(199_998), open: false });
  const rootId = JSON.parse(readFileSync(file("큰 맵"), "utf8")).mindMap.root.data.uid;
  const before = readFileSync(file("큰 맵"), "utf8");
  for (const args of [
    { texts: ["하나", "둘"] },
    { markdown: "- 하나\n- 둘" },
    { texts: ["하나"], markdown: "- 둘" },
  ])
    assert.deepEqual(await call("add_nodes", { map_id: "큰 맵", parent_id: rootId, ...args }), {
      error: TOO_MANY,
    });
  assert.equal(readFileSync(file("큰 맵"), "utf8"), before);

  assert.match(await call("add_nodes", { map_id: "큰 맵", texts: ["마지막"] }), /^노드 1개를 추가했습니다/);
  assert.equal(nodeCount(JSON.parse(readFileSync(file("큰 맵"), "utf8")).mindMap.root), 200_000);

  // A new map or a replaced one is held to the limit by the call alone.
  const tooMany = items(200_000);
  assert.deepEqual(await call("create_map", { title: "너무 큰 맵", markdown: tooMany, open: false }), {
    error: TOO_MANY,
  });
  assert.throws(() => statSync(file("너무 큰 맵")), { code: "ENOENT" });
  assert.deepEqual(await call("replace_map", { map_id: "큰 맵", markdown: tooMany }), { error: TOO_MANY });
});

test("bytes: the map's file plus the call's texts are held to 50 MB; replaced texts do not count", async () => {
  await call("create_map", { title: "메모", open: false });
  const rootId = JSON.parse(readFileSync(file("메모"), "utf8")).mindMap.root.data.uid;
  const update = (fields) => call("update_node", { map_id: "메모", node_id: rootId, ...fields });

  assert.deepEqual(await update({ text: "a".repeat(50 * MB + 1) }), { error: TOO_LARGE });
  const note = "b".repeat(30 * MB);
  assert.equal(await update({ note }), `노드를 수정했습니다: ${rootId}`);
  const before = readFileSync(file("메모"), "utf8");
  assert.deepEqual(await update({ text: "c".repeat(25 * MB) }), { error: TOO_LARGE });
  assert.deepEqual(await call("add_nodes", { map_id: "메모", texts: ["d".repeat(25 * MB)] }), {
    error: TOO_LARGE,
  });
  assert.equal(readFileSync(file("메모"), "utf8"), before);
  // The same size again replaces the note: the map stays at 30 MB.
  assert.equal(await update({ note: "e".repeat(30 * MB) }), `노드를 수정했습니다: ${rootId}`);
});
