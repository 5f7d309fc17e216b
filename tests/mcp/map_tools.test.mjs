// The eleven map tools through the official SDK client, checked against the document file on disk
// after every step; raw lines for numbers the SDK cannot write; two servers editing one map.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { makeSandbox, serverPath, startRawServer } from "./harness.mjs";

/** The outline with ids that the tools reply, built from a node of the file. */
function outline(node, depth = 0) {
  const { text, uid, note } = node.data;
  let line = `${"  ".repeat(depth)}- ${text.replaceAll("\n", " ")}  [id:${uid}]`;
  if (typeof note === "string" && note !== "") line += `  (메모: ${note.replaceAll("\n", " / ")})`;
  return line + "\n" + node.children.map((c) => outline(c, depth + 1)).join("");
}

const texts = (node) => node.children.map((c) => c.data.text);

async function connect(env) {
  let stderr = "";
  const transport = new StdioClientTransport({ command: serverPath, args: ["mcp"], env, stderr: "pipe" });
  transport.stderr?.on("data", (chunk) => (stderr += chunk));
  const client = new Client({ name: "brellowmarsh-tests", version: "1.0.0" });
  await client.connect(transport);
  return { client, stderr: () => stderr };
}

describe("map tools with the SDK client", () => {
  let sandbox;
  let session;
  const docFile = (id) => path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, `${id}.bmap`);
  const readDoc = (id) => JSON.parse(readFileSync(docFile(id), "utf8"));
  const root = () => readDoc("회의 준비").mindMap.root;
  const find = (node, text) =>
    node.data.text === text ? node : node.children.map((c) => find(c, text)).find(Boolean);

  /** The reply text of a tool; `isError` replies come back as { error: text }. */
  async function call(name, args) {
    const result = await session.client.callTool({ name, arguments: args });
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, "text");
    return result.isError ? { error: result.content[0].text } : result.content[0].text;
  }

  before(async () => {
    sandbox = makeSandbox();
    session = await connect(sandbox.env);
  });

  after(async () => {
    await session?.client.close();
    sandbox?.cleanup();
  });

  test("an empty documents folder is named by list_maps", async () => {
    assert.equal(
      await call("list_maps", {}),
      `문서가 없습니다. 문서 폴더: ${sandbox.env.BRELLOWMARSH_DOCS_DIR}`,
    );
  });

  test("create → add → update → move → search → delete → replace → set_layout", async () => {
    // create
    let reply = await call("create_map", {
      title: "회의 준비",
      markdown: "## 안건\n- 예산\n- 일정\n## 참석자",
      layout: "noSuchLayout",
      open: false,
    });
    let doc = readDoc("회의 준비");
    assert.equal(doc.title, "회의 준비");
    assert.equal(doc.mindMap.layout, "mindMap");
    assert.deepEqual(texts(doc.mindMap.root), ["안건", "참석자"]);
    assert.equal(reply, `맵을 만들었습니다. map_id: 회의 준비\n노드 5개\n\n${outline(doc.mindMap.root)}`);
    assert.equal(await call("list_maps", {}), "- id: 회의 준비 | 제목: 회의 준비 | 노드 5개\n");

    // add, with index cases
    const agenda = find(root(), "안건").data.uid;
    reply = await call("add_nodes", {
      map_id: "회의 준비",
      parent_id: agenda,
      texts: ["첫째", " 둘째 "],
      index: 1,
    });
    const added = find(root(), "안건").children;
    assert.deepEqual(texts(find(root(), "안건")), ["예산", "첫째", "둘째", "일정"]);
    assert.equal(
      reply,
      `노드 2개를 추가했습니다:\n- 첫째 [id:${added[1].data.uid}]\n- 둘째 [id:${added[2].data.uid}]`,
    );
    await call("add_nodes", { map_id: "회의 준비", texts: ["맨 앞"], index: -5 });
    await call("add_nodes", { map_id: "회의 준비", markdown: "- 맨 뒤\n  - 잎", index: 99 });
    assert.deepEqual(texts(root()), ["맨 앞", "안건", "참석자", "맨 뒤"]);
    assert.deepEqual(texts(find(root(), "맨 뒤")), ["잎"]);

    // update
    const budget = find(root(), "예산").data.uid;
    assert.equal(
      await call("update_node", {
        map_id: "회의 준비",
        node_id: budget,
        text: "예산안",
        note: "분기별\n검토",
        tags: ["돈", 3, ""],
        hyperlink: "https://example.com",
        priority: 12,
        progress: 3,
      }),
      `노드를 수정했습니다: ${budget}`,
    );
    const data = find(root(), "예산안").data;
    assert.equal(data.note, "분기별\n검토");
    assert.deepEqual(data.tag, ["돈", ""]);
    assert.equal(data.hyperlink, "https://example.com");
    assert.deepEqual(data.icon, ["progress_3", "priority_9"]);

    // move: under another parent, to the front
    const people = find(root(), "참석자").data.uid;
    assert.equal(
      await call("move_node", { map_id: "회의 준비", node_id: people, new_parent_id: agenda, index: 0 }),
      "노드를 옮겼습니다.",
    );
    assert.deepEqual(texts(root()), ["맨 앞", "안건", "맨 뒤"]);
    assert.deepEqual(texts(find(root(), "안건")), ["참석자", "예산안", "첫째", "둘째", "일정"]);

    // search: texts and notes, any case
    assert.equal(
      await call("search_nodes", { query: "검토" }),
      `1건\n- map_id: 회의 준비 | 회의 준비 > 안건 > 예산안 [id:${budget}]\n`,
    );

    // delete
    assert.equal(
      await call("delete_node", { map_id: "회의 준비", node_id: find(root(), "맨 뒤").data.uid }),
      "'맨 뒤' 와 하위 노드 1개를 삭제했습니다.",
    );
    assert.deepEqual(texts(root()), ["맨 앞", "안건"]);

    // replace: new tree, the rest stays
    reply = await call("replace_map", { map_id: "회의 준비", markdown: "- 하나\n- 둘" });
    doc = readDoc("회의 준비");
    assert.deepEqual(texts(doc.mindMap.root), ["하나", "둘"]);
    assert.equal(doc.mindMap.root.data.text, "회의 준비");
    assert.equal(doc.title, "회의 준비");
    assert.equal(reply, `맵 내용을 바꿨습니다.\n${outline(doc.mindMap.root)}`);

    // set_layout
    assert.equal(
      await call("set_layout", { map_id: "회의 준비", layout: "rightFishbone" }),
      "레이아웃을 rightFishbone 로 바꿨습니다.",
    );
    doc = readDoc("회의 준비");
    assert.equal(doc.mindMap.layout, "rightFishbone");
    assert.equal(
      await call("read_map", { map_id: "회의 준비", format: "json" }),
      JSON.stringify(doc.mindMap, null, 2),
    );
    assert.equal(
      await call("read_map", { map_id: "회의 준비" }),
      `제목: 회의 준비 | 레이아웃: rightFishbone | 노드 3개\n${outline(doc.mindMap.root)}`,
    );
  });

  test("a second map of the same title gets the next free id", async () => {
    const reply = await call("create_map", { title: "회의 준비", open: false });
    assert.match(reply, /^맵을 만들었습니다\. map_id: 회의 준비 \(2\)\n노드 1개\n\n/);
    assert.equal(readDoc("회의 준비 (2)").mindMap.root.children.length, 0);
    assert.equal(readDoc("회의 준비").mindMap.layout, "rightFishbone");
  });

  test("errors for missing maps, nodes and arguments leave the file alone", async () => {
    const before = readFileSync(docFile("회의 준비"), "utf8");
    const cases = [
      ["read_map", { map_id: "없는 맵" }, "오류: 문서를 찾을 수 없습니다: 없는 맵"],
      ["open_map", { map_id: "없는 맵" }, "오류: 문서를 찾을 수 없습니다: 없는 맵"],
      ["read_map", { map_id: "../밖" }, "오류: 잘못된 문서 ID: ../밖"],
      [
        "update_node",
        { map_id: "회의 준비", node_id: "nope", text: "x" },
        "오류: 노드를 찾을 수 없습니다: nope",
      ],
      ["delete_node", { map_id: "회의 준비", node_id: "nope" }, "오류: 노드를 찾을 수 없습니다: nope"],
      ["move_node", { map_id: "회의 준비", node_id: "nope" }, "오류: 'new_parent_id' 값이 필요합니다."],
      ["read_map", {}, "오류: 'map_id' 값이 필요합니다."],
      ["read_map", { map_id: "   " }, "오류: 'map_id' 값이 필요합니다."],
      ["search_nodes", { query: 5 }, "오류: 'query' 값이 필요합니다."],
      [
        "set_layout",
        { map_id: "회의 준비", layout: "MindMap" },
        "오류: 지원하지 않는 레이아웃입니다: MindMap",
      ],
      [
        "add_nodes",
        { map_id: "회의 준비", texts: [" "] },
        "오류: 추가할 내용이 없습니다. markdown 또는 texts 를 넘겨 주세요.",
      ],
    ];
    for (const [name, args, text] of cases) {
      assert.deepEqual(await call(name, args), { error: text }, `${name} ${JSON.stringify(args)}`);
    }
    assert.equal(readFileSync(docFile("회의 준비"), "utf8"), before);
    assert.equal(session.stderr(), "");
  });
});

