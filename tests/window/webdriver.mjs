// A small W3C WebDriver client for the real editor window: every editor it starts runs through its
// own WebKitWebDriver with temporary HOME, XDG and documents folders, so instances never meet.
import { execFileSync, spawn } from "node:child_process";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "../..");
export const editorBinary = join(repoRoot, "build/brellowmarsh");
export const resultsDir = join(repoRoot, "test-results");

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// WebDriver's codes for keys that are not characters.
export const keys = { tab: "\uE004", enter: "\uE007", escape: "\uE00C", shift: "\uE008", control: "\uE009" };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Temporary folders for one editor instance, and the environment that points at them. The settings
// say the onboarding was seen, so its dialog does not cover the window; `firstRun` leaves them out.
export function makeSandbox({ firstRun = false } = {}) {
  const root = mkdtempSync(join(tmpdir(), "bm-window-"));
  const dirs = {
    root,
    home: join(root, "home"),
    config: join(root, "config"),
    data: join(root, "data"),
    cache: join(root, "cache"),
    runtime: join(root, "runtime"),
    docs: join(root, "docs"),
    appConfig: join(root, "appconfig"),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  if (!firstRun) writeFileSync(join(dirs.appConfig, "settings.json"), '{"prefs":{"onboarded":true}}');
  const env = {
    ...process.env,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    BRELLOWMARSH_DOCS_DIR: dirs.docs,
    BRELLOWMARSH_CONFIG_DIR: dirs.appConfig,
    BRELLOWMARSH_E2E: "1",
    // No session bus of the user's may be reached from a test.
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
  // A helper process of the editor's (the web view's) may still write a file as the folders go.
  const dispose = () => rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  return { dirs, env, dispose };
}

async function request(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok) {
    const v = json.value ?? {};
    throw new Error(`WebDriver ${method} ${path}: ${v.error ?? res.status}: ${v.message ?? ""}`);
  }
  return json.value;
}

/** The live (not yet ended) processes of the process group `pgid`. */
function groupMembers(pgid) {
  const members = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The fields after the command's closing parenthesis: state, parent, group, …
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, , group] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(group) === pgid && state !== "Z" && state !== "X") members.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return members;
}

/**
 * Ends a process group (the driver, the editor, its web processes) and waits until every process in
 * it has ended: on SIGTERM the editor saves before it exits, and its web processes end after it, all
 * still writing to the sandbox's folders meanwhile. Past the deadline the group is killed.
 */
export async function endGroup(pgid, timeout = 15_000) {
  const signal = (sig) => {
    try {
      process.kill(-pgid, sig);
    } catch {
      // already gone
    }
  };
  signal("SIGTERM");
  const end = Date.now() + timeout;
  while (groupMembers(pgid).length > 0) {
    if (Date.now() > end) {
      signal("SIGKILL");
      break;
    }
    await sleep(50);
  }
}

