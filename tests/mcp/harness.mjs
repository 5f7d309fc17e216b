// Starts `build/brellowmarsh mcp` for the tests: a sandbox of temporary folders for every start,
// and a raw-line client for what an SDK client cannot send.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export const serverPath = path.join(root, "build/brellowmarsh");

if (!existsSync(serverPath)) {
  throw new Error(`${serverPath} is missing; build it first with: bash scripts/build.sh`);
}

/** The expected `tools/list` result, written by hand. */
export const expectedToolList = JSON.parse(
  readFileSync(path.join(root, "tests/fixtures/mcp/tools.json"), "utf8"),
);

/**
 * A fresh folder holding home, configuration, data and documents, and the environment that points
 * the server at it. The rest of the environment is passed through, without a display: the server
 * mode must not need one.
 */
export function makeSandbox() {
  const dir = mkdtempSync(path.join(tmpdir(), "bm-mcp-test-"));
  const sub = (name) => {
    const p = path.join(dir, name);
    mkdirSync(p, { recursive: true, mode: 0o700 });
    return p;
  };
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  Object.assign(env, {
    HOME: sub("home"),
    XDG_CONFIG_HOME: sub("config"),
    XDG_DATA_HOME: sub("data"),
    XDG_CACHE_HOME: sub("cache"),
    XDG_STATE_HOME: sub("state"),
    XDG_RUNTIME_DIR: sub("runtime"),
    BRELLOWMARSH_DOCS_DIR: sub("documents"),
    BRELLOWMARSH_CONFIG_DIR: sub("brellowmarsh-config"),
  });
  return { dir, env, cleanup: () => rmSync(dir, { recursive: true, force: true }) };
}

/**
 * The server as a raw line peer: `send` writes bytes as they are, `nextLine` waits for the next
 * reply line, `exited` settles with the exit code and signal.
 */
export function startRawServer(env, args = ["mcp"]) {
  const child = spawn(serverPath, args, { env, stdio: ["pipe", "pipe", "pipe"] });
  const lines = [];
  const waiters = [];
  let pending = Buffer.alloc(0);
  let stderr = "";
  child.stdout.on("data", (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    let end;
    while ((end = pending.indexOf(0x0a)) >= 0) {
      const line = pending.subarray(0, end).toString("utf8");
      pending = pending.subarray(end + 1);
      const waiter = waiters.shift();
      if (waiter) waiter.resolve(line);
      else lines.push(line);
    }
  });
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => {
    // "close" comes after the exit and after the last output was read.
    child.on("close", (code, signal) => {
      for (const waiter of waiters.splice(0)) waiter.reject(new Error("server exited before replying"));
      resolve({ code, signal });
    });
  });
  // Writes into a pipe whose reader is gone fail with EPIPE; the tests look at the exit instead.
  child.stdin.on("error", () => {});
  return {
    child,
    exited,
    /** Everything the server wrote to standard error so far. */
    stderr: () => stderr,
    /** Reply lines received and not yet taken. */
    unread: () => lines.splice(0),
    send(data) {
      child.stdin.write(data);
    },
    // Generous: a loaded machine may answer late; only a server that never answers fails here.
    nextLine(timeoutMs = 30_000) {
      if (lines.length > 0) return Promise.resolve(lines.shift());
      return new Promise((resolve, reject) => {
        const waiter = {
          resolve: (line) => (clearTimeout(timer), resolve(line)),
          reject: (error) => (clearTimeout(timer), reject(error)),
        };
        // A waiter that gave up leaves the queue, so that a later line goes to whoever waits then.
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(waiter), 1);
          reject(new Error("no reply line in time"));
        }, timeoutMs);
        waiters.push(waiter);
      });
    },
    /** Closes standard input and waits for the exit; returns the code, the signal and leftover lines. */
    async finish() {
      child.stdin.end();
      const status = await exited;
      return { ...status, rest: lines.splice(0) };
    },
  };
}