describe("raw lines", () => {
  let sandbox;
  before(() => (sandbox = makeSandbox()));
  after(() => sandbox?.cleanup());

  test("an index written 1e1 or past the signed 64-bit range appends; such a priority changes nothing", async () => {
    const server = startRawServer(sandbox.env);
    let id = 0;
    const call = async (name, argsText) => {
      server.send(
        `{"jsonrpc":"2.0","id":${++id},"method":"tools/call","params":{"name":"${name}","arguments":${argsText}}}\n`,
      );
      const reply = JSON.parse(await server.nextLine());
      assert.equal(reply.id, id);
      return reply.result;
    };
    await call("create_map", '{"title":"raw","markdown":"- a\\n- b","open":false}');
    const file = path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, "raw.bmap");
    const read = () => JSON.parse(readFileSync(file, "utf8")).mindMap.root;
    for (const index of ["1e1", "18446744073709551616", "9223372036854775808", "1.0"]) {
      const result = await call("add_nodes", `{"map_id":"raw","texts":["${index}"],"index":${index}}`);
      assert.equal(result.isError, undefined);
      assert.equal(read().children.at(-1).data.text, index);
    }
    await call("add_nodes", '{"map_id":"raw","texts":["front"],"index":-9223372036854775808}');
    assert.equal(read().children[0].data.text, "front");
    const a = read().children[1].data.uid;
    await call(
      "update_node",
      `{"map_id":"raw","node_id":"${a}","priority":9223372036854775808,"progress":2e0}`,
    );
    assert.equal(read().children[1].data.icon, undefined);
    await call("update_node", `{"map_id":"raw","node_id":"${a}","priority":9223372036854775807}`);
    assert.deepEqual(read().children[1].data.icon, ["priority_9"]);
    const { code } = await server.finish();
    assert.equal(code, 0);
  });
});