const liveDrivers = new Set();
process.once("exit", () => {
  for (const pid of liveDrivers) {
    try {
      process.kill(-pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
});

// Starts the editor under automation. `args` are the editor's own arguments; `binary` another copy
// of the executable (an installed one, or another build that a benchmark compares).
export async function startEditor({ args = [], sandbox = makeSandbox(), binary = editorBinary } = {}) {
  const port = await freePort();
  const driver = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: sandbox.env,
    stdio: ["ignore", "ignore", "pipe"],
    // A process group of its own: the editor it launches is ended with it.
    detached: true,
  });
  let driverLog = "";
  driver.stderr.on("data", (d) => (driverLog += d));
  // A test that fails before it closes its editor must neither hang its file (the driver's pipe
  // keeps the event loop alive) nor leave the driver and editor running after the file ends.
  liveDrivers.add(driver.pid);
  driver.once("exit", () => liveDrivers.delete(driver.pid));
  driver.unref();
  driver.stderr.unref?.();
  const base = `http://127.0.0.1:${port}`;
  let session;
  for (let i = 0; ; i++) {
    try {
      session = await request(base, "POST", "/session", {
        capabilities: {
          alwaysMatch: { "webkitgtk:browserOptions": { binary, args } },
        },
      });
      break;
    } catch (e) {
      if (i > 100) {
        process.kill(-driver.pid, "SIGTERM");
        throw new Error(`${e.message}\n${driverLog}`);
      }
      await sleep(50);
    }
  }
  const sid = session.sessionId;
  const s = (method, path, body) => request(base, method, `/session/${sid}${path}`, body);
  const editor = {
    // The driver leads a process group of its own: the editor and its web processes are in it.
    driverPid: driver.pid,
    sandbox,
    dirs: sandbox.dirs,
    env: sandbox.env,
    // Runs a script in the current frame; a returned promise is awaited.
    exec: (script, ...a) => s("POST", "/execute/async", { script: asyncWrap(script), args: a }),
    find: (css) => s("POST", "/element", { using: "css selector", value: css }),
    // A real click: the page sees a user gesture (full screen needs one).
    click: (elementId) => s("POST", `/element/${elementId}/click`, {}),
    text: async (css) => {
      const el = await editor.find(css);
      return s("GET", `/element/${Object.values(el)[0]}/text`);
    },
    url: () => s("GET", "/url"),
    // W3C timeouts in ms, e.g. { script: 120000 } for scripts slower than the default 30 s.
    setTimeouts: (timeouts) => s("POST", "/timeouts", timeouts),
    // W3C input actions (real key and pointer events in the web view).
    actions: (list) => s("POST", "/actions", { actions: list }),
    switchToFrame: (id) => s("POST", "/frame", { id }),
    switchToParent: () => s("POST", "/frame/parent", {}),
    setWindowSize: (width, height) => s("POST", "/window/rect", { width, height }),
    // The editor's window as the X server shows it. The driver's own screenshot never returns
    // for some pictures (the ribbon's export menu open) when the web view draws without
    // accelerated compositing, as the editor does. Another window on the same display would cover
    // it in the picture: run the window tests one file at a time per display, as scripts/test.sh does.
    screenshot: async (name) => {
      mkdirSync(resultsDir, { recursive: true });
      const path = join(resultsDir, name);
      const window = await until(() => editorWindow(driver.pid), "the editor's window");
      execFileSync("import", ["-silent", "-window", window, `png:${path}`]);
      return path;
    },
    // Waits until `script` returns a truthy value (or throws after the timeout). The deadlines are
    // generous: on a loaded machine a state may take many times its usual time to come.
    waitFor: async (script, { timeout = 30_000, message = script } = {}) => {
      const end = Date.now() + timeout;
      for (;;) {
        const v = await editor.exec(script).catch(() => undefined);
        if (v) return v;
        if (Date.now() > end) throw new Error(`timed out waiting for: ${message}`);
        await sleep(50);
      }
    },
    // Waits until the editor (and its web processes) have ended by themselves, e.g. after the page
    // closed the window: only the driver is left in its process group.
    waitForEditorExit: async ({ timeout = 30_000 } = {}) => {
      const end = Date.now() + timeout;
      for (;;) {
        let pids = [];
        try {
          pids = execFileSync("pgrep", ["-g", String(driver.pid)], { encoding: "utf8" })
            .split(/\s+/)
            .filter(Boolean);
        } catch {
          // pgrep exits with 1 when nothing matches
        }
        if (pids.every((p) => Number(p) === driver.pid)) return;
        if (Date.now() > end) throw new Error("the editor did not exit");
        await sleep(50);
      }
    },
    // Presses keys in the focused page: a text is typed key by key, an array is a chord of keys held
    // together (e.g. [keys.control, "z"]).
    press: (...entries) => {
      const chord = (held) => [
        ...held.map((value) => ({ type: "keyDown", value })),
        ...held.toReversed().map((value) => ({ type: "keyUp", value })),
      ];
      const actions = entries.flatMap((e) =>
        Array.isArray(e) ? chord(e) : [...e].flatMap((c) => chord([c])),
      );
      return s("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    },
    // Waits until the page has started and is at rest: the start-up chain has ended, no autosave is
    // waiting or running, no map is loading and the engine has finished drawing.
    // The generous limit is for a loaded machine; a quiet one settles in about a second.
    settled: ({ timeout = 30000 } = {}) =>
      editor.waitFor(`return !!window.__BM_INTERNALS__ && window.__bmSettled?.() === true;`, {
        timeout,
        message: "the page to settle",
      }),
    // The editor's own process (not its web processes nor the driver).
    pid: () => {
      const pids = execFileSync("pgrep", ["-g", String(driver.pid)], { encoding: "utf8" })
        .split(/\s+/)
        .filter(Boolean)
        .map(Number)
        .filter((p) => p !== driver.pid);
      const own = pids.filter((p) => {
        try {
          return readlinkSync(`/proc/${p}/exe`) === editorBinary;
        } catch {
          return false;
        }
      });
      if (own.length !== 1) throw new Error(`expected one editor process, found ${own.length}`);
      return own[0];
    },
    // Sends a signal to the editor's own process, as a crash or the system would.
    kill: (signal) => process.kill(editor.pid(), signal),
    // Ends the session (and the editor); the folders stay when `keep` is set, for a restart.
    close: async ({ keep = false } = {}) => {
      await request(base, "DELETE", `/session/${sid}`).catch(() => {});
      // Held while it ends, so the loop waits for the exit.
      driver.ref();
      const exited = new Promise((r) => (driver.exitCode !== null ? r() : driver.once("exit", r)));
      await endGroup(driver.pid);
      await exited;
      if (!keep) sandbox.dispose();
    },
  };
  return editor;
}

// Wraps a function body so that its value (or the value of a returned promise) comes back, and a
// rejection comes back as {error}.
function asyncWrap(body) {
  return `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (async function () { ${body} }).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
      .then((v) => done(v === undefined ? null : v), (e) => done({ error: String(e && e.message !== undefined ? e.message : e) }));`;
}

/** Polls a condition on the test's side (files on disk, replies) until it holds, with a deadline. */
/** The X window of the editor the driver launched (its child), once mapped. */
function editorWindow(driverPid) {
  try {
    const app = execFileSync("pgrep", ["-P", String(driverPid)], { encoding: "utf8" }).split(/\s+/)[0];
    const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", app], { encoding: "utf8" });
    return ids.split(/\s+/).filter(Boolean).at(-1) ?? null;
  } catch {
    return null;
  }
}

export async function until(check, what = String(check), timeout = 30_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Writes a map document into a documents folder as the program stores it; answers its path. */
export function writeMapFile(dir, id, mindMap, { title = id, updatedAt = 1 } = {}) {
  const path = join(dir, `${id}.bmap`);
  const doc = { format: "brellowmarsh", version: 1, title, mindMap, updatedAt, createdAt: updatedAt };
  writeFileSync(path, JSON.stringify(doc, null, 2));
  return path;
}

/** A real click (or right click) of the pointer at a point of the page; the pointer stays there. */
export const pointAt = (editor, { x, y }, button = 0) =>
  editor.actions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
        { type: "pointerDown", button },
        { type: "pointerUp", button },
      ],
    },
  ]);

