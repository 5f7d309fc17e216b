// Times MCP servers over stdio from process start to exit: start → initialize → tools/list →
// close standard input → exit, many runs in a row, for this server and, in the same run, the Node
// reference server @modelcontextprotocol/server-memory. Not a test; the figures go to
// docs/benchmarks.md.
//
//   node bench/mcp_startup.mjs [--runs 300] [--warmup 10]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { cpus, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "300" },
    warmup: { type: "string", default: "10" },
  },
});

/** One session: resolves with the wall time in milliseconds from spawn to the process's end. */
function session(command, args, env) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(command, args, { env, stdio: ["pipe", "pipe", "ignore"] });
    let buffered = "";
    let replies = 0;
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf("\n")) >= 0) {
        const reply = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        replies++;
        if (reply.id === 1) {
          child.stdin.write(
            JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" }) +
              "\n" +
              JSON.stringify({ jsonrpc: "2.0", id: 2, method: "tools/list" }) +
              "\n",
          );
        } else if (reply.id === 2) {
          if (!Array.isArray(reply.result?.tools)) reject(new Error("tools/list failed"));
          child.stdin.end();
        }
      }
    });
    child.on("error", reject);
    child.on("close", (code) => {
      if (code !== 0 || replies !== 2)
        reject(new Error(`server ended with ${code} after ${replies} replies`));
      else resolve(Number(process.hrtime.bigint() - start) / 1e6);
    });
    child.stdin.write(
      JSON.stringify({
        jsonrpc: "2.0",
        id: 1,
        method: "initialize",
        params: {
          protocolVersion: "2025-06-18",
          capabilities: {},
          clientInfo: { name: "bench", version: "1.0.0" },
        },
      }) + "\n",
    );
  });
}

/** Start and end of a process that does nothing: the floor under every figure (spawn and wait). */
function emptySession() {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn("true", [], { stdio: "ignore" });
    child.on("error", reject);
    child.on("close", () => resolve(Number(process.hrtime.bigint() - start) / 1e6));
  });
}

/** Runs `runs` sessions one after another (after `warmup` unrecorded ones) and summarises them. */
export async function measure(runOnce, { runs, warmup }) {
  for (let i = 0; i < warmup; i++) await runOnce();
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await runOnce());
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  return {
    runs,
    min: times[0],
    median: at(0.5),
    mean: times.reduce((a, b) => a + b, 0) / times.length,
    p95: at(0.95),
    max: times[times.length - 1],
  };
}

const sandbox = mkdtempSync(path.join(tmpdir(), "bm-mcp-bench-"));
try {
  const env = {
    ...process.env,
    HOME: sandbox,
    XDG_CONFIG_HOME: path.join(sandbox, "config"),
    XDG_DATA_HOME: path.join(sandbox, "data"),
    XDG_CACHE_HOME: path.join(sandbox, "cache"),
    BRELLOWMARSH_DOCS_DIR: path.join(sandbox, "documents"),
    BRELLOWMARSH_CONFIG_DIR: path.join(sandbox, "brellowmarsh-config"),
  };
  const counts = { runs: Number(values.runs), warmup: Number(values.warmup) };
  const rows = [
    [
      "build/brellowmarsh mcp",
      await measure(() => session(path.join(root, "build/brellowmarsh"), ["mcp"], env), counts),
    ],
    [
      "@modelcontextprotocol/server-memory (Node)",
      await measure(
        () =>
          session(
            process.execPath,
            [path.join(root, "node_modules/@modelcontextprotocol/server-memory/dist/index.js")],
            { ...env, MEMORY_FILE_PATH: path.join(sandbox, "memory.jsonl") },
          ),
        counts,
      ),
    ],
    ["`true` (spawn floor)", await measure(emptySession, counts)],
  ];
  const ms = (x) => x.toFixed(2);
  console.log(
    `machine: ${cpus().length} CPUs, ${cpus()[0]?.model ?? "unknown CPU"}; node ${process.version}`,
  );
  console.log(`date: ${new Date().toISOString()}`);
  console.log("| server | runs | min ms | median ms | mean ms | p95 ms | max ms |");
  console.log("|---|---|---|---|---|---|---|");
  for (const [name, r] of rows) {
    console.log(
      `| ${name} | ${r.runs} | ${ms(r.min)} | ${ms(r.median)} | ${ms(r.mean)} | ${ms(r.p95)} | ${ms(r.max)} |`,
    );
  }
  const ratio = rows[1][1].median / rows[0][1].median;
  console.log(`\nmedian of the Node reference / median of build/brellowmarsh mcp: ${ratio.toFixed(1)}×`);
} finally {
  rmSync(sandbox, { recursive: true, force: true });
}
