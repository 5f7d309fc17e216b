// The launch's floor: how long the smallest WebKitGTK 4.1 program on this machine takes from its
// launch to a painted page, beside the editor itself, in the same X display and the same run. Not a
// test (nothing here asserts); the figures go to docs/benchmarks.md.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/webview_floor.mjs [--runs 10] [--sizes 10,1000]
//     [--binary build/brellowmarsh] [--script build/page/assets/index-*.js] [--no-editor]
//
// It compiles bench/webview_floor.c (GTK 3 + WebKitGTK 4.1 set up as the shell sets up its window
// and web view, no editor code) into a temporary folder, then runs interleaved launches of:
//   floor         a page with one line of text, the window shown from the start (the headline);
//   floor-hidden  the same, the window kept hidden until the page's first content asks for it, as
//                 the editor's window stays hidden until its page has drawn;
//   floor-script  the same page with the editor's built main chunk as its module script: the chunk
//                 is fetched, parsed and its top level run, but with no `#root` element React is
//                 never started (no interface, no engine, no map);
//   editor-N      the real editor on a generated N-node map that opens at start, as
//                 bench/window_bench.mjs starts it (WebDriver, a returning user), until the page's
//                 "bm-map-painted" mark.
// Each launch gets fresh temporary HOME and XDG folders (and no session bus). For each variant it
// prints the median (min–max), in ms after the launch (the process's start, from /proc), of painted
// (the floor page's message after two frames, or the editor's mark) and of the page's navigation
// start (`performance.timeOrigin`), the page's own part (navigation → painted), and the CPU time of
// the app and web processes until painted (read once the floor program has printed, or once
// WebDriver has seen the editor's mark). A second table gives the steps in ms after the launch: the
// floor program's own (main() entered, GTK set up, web view made and window shown), the web
// process's start, the navigation start and the page's first content (DOMContentLoaded).
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { editorBinary, makeSandbox } from "../tests/window/webdriver.mjs";
import { median } from "./pageSites.mjs";
import { cpuMs, startOnGeneratedMap, startedAt } from "./windowEditor.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "10" },
    sizes: { type: "string", default: "10,1000" },
    binary: { type: "string", default: editorBinary },
    script: { type: "string" },
    "no-editor": { type: "boolean", default: false },
  },
});
const runs = Number(values.runs);

/** The editor's built main chunk: the module script its index.html loads. */
function mainChunk() {
  const page = join(repoRoot, "build/page");
  const html = readFileSync(join(page, "index.html"), "utf8");
  const src = /<script type="module"[^>]*src="\/?([^"]+)"/.exec(html)?.[1];
  if (!src) throw new Error("no module script in build/page/index.html: build the page first");
  return join(page, src);
}
const script = values.script ? resolve(values.script) : mainChunk();

const work = mkdtempSync(join(tmpdir(), "bm-webview-floor-"));
const program = join(work, "webview_floor");
const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1"], { encoding: "utf8" });
execFileSync(
  "cc",
  ["-O2", "-o", program, join(repoRoot, "bench/webview_floor.c"), ...flags.trim().split(/\s+/)],
  {
    stdio: "inherit",
  },
);

/** The processes `pid` started, by name (the web and network processes of a WebKit program). */
function children(pid) {
  let out = "";
  try {
    out = execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" });
  } catch {
    return {}; // none
  }
  const found = {};
  for (const child of out.split(/\s+/).filter(Boolean)) {
    try {
      const comm = readFileSync(`/proc/${child}/comm`, "utf8").trim();
      if (comm.startsWith("WebKitWebProces")) found.web = Number(child);
      if (comm.startsWith("WebKitNetworkP")) found.network = Number(child);
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

const groupAlive = (pgid) => {
  try {
    execFileSync("pgrep", ["-g", String(pgid)]);
    return true;
  } catch {
    return false;
  }
};

/** The first line `child` prints; fails if it ends or stays silent for `timeout` ms first. */
function firstLine(child, timeout) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const fail = (message) => () => {
      lines.close();
      reject(new Error(message));
    };
    const onExit = fail("the floor program ended before painting");
    const timer = setTimeout(fail(`the floor program did not paint in ${timeout} ms`), timeout);
    child.once("exit", onExit);
    lines.once("line", (line) => {
      clearTimeout(timer);
      child.off("exit", onExit);
      resolve(line);
    });
  });
}

