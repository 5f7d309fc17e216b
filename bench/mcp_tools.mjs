// Times tool calls of `build/brellowmarsh mcp` on a generated map (10,000 nodes, or 100,000 with
// `--nodes 100000`): from writing the request line to reading the reply line, one server kept
// running, many calls in a row. Node's `JSON.parse` of the same file text, timed in the same run,
// is the yardstick. With `--against BINARY` a second server (another build) works on its own copy
// of the same map, call for call in alternation, and its replies and file are compared with ours.
// With `--written-within MS` every read finds a map its server wrote 0.2 s to MS ago, as while an
// agent works on a map: before a read, a map last written longer ago is written again (`set_layout`,
// not timed) and the read follows 0.2 s later. Not a test; the figures go to docs/benchmarks.md.
//
//   node bench/mcp_tools.mjs [--nodes 100000] [--runs 20] [--warmup 3] [--against /other/brellowmarsh]
//                            [--written-within 1000]
import { randomBytes } from "node:crypto";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const { values } = parseArgs({
  options: {
    nodes: { type: "string", default: "10000" },
    runs: { type: "string", default: "20" },
    warmup: { type: "string", default: "3" },
    binary: { type: "string", default: path.join(root, "build/brellowmarsh") },
    against: { type: "string" },
    "written-within": { type: "string" },
  },
});

const uid = () => randomBytes(6).toString("hex");
const node = (text, children = []) => ({ data: { text, uid: uid() }, children });

/**
 * About `total` nodes: a root, 99 branches, then (for more than 10,000) ten groups under each
 * branch, and leaves of up to 100 under each branch or group, a note on every tenth leaf.
 */
function bigMap(total) {
  let count = 1;
  const leaves = (label) => {
    const out = [];
    for (let l = 0; l < 100 && count < total; l++, count++) {
      const leaf = node(`${label} 항목 ${l} 내용`);
      if (l % 10 === 0) leaf.data.note = `메모 ${label}-${l}\n둘째 줄`;
      out.push(leaf);
    }
    return out;
  };
  const branches = [];
  for (let b = 0; b < 99; b++, count++) branches.push(node(`가지 ${b}`));
  for (const [b, branch] of branches.entries()) {
    if (total <= 10000) {
      branch.children = leaves(`가지 ${b}`);
      continue;
    }
    for (let g = 0; g < 10; g++, count++) branch.children.push(node(`가지 ${b} 묶음 ${g}`));
  }
  if (total > 10000) {
    for (const [b, branch] of branches.entries())
      for (const [g, group] of branch.children.entries()) group.children = leaves(`가지 ${b} 묶음 ${g}`);
  }
  return {
    format: "brellowmarsh",
    version: 1,
    title: "큰 맵",
    createdAt: 1765000000000,
    mindMap: {
      layout: "mindMap",
      root: { data: { text: "큰 맵", uid: "000000000001" }, children: branches },
      theme: { template: "default", config: {} },
      view: null,
    },
  };
}

/**
 * A running server: `call` resolves with the reply text and two times in milliseconds: `ms` until
 * the reply line's last byte has arrived, `decodedMs` until it is also joined and decoded from
 * UTF-8 into a string (Node's own cost, tens of milliseconds for a reply of megabytes here).
 */
