// The real editor on a generated map, for the window benchmarks: the map, the editor started on it
// as a returning user whose last map it is, and its processes read from /proc.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, until, writeMapFile } from "../tests/window/webdriver.mjs";
import { generateMap } from "./scale-page/generatedMap.mjs";

const toRecord = (p) => ({ data: { text: p.text, uid: p.id }, children: p.children.map(toRecord) });

/** The benchmark page's generated map (see `generateMap`), as the editor stores it. */
export const generate = (count, kind = "balanced") => toRecord(generateMap(kind, count));

const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
const statFields = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
};

/** The wall-clock time (ms) a process started, from its start in clock ticks after boot. */
export function startedAt(pid) {
  const startTicks = Number(statFields(pid)[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - startTicks / CLOCK_TICKS) * 1000;
}

/** CPU time (ms) a process has used so far. */
export const cpuMs = (pid) => {
  try {
    const f = statFields(pid);
    return ((Number(f[11]) + Number(f[12])) * 1000) / CLOCK_TICKS;
  } catch {
    return NaN;
  }
};

const ROLES = { WebKitWebProces: "web", WebKitNetworkP: "network" };

/** The editor's processes in the driver's process group, by role: the app is the driver's child. */
export function editorProcesses(driverPid) {
  let pids = [];
  try {
    pids = execFileSync("pgrep", ["-g", String(driverPid)], { encoding: "utf8" })
      .split(/\s+/)
      .filter(Boolean);
  } catch {
    // none yet
  }
  const found = {};
  for (const pid of pids) {
    let comm = "";
    let parent = 0;
    try {
      comm = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      parent = Number(statFields(pid)[1]);
    } catch {
      continue;
    }
    const role =
      parent === driverPid ? "app" : Object.entries(ROLES).find(([prefix]) => comm.startsWith(prefix))?.[1];
    if (role) found[role] = Number(pid);
  }
  return found;
}

/**
 * Starts the editor (`binary`, with `env` added) on a generated map of `size` nodes that opens at
 * start. Answers { editor, procs } once the app and web processes are up; the caller closes it.
 */
export async function startOnGeneratedMap({ size, kind, binary, env = {} }) {
  const sandbox = makeSandbox();
  Object.assign(sandbox.env, env);
  const id = `bench-${size}`;
  writeMapFile(sandbox.dirs.docs, id, {
    layout: "logicalStructure",
    root: generate(size, kind),
    theme: { template: "default", config: {} },
    view: null,
  });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ prefs: { onboarded: true }, lastMap: id }),
  );
  const editor = await startEditor({ sandbox, binary });
  try {
    // A loaded machine can stretch one step well past the driver's default 30 s.
    await editor.setTimeouts({ script: 300000 });
    const procs = await until(() => {
      const p = editorProcesses(editor.driverPid);
      return p.app && p.web ? p : null;
    }, "the editor's processes");
    return { editor, procs };
  } catch (e) {
    await editor.close();
    throw e;
  }
}

/**
 * Rounds of a text edit on the middle node of a generated map of `size` nodes, its undo and a child
 * inserted under it. After each step the page runs `then` (script): by default, until the engine
 * has settled.
 */
export async function runRounds(editor, size, rounds, then = "await mm.whenSettled();") {
  const step = `
    const mm = window.__mm;
    const [op, uid, text] = arguments;
    await mm.whenSettled();
    const node = () => mm.renderer.findNodeByUid(uid);
    if (op === "edit") mm.execCommand("SET_NODE_TEXT", node(), text);
    else if (op === "undo") mm.execCommand("BACK");
    else mm.execCommand("INSERT_CHILD_NODE", false, [node()], { text: "새 주제" });
    ${then}
    return true;`;
  for (let k = 0; k < rounds; k++)
    for (const op of ["edit", "undo", "insert"])
      await editor.exec(step, op, `n${Math.floor(size / 2)}`, `기획 디자인 ${k} `.repeat((k % 3) + 1));
}
