// What the window tests of edits held back in a version share: agents flooding the shared map
// through real `brellowmarsh mcp` servers, another program rewriting a map file under its lock, the
// shared map opened on a small file system and a user's edit held back there, the map's stored
// versions, and clicks through the X server.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { setPriority } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { centreOf, clickThroughX, editorBinary, until, writeMapFile } from "./webdriver.mjs";
import { addTopic, node, openShared, textsOf, ID as SHARED } from "./sharedMap.mjs";

export const holds = (text, mine) => textsOf(text).includes(mine);

/** The versions in the folder `dir` of the versions folder, by file name, as stored text. */
function versionsIn(docs, dir) {
  const path = join(docs, ".버전", dir);
  const kept = new Map();
  if (!existsSync(path)) return kept;
  for (const f of readdirSync(path).filter((n) => n.endsWith(".bmap"))) {
    try {
      kept.set(f, readFileSync(join(path, f), "utf8"));
    } catch {
      // Pruned since the folder was listed.
    }
  }
  return kept;
}

/** The versions of map `id`, by file name, as stored text. */
export const versionsOf = (docs, id) => versionsIn(docs, id);

/** The versions of the maps of id `id` in the trash (their folders go with them), as stored text. */
export function trashedVersionsOf(docs, id) {
  const dir = join(docs, ".버전");
  const folders = existsSync(dir)
    ? readdirSync(dir).filter((n) => n.startsWith(`.휴지통 ${id}-`) && /-\d+$/.test(n))
    : [];
  return new Map(
    folders.flatMap((f) => [...versionsIn(docs, f)].map(([name, text]) => [`${f}/${name}`, text])),
  );
}

export const button = (scope, label) =>
  `[...document.querySelectorAll(${JSON.stringify(scope)})].find((b) => b.textContent.trim() === ${JSON.stringify(label)})`;

/** Clicks, through the X server, the element `script` gives once there is one. */
export async function clickWhenShown(editor, script, what) {
  await editor.waitFor(`return !!${script};`, { timeout: 15000, message: what });
  clickThroughX(await centreOf(editor, script));
}

/**
 * Agents (`servers` servers of the real `brellowmarsh mcp`) adding topics to the map `target()` names as
 * fast as replies come, so that no save of the page's gets through; a write that fails (the map in
 * the trash) is tried again after a pause.
 */
export async function flood(editor, agent, target = () => SHARED, servers = 2) {
  const others = [];
  for (let n = 1; n < servers; n++) {
    const client = new Client({ name: `brellowmarsh-window-tests-${n + 1}`, version: "1.0.0" });
    await client.connect(new StdioClientTransport({ command: editorBinary, args: ["mcp"], env: editor.env }));
    others.push(client);
  }
  const run = { writing: true, writes: 0 };
  const loops = [agent, ...others].map(async (client, n) => {
    while (run.writing) {
      const reply = await client.callTool({
        name: "add_nodes",
        arguments: { map_id: target(), texts: [`에이전트${n} ${run.writes++}`] },
      });
      if (reply.isError) await new Promise((r) => setTimeout(r, 20));
    }
  });
  let closed = null;
  run.stop = () => {
    run.writing = false;
    closed ??= Promise.allSettled(loops).then(() => Promise.all(others.map((c) => c.close())));
    return closed;
  };
  await until(() => run.writes > 20, "the agents writing");
  return run;
}

/**
 * An agent connected to a real `brellowmarsh mcp` server, both run ahead of the machine's other
 * programs where the system lets them (as root): this process, which drives the agent, and the
 * server. On a loaded machine an agent at the usual priority starves, its pauses let the page's
 * save through, and a test of a save it holds back never reaches its state.
 */
export async function eagerAgent(editor, name) {
  const root = process.getuid?.() === 0;
  if (root) setPriority(-10);
  const client = new Client({ name, version: "1.0.0" });
  const server = root
    ? { command: "nice", args: ["-n", "-10", editorBinary, "mcp"] }
    : { command: editorBinary, args: ["mcp"] };
  await client.connect(new StdioClientTransport({ ...server, env: editor.env }));
  return client;
}

