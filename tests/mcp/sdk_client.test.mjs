// The server against the official MCP TypeScript SDK client, as an agent application meets it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { expectedToolList, makeSandbox, serverPath } from "./harness.mjs";

const INSTRUCTIONS =
  "브렐로마시(Brellowmarsh)는 한국어 마인드맵 데스크톱 앱입니다. 사용자가 '마인드맵/브렐로마시로 정리해줘', '맵에 추가해줘' 같은 요청을 하면 이 도구들을 쓰세요. 새 맵은 create_map 에 마크다운 개요(# 제목, ## 가지, - 하위 항목)를 넘기면 한 번에 만들어집니다. 기존 맵을 고칠 때는 먼저 read_map 으로 노드 ID를 확인한 뒤 add_nodes / update_node / move_node / delete_node 를 쓰세요. 노드 텍스트는 짧은 구(10~20자)로 쓰고 자세한 설명은 note 에 넣으세요. 앱이 켜져 있으면 변경이 화면에 바로 보입니다.";

describe("MCP server with the SDK client", () => {
  let sandbox;
  let client;
  let stderr = "";

  before(async () => {
    sandbox = makeSandbox();
    const transport = new StdioClientTransport({
      command: serverPath,
      args: ["mcp"],
      env: sandbox.env,
      stderr: "pipe",
    });
    transport.stderr?.on("data", (chunk) => (stderr += chunk));
    client = new Client({ name: "brellowmarsh-tests", version: "1.0.0" });
    await client.connect(transport);
  });

  after(async () => {
    await client?.close();
    sandbox?.cleanup();
  });

  test("handshake names the server and gives the guidance text", () => {
    assert.deepEqual(client.getServerVersion(), {
      name: "brellowmarsh",
      title: "브렐로마시",
      version: "1.0.0",
    });
    assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
    assert.equal(client.getInstructions(), INSTRUCTIONS);
  });

  test("lists the eleven tools with their exact descriptions and schemas", async () => {
    const { tools } = await client.listTools();
    assert.deepEqual(
      tools.map((t) => t.name),
      expectedToolList.tools.map((t) => t.name),
    );
    for (const [i, tool] of tools.entries()) {
      const expected = expectedToolList.tools[i];
      assert.equal(tool.description, expected.description, tool.name);
      assert.deepEqual(tool.inputSchema, expected.inputSchema, tool.name);
    }
  });

  test("answers ping", async () => {
    assert.deepEqual(await client.ping(), {});
  });

  test("an unknown tool is a failed tool result with the Korean message", async () => {
    const result = await client.callTool({ name: "no_such_tool", arguments: {} });
    assert.deepEqual(result, {
      content: [{ type: "text", text: "오류: 알 수 없는 도구: no_such_tool" }],
      isError: true,
    });
  });

  test("nothing is written to standard error", () => {
    assert.equal(stderr, "");
  });
});