describe("two servers editing one map", () => {
  let sandbox;
  before(() => (sandbox = makeSandbox()));
  after(() => sandbox?.cleanup());

  test("the file is always a whole, valid document", async () => {
    const servers = [startRawServer(sandbox.env), startRawServer(sandbox.env)];
    const file = path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, "shared.bmap");
    let id = 0;
    const call = async (server, name, args) => {
      const my = ++id;
      server.send(
        JSON.stringify({ jsonrpc: "2.0", id: my, method: "tools/call", params: { name, arguments: args } }) +
          "\n",
      );
      const reply = JSON.parse(await server.nextLine());
      assert.equal(reply.id, my);
      assert.equal(reply.result.isError, undefined, reply.result.content[0].text);
    };
    await call(servers[0], "create_map", { title: "shared", markdown: "- seed", open: false });

    let reads = 0;
    let running = true;
    const reader = (async () => {
      while (running) {
        const doc = JSON.parse(readFileSync(file, "utf8"));
        assert.equal(doc.format, "brellowmarsh");
        assert.equal(doc.mindMap.root.data.text, "shared");
        reads++;
        await new Promise((resolve) => setImmediate(resolve));
      }
    })();
    const edits = servers.map(async (server, n) => {
      for (let i = 0; i < 60; i++) {
        await call(server, "add_nodes", { map_id: "shared", texts: [`server ${n} edit ${i}`] });
        await call(server, "set_layout", { map_id: "shared", layout: i % 2 ? "timeline" : "fishbone" });
      }
    });
    try {
      await Promise.all(edits);
    } finally {
      running = false;
      await reader;
    }
    assert.ok(reads > 0);
    for (const server of servers) assert.equal((await server.finish()).code, 0);
    // Whatever the interleaving, the file is never one that is not theirs.
    const doc = JSON.parse(readFileSync(file, "utf8"));
    assert.ok(doc.mindMap.root.children.length >= 1);
    for (const child of doc.mindMap.root.children)
      assert.match(child.data.text, /^(seed|server [01] edit \d+)$/);
  });
});