/**
 * Another program rewriting topic `uid` of the map file at `path` without pause, under the map's
 * lock (see locked_writer.py): unlike the agents, whose servers starve on a loaded machine, it keeps
 * every save of the page's refused however busy the machine. `stop` ends it and answers its writes.
 */
export async function lockedWriter(path, uid) {
  const child = spawn("python3", [join(import.meta.dirname, "locked_writer.py"), path, uid], {
    stdio: ["pipe", "ignore", "pipe"],
  });
  let said = "";
  child.stderr.on("data", (d) => (said += d));
  // "close", not "exit": what it printed last is read by then.
  const ended = new Promise((resolve) => child.on("close", resolve));
  let code = null;
  ended.then((c) => (code = c));
  await until(() => code !== null || readFileSync(path, "utf8").includes("바깥 "), "the writer writing");
  if (code !== null) throw new Error(`the writer ended: ${said}`);
  return {
    /** Ends the writer; answers its writes, or throws what it failed with. */
    async stop() {
      child.stdin.end();
      await ended;
      const writes = Number(said.trim());
      if (code !== 0 || !Number.isInteger(writes)) throw new Error(`the writer failed: ${said}`);
      return writes;
    },
  };
}

/** Fills the disk up to its last block. */
export function fillDisk(path) {
  try {
    execFileSync("dd", ["if=/dev/zero", `of=${path}`, "bs=4k"], { stdio: "ignore" });
  } catch {
    // Ends at "no space left", as meant.
  }
}

/**
 * Fills the disk up to its last block and its last file, as a full disk refuses a new folder: the
 * empty files go in the folder `dir`, made first.
 */
export function fillDiskWhole(path, dir) {
  mkdirSync(dir, { recursive: true });
  fillDisk(path);
  for (let n = 0; ; n++) {
    try {
      writeFileSync(join(dir, String(n)), "");
    } catch {
      return;
    }
  }
}

/**
 * The user's topic `text`, added under the shared map's root, is held back with the map's held version
 * holding it; then the disk (`filler`) fills, so that no later try writes it into the file however slow
 * the machine. Until then another program (`lockedWriter`, on 처음) keeps every try refused: the
 * agents alone, starved on a loaded machine, now and then let one through.
 */
export async function heldBackThenFull(editor, docs, filler, text) {
  const writer = await lockedWriter(join(docs, `${SHARED}.bmap`), "c0");
  try {
    await addTopic(editor, "root", text);
    await editor.waitFor(`return window.__bmDocs.editsHeldInVersion;`, {
      timeout: 180_000,
      message: `${text} held in a version`,
    });
    fillDisk(filler);
  } finally {
    await writer.stop();
  }
}

/**
 * The shared map opened with the documents folder on a file system of `size` (mounting needs root),
 * beside another map "다른", with at most `inodes` files and folders where given; `unmount` ends the
 * file system and the sandbox, once the editors are closed. `filler` is a path for a file that fills
 * the disk.
 */
export async function openSharedOnSmallDisk(size, inodes = null) {
  let sandbox = null;
  const { editor, agent } = await openShared(undefined, {
    prepare: (made) => {
      sandbox = made;
      const options = inodes ? `size=${size},nr_inodes=${inodes}` : `size=${size}`;
      execFileSync("mount", ["-t", "tmpfs", "-o", options, "tmpfs", made.dirs.docs]);
      mkdirSync(join(made.dirs.docs, ".휴지통"));
      writeMapFile(made.dirs.docs, "다른", {
        layout: "mindMap",
        root: node("다른", "o", [node("가지", "o1")]),
      });
    },
  });
  const docs = editor.dirs.docs;
  const unmount = () => {
    execFileSync("umount", [docs]);
    sandbox?.dispose();
  };
  return { editor, agent, sandbox, docs, filler: join(docs, "채움"), unmount };
}
