// Times tool calls of `build/brellowmarsh mcp` on a generated map of 10,000 nodes: from writing the
// request line to reading the reply line, one server kept running, many calls in a row. Every call
// loads the file, works on it and (for changes) writes it back whole. Not a test; the figures go to
// docs/benchmarks.md.
//
//   node bench/mcp_tools.mjs [--runs 50] [--warmup 5]
import { randomBytes } from "node:crypto";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { cpus, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "50" },
    warmup: { type: "string", default: "5" },
  },
});

const uid = () => randomBytes(6).toString("hex");
const node = (text, children = []) => ({ data: { text, uid: uid() }, children });

/** A root, 99 branches and 100 leaves under each: 10,000 nodes, with a note on every tenth leaf. */
function bigMap() {
  const branches = [];
  for (let b = 0; b < 99; b++) {
    const leaves = [];
    for (let l = 0; l < 100; l++) {
      const leaf = node(`가지 ${b} 항목 ${l} 내용`);
      if (l % 10 === 0) leaf.data.note = `메모 ${b}-${l}\n둘째 줄`;
      leaves.push(leaf);
    }
    branches.push(node(`가지 ${b}`, leaves));
  }
  return {
    format: "brellowmarsh",
    version: 1,
    title: "큰 맵",
    mindMap: {
      layout: "mindMap",
      root: node("큰 맵", branches),
      theme: { template: "default", config: {} },
      view: null,
    },
  };
}

/** A running server: `call` resolves with the reply and the time in milliseconds. */
function startServer(env) {
  const child = spawn(path.join(root, "build/brellowmarsh"), ["mcp"], {
    env,
    stdio: ["pipe", "pipe", "ignore"],
  });
  // Replies of megabytes come in many chunks: only the newest chunk is searched for the line end.
  let chunks = [];
  let waiting = null;
  child.stdout.on("data", (chunk) => {
    const end = chunk.indexOf(0x0a);
    if (end < 0) {
      chunks.push(chunk);
      return;
    }
    chunks.push(chunk.subarray(0, end));
    const line = Buffer.concat(chunks).toString("utf8");
    chunks = [chunk.subarray(end + 1)];
    const w = waiting;
    waiting = null;
    w?.(line);
  });
  let id = 0;
  return {
    call(method, params) {
      return new Promise((resolve, reject) => {
        const start = process.hrtime.bigint();
        waiting = (line) => {
          const ms = Number(process.hrtime.bigint() - start) / 1e6;
          const reply = JSON.parse(line);
          if (reply.result?.isError) reject(new Error(reply.result.content[0].text));
          else resolve({ reply, ms });
        };
        child.stdin.write(JSON.stringify({ jsonrpc: "2.0", id: ++id, method, params }) + "\n");
      });
    },
    close() {
      child.stdin.end();
      return new Promise((resolve) => child.on("close", resolve));
    },
  };
}

async function measure(server, name, args, { runs, warmup }) {
  const once = async () => (await server.call("tools/call", { name, arguments: args })).ms;
  for (let i = 0; i < warmup; i++) await once();
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await once());
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  return { runs, min: times[0], median: at(0.5), p95: at(0.95), max: times[times.length - 1] };
}

const sandbox = mkdtempSync(path.join(tmpdir(), "bm-mcp-tools-bench-"));
try {
  const docs = path.join(sandbox, "documents");
  mkdirSync(docs, { recursive: true });
  const file = path.join(docs, "큰 맵.bmap");
  writeFileSync(file, JSON.stringify(bigMap(), null, 2));
  const env = {
    ...process.env,
    HOME: sandbox,
    XDG_CONFIG_HOME: path.join(sandbox, "config"),
    BRELLOWMARSH_DOCS_DIR: docs,
    BRELLOWMARSH_CONFIG_DIR: path.join(sandbox, "brellowmarsh-config"),
  };
  const counts = { runs: Number(values.runs), warmup: Number(values.warmup) };
  const server = startServer(env);
  await server.call("initialize", {
    protocolVersion: "2025-06-18",
    capabilities: {},
    clientInfo: { name: "bench", version: "1" },
  });
  const rows = [
    ["read_map (outline)", await measure(server, "read_map", { map_id: "큰 맵" }, counts)],
    ["read_map (json)", await measure(server, "read_map", { map_id: "큰 맵", format: "json" }, counts)],
    [
      "add_nodes (2 texts under the root)",
      await measure(server, "add_nodes", { map_id: "큰 맵", texts: ["새 항목", "또 하나"] }, counts),
    ],
    [
      "search_nodes (one map, 9,900 hits)",
      await measure(server, "search_nodes", { query: "항목", map_id: "큰 맵" }, counts),
    ],
  ];
  await server.close();
  const ms = (x) => x.toFixed(2);
  console.log(
    `machine: ${cpus().length} CPUs, ${cpus()[0]?.model ?? "unknown CPU"}; node ${process.version}`,
  );
  console.log(`date: ${new Date().toISOString()}; map file ${(statSync(file).size / 1e6).toFixed(2)} MB`);
  console.log("| tool call on 10,000 nodes | runs | min ms | median ms | p95 ms | max ms |");
  console.log("|---|---|---|---|---|---|");
  for (const [name, r] of rows)
    console.log(`| ${name} | ${r.runs} | ${ms(r.min)} | ${ms(r.median)} | ${ms(r.p95)} | ${ms(r.max)} |`);
} finally {
  rmSync(sandbox, { recursive: true, force: true });
}