describe("two SDK clients adding nodes to one map at once", () => {
  let sandbox;
  before(() => (sandbox = makeSandbox()));
  after(() => sandbox?.cleanup());

  test("every acknowledged node is in the file", async () => {
    const sessions = [await connect(sandbox.env), await connect(sandbox.env)];
    try {
      const created = await sessions[0].client.callTool({
        name: "create_map",
        arguments: { title: "together", open: false },
      });
      assert.equal(created.isError, undefined, created.content[0].text);
      const acknowledged = [];
      await Promise.all(
        sessions.map(async ({ client }, n) => {
          for (let i = 0; i < 300; i++) {
            const text = `server ${n} node ${i}`;
            const reply = await client.callTool({
              name: "add_nodes",
              arguments: { map_id: "together", texts: [text] },
            });
            assert.equal(reply.isError, undefined, reply.content[0].text);
            acknowledged.push(text);
          }
        }),
      );
      const file = path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, "together.bmap");
      const inFile = JSON.parse(readFileSync(file, "utf8")).mindMap.root.children.map((c) => c.data.text);
      assert.equal(acknowledged.length, 600);
      assert.deepEqual([...inFile].sort(), [...acknowledged].sort());
    } finally {
      for (const { client } of sessions) await client.close();
    }
  });
});

/** Processes now running: pid, parent, session and arguments, read from /proc. */
function processes() {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // pid (comm) state ppid pgrp session ...: the comm may hold spaces.
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").slice(0, -1);
      found.push({
        pid: Number(entry),
        state: fields[0],
        ppid: Number(fields[1]),
        sid: Number(fields[3]),
        args,
      });
    } catch {
      // ended while being read
    }
  }
  return found;
}

describe("opening a map in the editor", () => {
  let sandbox;
  before(() => (sandbox = makeSandbox()));
  after(() => sandbox?.cleanup());

  // Without a display the started editor gives up at once: the map is made but not opened, and the
  // replies say so. While the server waits for that end, the started editor must be seen with exactly
  // --open and the id, in its own session, and not as the server's child.
  test("without a display the editor does not open: create_map and open_map say so", async () => {
    const server = startRawServer(sandbox.env);
    let id = 0;
    const seen = [];
    const call = async (name, args) => {
      server.send(
        JSON.stringify({
          jsonrpc: "2.0",
          id: ++id,
          method: "tools/call",
          params: { name, arguments: args },
        }) + "\n",
      );
      let line;
      const reply = server.nextLine(60000).then((l) => (line = l));
      while (line === undefined) {
        seen.push(...processes().filter((p) => p.args[0] === serverPath && p.args[1] === "--open"));
        await Promise.race([reply, new Promise((resolve) => setTimeout(resolve, 5))]);
      }
      return JSON.parse(line).result.content[0].text;
    };
    try {
      const NOT_OPENED = /앱 실행 실패: 앱이 창을 열지 못하고 끝났습니다 \(종료 코드 [1-9]\d*\)$/;
      const created = await call("create_map", { title: "-x 회의 준비" });
      const made = created.match(
        /^맵을 만들었습니다\. map_id: -x 회의 준비\n노드 1개, 앱에서 열지 못했습니다: (.*)\n\n/,
      );
      assert.ok(made, created);
      assert.match(made[1], NOT_OPENED);
      assert.ok(readFileSync(path.join(sandbox.env.BRELLOWMARSH_DOCS_DIR, "-x 회의 준비.bmap")));

      for (let i = 0; i < 10; i++) {
        const reply = await call("open_map", { map_id: "-x 회의 준비" });
        assert.match(reply, /^오류: /);
        assert.match(reply, NOT_OPENED);
        // Nothing started is left as the server's child, running or a zombie.
        assert.deepEqual(
          processes().filter((p) => p.ppid === server.child.pid),
          [],
        );
      }
      assert.ok(seen.length > 0, "no started editor was seen");
      for (const p of seen) {
        assert.deepEqual(p.args, [serverPath, "--open", "-x 회의 준비"]);
        assert.equal(p.sid, p.pid);
        assert.notEqual(p.ppid, server.child.pid);
      }
    } finally {
      // A failed step must not leave the server waiting for input.
      assert.equal((await server.finish()).code, 0);
    }
    // The started editors end by themselves; wait for them before the sandbox goes.
    const deadline = Date.now() + 30_000;
    while (
      Date.now() < deadline &&
      processes().some((p) => p.args[0] === serverPath && p.args[1] === "--open")
    )
      await new Promise((resolve) => setTimeout(resolve, 50));
  });
});