function startServer(binary, env) {
  const child = spawn(binary, ["mcp"], { env, stdio: ["pipe", "pipe", "ignore"] });
  // Replies of megabytes come in many chunks: only the newest chunk is searched for the line end.
  let chunks = [];
  let waiting = null;
  child.stdout.on("data", (chunk) => {
    const end = chunk.indexOf(0x0a);
    if (end < 0) {
      chunks.push(chunk);
      return;
    }
    const arrived = process.hrtime.bigint();
    chunks.push(chunk.subarray(0, end));
    const line = Buffer.concat(chunks).toString("utf8");
    chunks = [chunk.subarray(end + 1)];
    const w = waiting;
    waiting = null;
    w?.(line, arrived);
  });
  let id = 0;
  return {
    call(method, params) {
      return new Promise((resolve, reject) => {
        let start;
        waiting = (line, arrived) => {
          const decodedMs = Number(process.hrtime.bigint() - start) / 1e6;
          const ms = Number(arrived - start) / 1e6;
          const reply = JSON.parse(line);
          if (reply.result?.isError) reject(new Error(reply.result.content[0].text));
          else resolve({ text: reply.result?.content?.[0]?.text, ms, decodedMs });
        };
        const request = JSON.stringify({ jsonrpc: "2.0", id: ++id, method, params }) + "\n";
        start = process.hrtime.bigint();
        child.stdin.write(request);
      });
    },
    close() {
      child.stdin.end();
      return new Promise((resolve) => child.on("close", resolve));
    },
  };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** One sandbox per server, each with the same map file. */
function sandboxWith(text) {
  const dir = mkdtempSync(path.join(tmpdir(), "bm-mcp-tools-bench-"));
  const docs = path.join(dir, "documents");
  mkdirSync(docs, { recursive: true });
  writeFileSync(path.join(docs, "큰 맵.bmap"), text);
  const env = {
    ...process.env,
    HOME: dir,
    XDG_CONFIG_HOME: path.join(dir, "config"),
    BRELLOWMARSH_DOCS_DIR: docs,
    BRELLOWMARSH_CONFIG_DIR: path.join(dir, "brellowmarsh-config"),
  };
  return { dir, file: path.join(docs, "큰 맵.bmap"), env };
}

// What differs between two servers doing the same calls: save times and the ids of new nodes.
const masked = (text) =>
  text
    .replace(/"updatedAt": \d+/g, '"updatedAt": 0')
    .replace(/("text": "(?:새 항목|또 하나)",\n\s*"uid": )"[0-9a-f]{12}"/g, '$1"*"')
    .replace(/\[id:[0-9a-f]{12}\]/g, "[id:*]");

const total = Number(values.nodes);
const runs = Number(values.runs);
const warmup = Number(values.warmup);
const writtenWithin = values["written-within"] === undefined ? null : Number(values["written-within"]);
const servers = [{ name: "this build", binary: values.binary }];
if (values.against) servers.push({ name: `against (${values.against})`, binary: values.against });

const text = JSON.stringify(bigMap(total), null, 2);
const leafUid = JSON.parse(text).mindMap.root.children[5].children[3].data.uid;
const map = "큰 맵";
const readTools = new Set(["read_map", "search_nodes"]);
const calls = [
  ["read_map (outline)", "read_map", { map_id: map }],
  ["read_map (markdown)", "read_map", { map_id: map, format: "markdown" }],
  ["read_map (json)", "read_map", { map_id: map, format: "json" }],
  ["search_nodes (one map, 1 in 10 nodes)", "search_nodes", { query: "항목 7", map_id: map }],
  ["add_nodes (2 texts under the root)", "add_nodes", { map_id: map, texts: ["새 항목", "또 하나"] }],
  ["update_node (text of one node)", "update_node", { map_id: map, node_id: leafUid, text: "바꾼 글" }],
];

for (const s of servers) {
  s.box = sandboxWith(text);
  s.server = startServer(s.binary, s.box.env);
  await s.server.call("initialize", {
    protocolVersion: "2025-06-18",
    capabilities: {},
    clientInfo: { name: "bench", version: "1" },
  });
  // The program writes the file once, so that every figure is for the file as it stores it.
  await s.server.call("tools/call", { name: "set_layout", arguments: { map_id: map, layout: "mindMap" } });
  s.writtenAt = performance.now();
  s.rewrites = 0;
  s.times = new Map(calls.map(([label]) => [label, []]));
  s.decodedTimes = new Map(calls.map(([label]) => [label, []]));
  s.replies = new Map();
}

const load = loadavg();
const fileText = readFileSync(servers[0].box.file, "utf8");
const parseTimes = [];
const parseOnce = () => {
  const start = process.hrtime.bigint();
  JSON.parse(fileText);
  parseTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
};

// The first call after start, which parses the file.
const first = [];
for (const s of servers)
  first.push(await s.server.call("tools/call", { name: "read_map", arguments: { map_id: map } }));

for (const [label, tool, args] of calls) {
  for (let r = 0; r < warmup + runs; r++) {
    for (const s of servers) {
      if (writtenWithin !== null && readTools.has(tool) && performance.now() - s.writtenAt > writtenWithin) {
        await s.server.call("tools/call", {
          name: "set_layout",
          arguments: { map_id: map, layout: "mindMap" },
        });
        s.writtenAt = performance.now();
        s.rewrites++;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      const {
        text: reply,
        ms,
        decodedMs,
      } = await s.server.call("tools/call", { name: tool, arguments: args });
      if (!readTools.has(tool)) s.writtenAt = performance.now();
      if (r >= warmup) {
        s.times.get(label).push(ms);
        s.decodedTimes.get(label).push(decodedMs);
      }
      if (r === warmup + runs - 1) s.replies.set(label, reply);
    }
    parseOnce();
  }
}
for (const s of servers) await s.server.close();

const files = servers.map((s) => readFileSync(s.box.file, "utf8"));
const parseMedian = median(parseTimes);
const f = (x) => x.toFixed(1);
console.log(`machine: ${cpus().length} CPUs, ${cpus()[0]?.model ?? "unknown CPU"}; node ${process.version}`);
console.log(
  `date: ${new Date().toISOString()}; load average ${load.map((x) => x.toFixed(1)).join(", ")}; ` +
    `map of ${total} nodes, ${(statSync(servers[0].box.file).size / 1e6).toFixed(2)} MB as the program writes it`,
);
console.log(`JSON.parse of the file text: median ${f(parseMedian)} ms over ${parseTimes.length} runs`);
if (writtenWithin !== null)
  console.log(
    `every read 200 to ${writtenWithin} ms after its server's last write (rewrites: ${servers.map((s) => s.rewrites).join(", ")})`,
  );
console.log("ms: until the reply line has arrived; +decode: until Node has also made it a string");
const header = servers.map((s) => `${s.name} median ms | ×JSON.parse | +decode ms | ×`).join(" | ");
console.log(`\n| tool call (runs ${runs}) | ${header} |`);
console.log(`|---|${servers.map(() => "---|---|---|---").join("|")}|`);
console.log(
  `| first read_map (outline) after start | ${first.map(({ ms, decodedMs }) => `${f(ms)} | ${(ms / parseMedian).toFixed(2)} | ${f(decodedMs)} | ${(decodedMs / parseMedian).toFixed(2)}`).join(" | ")} |`,
);
for (const [label] of calls) {
  const cells = servers.map((s) => {
    const m = median(s.times.get(label));
    const d = median(s.decodedTimes.get(label));
    return `${f(m)} | ${(m / parseMedian).toFixed(2)} | ${f(d)} | ${(d / parseMedian).toFixed(2)}`;
  });
  console.log(`| ${label} | ${cells.join(" | ")} |`);
}
if (servers.length === 2) {
  console.log("");
  for (const [label] of calls) {
    const [a, b] = servers.map((s) => masked(s.replies.get(label)));
    console.log(`last reply of ${label}: ${a === b ? "identical" : "DIFFERENT"} (${a.length} characters)`);
  }
  const [a, b] = files.map(masked);
  console.log(`files after the run: ${a === b ? "identical" : "DIFFERENT"} (save times and new ids masked)`);
}
for (const s of servers) rmSync(s.box.dir, { recursive: true, force: true });
