// The server's line loop seen from a raw peer: lines written as bytes, replies read as lines.
import assert from "node:assert/strict";
import { afterEach, beforeEach, test } from "node:test";

import { expectedToolList, makeSandbox, startRawServer } from "./harness.mjs";

const ping = (id) => JSON.stringify({ jsonrpc: "2.0", id, method: "ping" });
const pong = (id) => JSON.stringify({ jsonrpc: "2.0", id, result: {} });
const initialized = JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" });
const PARSE_ERROR =
  /^\{"jsonrpc":"2\.0","id":null,"error":\{"code":-32700,"message":"Parse error: [^"]+ at line (\d+) column (\d+)"\}\}$/;

let sandbox;
beforeEach(() => (sandbox = makeSandbox()));
afterEach(() => sandbox.cleanup());

// Each case sends its lines and then a closing ping, so "no output" shows as the ping's reply
// coming first; closing standard input then ends the server with exit code 0.
async function exchange(input) {
  const server = startRawServer(sandbox.env);
  server.send(input);
  server.send(ping("end") + "\n");
  const replies = [];
  for (let line = await server.nextLine(); line !== pong("end"); line = await server.nextLine())
    replies.push(line);
  const { code, signal, rest } = await server.finish();
  assert.deepEqual({ code, signal, rest }, { code: 0, signal: null, rest: [] });
  assert.equal(server.stderr(), "");
  return replies;
}

test("blank lines and lines of spaces and tabs get no reply", async () => {
  assert.deepEqual(await exchange("\n\n   \n\t \t\n\r\n"), []);
});

test("numbers, strings and notifications get no reply", async () => {
  assert.deepEqual(await exchange(`42\n"ping"\nnull\n${initialized}\n`), []);
});

test("white space around a request and CRLF line ends are accepted", async () => {
  assert.deepEqual(await exchange(`  ${ping(1)}\t\r\n${ping("두")}\r\n`), [pong(1), pong("두")]);
});

test("batches answer as one array in request order; empty answers write nothing", async () => {
  const input = [
    `[${initialized},${initialized}]`,
    `[${ping(1)},${initialized},${ping(2)}]`,
    `[7,${ping(3)}]`,
  ].join("\n");
  assert.deepEqual(await exchange(input + "\n"), [`[${pong(1)},${pong(2)}]`, `[${pong(3)}]`]);
});

// JSON-RPC 2.0: an empty batch is one Invalid Request, and an id must be a text, a number or null.
test("an empty batch and an id that is an object, an array or a boolean are Invalid Requests", async () => {
  const invalid = (fault) =>
    `{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: ${fault}"}}`;
  const notAnId = invalid("the id is not a string, number or null");
  const call = (id) =>
    JSON.stringify({
      jsonrpc: "2.0",
      id,
      method: "tools/call",
      params: { name: "list_maps", arguments: {} },
    });
  const replies = await exchange(
    ["[]", " [ ] ", ping({ a: 1 }), ping([1]), ping(true), call({ a: 1 }), `[${ping({ a: 1 })},${ping(1)}]`]
      .map((l) => l + "\n")
      .join(""),
  );
  assert.deepEqual(replies, [
    invalid("empty batch"),
    invalid("empty batch"),
    notAnId,
    notAnId,
    notAnId,
    notAnId,
    `[${notAnId},${pong(1)}]`,
  ]);
});

test("a line that is not one JSON value gets one parse-error reply and the loop goes on", async () => {
  const replies = await exchange(`{\n${ping(1)}${ping(2)}\n${ping(3)}\n`);
  assert.equal(replies.length, 3);
  assert.deepEqual(replies[0].match(PARSE_ERROR)?.slice(1), ["1", "2"]);
  assert.deepEqual(replies[1].match(PARSE_ERROR)?.slice(1), ["1", String(ping(1).length + 1)]);
  assert.equal(replies[2], pong(3));
});

test("tools/list is the expected list, byte for byte", async () => {
  const replies = await exchange(JSON.stringify({ jsonrpc: "2.0", id: 5, method: "tools/list" }) + "\n");
  assert.deepEqual(replies, [`{"jsonrpc":"2.0","id":5,"result":${JSON.stringify(expectedToolList)}}`]);
});

test("arguments after mcp are ignored", async () => {
  const server = startRawServer(sandbox.env, ["mcp", "--open", "x"]);
  server.send(ping(1) + "\n");
  assert.equal(await server.nextLine(), pong(1));
  assert.deepEqual(await server.finish(), { code: 0, signal: null, rest: [] });
});

// Only the exact lower-case word as the first argument selects the server; anything else starts the
// editor, which without a display gives up and never answers on standard output.
test("MCP, --mcp or mcp in a later place start the editor, not the server", async () => {
  for (const args of [["MCP"], ["--mcp"], ["-mcp"], ["x", "mcp"]]) {
    const server = startRawServer(sandbox.env, args);
    server.send(ping(1) + "\n");
    const { code, rest } = await server.finish();
    assert.deepEqual(rest, [], args.join(" "));
    assert.notEqual(code, 0, args.join(" "));
  }
});

test("the last line may lack its line feed; closing the input ends the server with 0", async () => {
  const server = startRawServer(sandbox.env);
  server.send(ping(1));
  assert.deepEqual(await server.finish(), { code: 0, signal: null, rest: [pong(1)] });
});

test("a line that is not UTF-8 ends the server with exit code 0", async () => {
  const server = startRawServer(sandbox.env);
  server.send(ping(1) + "\n");
  server.send(Buffer.from([0x7b, 0xff, 0x7d, 0x0a]));
  server.send(ping(2) + "\n");
  // Standard input stays open: the bad line alone ends the loop.
  const { code, signal } = await server.exited;
  assert.deepEqual({ code, signal, lines: server.unread() }, { code: 0, signal: null, lines: [pong(1)] });
});

test("a closed standard output does not kill the server", async () => {
  const server = startRawServer(sandbox.env);
  server.send(ping(1) + "\n");
  assert.equal(await server.nextLine(), pong(1));
  server.child.stdout.destroy();
  for (let i = 0; i < 50; i++) {
    server.send(ping(i) + "\n");
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  const { code, signal } = await server.finish();
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
});