/** One launch of the floor program with `args`, until its page reports painted. */
async function floorRun(args) {
  const sandbox = makeSandbox();
  const child = spawn(program, [...args, "--hold"], {
    env: sandbox.env,
    stdio: ["pipe", "pipe", "inherit"],
    detached: true,
  });
  try {
    const launched = startedAt(child.pid);
    const line = await firstLine(child, 60000);
    const web = children(child.pid).web;
    const cpu = cpuMs(child.pid) + (web ? cpuMs(web) : NaN);
    const report = JSON.parse(line);
    if (report.page.errors.length) console.error(`floor ${args.join(" ")}: page errors`, report.page.errors);
    return {
      painted: report.painted - launched,
      main: report.main - launched,
      toolkit: report.toolkit - launched,
      view: report.view - launched,
      web: web ? startedAt(web) - launched : NaN,
      navigation: report.page.timeOrigin - launched,
      content: report.page.content,
      page: report.page.painted,
      cpu,
    };
  } finally {
    // Its web and network processes end after it; the sandbox goes once the whole group is gone.
    child.stdin.end();
    const end = Date.now() + 5000;
    while (groupAlive(child.pid) && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
    if (groupAlive(child.pid)) process.kill(-child.pid, "SIGKILL");
    while (groupAlive(child.pid)) await new Promise((r) => setTimeout(r, 20));
    sandbox.dispose();
  }
}

/** One launch of the editor on a generated map of `size` nodes, until the map is painted. */
async function editorRun(size) {
  const { editor, procs } = await startOnGeneratedMap({ size, binary: values.binary });
  try {
    const launched = startedAt(procs.app);
    const marks = await editor.waitFor(
      `const m = performance.getEntriesByName("bm-map-painted")[0];
       return m ? { origin: performance.timeOrigin, painted: m.startTime } : null;`,
      { timeout: 60000, message: "the map painted" },
    );
    const cpu = cpuMs(procs.app) + cpuMs(procs.web);
    return {
      painted: marks.origin + marks.painted - launched,
      main: NaN,
      toolkit: NaN,
      view: NaN,
      web: startedAt(procs.web) - launched,
      navigation: marks.origin - launched,
      content: NaN,
      page: marks.painted,
      cpu,
    };
  } finally {
    await editor.close();
  }
}

const variants = [
  { name: "floor", run: () => floorRun([]) },
  { name: "floor-hidden", run: () => floorRun(["--hidden"]) },
  { name: "floor-script", run: () => floorRun(["--script", script]) },
  ...(values["no-editor"] ? [] : values.sizes.split(",").map(Number)).map((size) => ({
    name: `editor-${size}`,
    run: () => editorRun(size),
  })),
];

const loads = [loadavg()[0]];
const startedAtIso = new Date().toISOString();
const results = Object.fromEntries(variants.map((v) => [v.name, []]));
try {
  for (let run = 0; run < runs; run++) {
    // Each run starts with another variant, so that none always follows the same one.
    for (let k = 0; k < variants.length; k++) {
      const v = variants[(run + k) % variants.length];
      results[v.name].push(await v.run());
    }
    loads.push(loadavg()[0]);
    console.error(`run ${run + 1}/${runs} done, load ${loadavg()[0].toFixed(2)}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ms = (x) => Math.round(x).toLocaleString("en-US");
const spread = (all) => {
  const xs = all.filter((x) => !Number.isNaN(x));
  return xs.length ? `${ms(median(xs))} (${ms(Math.min(...xs))}–${ms(Math.max(...xs))})` : "—";
};
const webkit = execFileSync("pkg-config", ["--modversion", "webkit2gtk-4.1"], { encoding: "utf8" }).trim();
console.log(
  `WebKitGTK ${webkit}, ${cpus().length} cores, ${runs} interleaved runs, ` +
    `load average (1 min) ${Math.min(...loads).toFixed(2)}–${Math.max(...loads).toFixed(2)}, ` +
    `${startedAtIso} – ${new Date().toISOString()}; ms, median (min–max)`,
);
const table = (head, keys) => {
  console.log(`\n| launch | ${head.join(" | ")} |`);
  console.log(`|---|${head.map(() => "---|").join("")}`);
  for (const v of variants)
    console.log(`| ${v.name} | ${keys.map((k) => spread(results[v.name].map((r) => r[k]))).join(" | ")} |`);
};
table(
  ["launch → painted", "launch → navigation start", "navigation → painted", "CPU app + web"],
  ["painted", "navigation", "page", "cpu"],
);
table(
  [
    "main()",
    "GTK set up",
    "web view made",
    "web process started",
    "navigation start",
    "navigation → first content",
  ],
  ["main", "toolkit", "view", "web", "navigation", "content"],
);
for (const v of variants) console.log(JSON.stringify({ variant: v.name, runs: results[v.name] }));