/** Moves the pointer to a point of the page without pressing a button. */
export const moveTo = (editor, { x, y }) =>
  editor.actions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" }],
    },
  ]);

/** The centre, in the page, of the element the script expression `script` gives (there must be one). */
export async function centreOf(editor, script) {
  const box = await editor.exec(`const el = ${script};
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  if (!box) throw new Error(`nothing at ${script}`);
  return box;
}

/**
 * A click through the X server at a point of the editor's window (`button` 3: a right click, which a
 * WebDriver right button does not give: that one also clicks).
 */
export function clickThroughX({ x, y }, button = 1) {
  const [win] = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"], {
    encoding: "utf8",
  })
    .split(/\s+/)
    .filter(Boolean);
  execFileSync("xdotool", [
    "mousemove",
    "--window",
    win,
    String(Math.round(x)),
    String(Math.round(y)),
    "click",
    String(button),
  ]);
}

/** Chooses `label` in the menu of the map list's row of `id`, by real clicks through the X server. */
export async function rowMenu(editor, id, label) {
  clickThroughX(await centreOf(editor, `document.querySelector('.map-row[data-map-id="${id}"]')`), 3);
  const item = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes(${JSON.stringify(label)}))`;
  await editor.waitFor(`return !!${item};`, { message: `${label} in the row's menu` });
  clickThroughX(await centreOf(editor, item));
}

/** Catches every line of text the page shows from now on, in `window.__told`, as it shows. */
export const catchMessages = (editor) =>
  editor.exec(`window.__told = [];
    new MutationObserver(() => {
      for (const line of document.body.innerText.split("\\n"))
        if (!window.__told.includes(line)) window.__told.push(line);
    }).observe(document.body, { childList: true, subtree: true, characterData: true });`);

/** What a window manager sends for Alt+F4 or the window list's close, to every editor window shown. */
export function askToClose() {
  const windows = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"], {
    encoding: "utf8",
  })
    .split(/\s+/)
    .filter(Boolean);
  execFileSync("python3", [join(import.meta.dirname, "wm_delete.py"), ...windows]);
}
