// A real input method for the window tests: ibus with its Hangul engine (the 2-set keyboard), in a
// D-Bus session and a home of its own, and the editor started with it serving its window. Synthetic
// key events never pass through an input method, so keys go to the X server through xdotool.
import { after, before } from "node:test";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

let imeEnv;
let ibusDaemon;

export const run = (cmd, args, env = imeEnv) =>
  execFileSync(cmd, args.map(String), { env, encoding: "utf8" }).trim();
const attempt = (fn) => {
  try {
    return fn();
  } catch {
    return null;
  }
};

/** Starts the daemons before the file's tests and ends them after: one input method per file. */
export function useInputMethod() {
  const imeHome = mkdtempSync(join(tmpdir(), "bm-ime-"));
  const daemons = [];
  before(async () => {
    const base = { ...process.env, HOME: imeHome, XDG_CONFIG_HOME: join(imeHome, ".config") };
    const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      env: base,
      stdio: ["ignore", "pipe", "ignore"],
    });
    daemons.push(bus);
    const address = await new Promise((resolve, reject) => {
      let out = "";
      bus.stdout.on("data", (d) => {
        out += d;
        if (out.includes("\n")) resolve(out.trim());
      });
      bus.once("exit", () => reject(new Error("dbus-daemon ended")));
    });
    imeEnv = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
    // The Hangul engine starts in Hangul mode, as a Korean user's does.
    run("gsettings", ["set", "org.freedesktop.ibus.engine.hangul", "initial-input-mode", "hangul"]);
    ibusDaemon = spawn("ibus-daemon", ["--replace", "--xim", "--panel", "disable"], {
      env: imeEnv,
      stdio: "ignore",
    });
    daemons.push(ibusDaemon);
    const ibusAddress = await until(
      () => attempt(() => run("ibus", ["address"])).match?.(/^unix:/) && run("ibus", ["address"]),
      "the ibus daemon",
      30000,
    );
    await until(
      () => (
        attempt(() => run("ibus", ["engine", "hangul"])),
        attempt(() => run("ibus", ["engine"])) === "hangul"
      ),
      "the Hangul engine",
      30000,
    );
    imeEnv.IBUS_ADDRESS = ibusAddress;
  });
  after(() => {
    for (const d of daemons.toReversed()) d.kill();
    rmSync(imeHome, { recursive: true, force: true });
  });
  return {
    run,
    /** Has an editor started in `sandbox` use the input method. */
    prepare(sandbox) {
      // The editor's own HOME hides the daemon's address file: the address is given outright.
      Object.assign(sandbox.env, { IBUS_ADDRESS: imeEnv.IBUS_ADDRESS, GTK_IM_MODULE: "ibus" });
    },
    /** Brings the started editor's window to the foreground, at 1280×800; answers its X id. */
    focusWindow: (editor) => foreground(editor, [1280, 800]),
    type,
    /** A click at a point of the page, as a user's. */
    click: (win, x, y) => run("xdotool", ["mousemove", "--window", win, x, y, "click", "1"]),
  };
}

export const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/**
 * The editor with `root` as its open map "회의", in the foreground of the display, with the input
 * method serving its window; answers the editor and its X window.
 */
export async function imeEditor(root = node("회의", "r", [node("안건", "a")]), { size = [1280, 800] } = {}) {
  const sandbox = makeSandbox();
  // The editor's own HOME hides the daemon's address file: the address is given outright.
  Object.assign(sandbox.env, { IBUS_ADDRESS: imeEnv.IBUS_ADDRESS, GTK_IM_MODULE: "ibus" });
  writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, "회의.bmap")], sandbox });
  return { editor, win: await foreground(editor, size) };
}

/** Brings the started editor's window to the foreground at `size`; answers its X id. */
export async function foreground(editor, size = [1280, 800]) {
  await editor.setWindowSize(...size);
  await editor.settled();
  const win = await until(
    () =>
      attempt(() => run("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"]).split(/\s+/).at(-1)),
    "the editor's window",
  );
  run("xdotool", ["windowfocus", "--sync", win]);
  return win;
}

/** X key names, typed one at a time with a person's pause between them. */
export const type = (...names) => run("xdotool", ["key", "--delay", "120", ...names]);

/**
 * Types keys (chords such as "shift+Tab" too) quickly and waits until the page has seen each one's
 * release, so that a check after it sees what they did. Not for keys the input method keeps for
 * itself (the Hangul key).
 */
export async function typeAll(editor, ...names) {
  const count = `return window.__keysSeen ?? 0;`;
  await editor.exec(`if (window.__keysSeen === undefined) {
    window.__keysSeen = 0;
    addEventListener("keyup", (e) => {
      if (!["Shift", "Control", "Alt", "Meta"].includes(e.key)) window.__keysSeen++;
    }, true);
  }`);
  const seen = await editor.exec(count);
  run("xdotool", ["key", "--delay", "40", ...names]);
  await editor.waitFor(`return (() => { ${count} })() >= ${seen + names.length};`, {
    message: `the page to see ${names.join(" ")}`,
  });
}

/** The middle of what `expr` (a script expression) gives, once it is shown. */
export const centre = (editor, expr, what) =>
  editor.waitFor(
    `const el = ${expr};
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return r.width && r.height ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
    { message: `${what} to click on` },
  );

/** A real click, through the X server, at the middle of the element `expr` (a script expression) gives. */
async function clickElement(editor, win, expr, what) {
  const at = await centre(editor, expr, what);
  run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "1"]);
}

/** A real click on the first element `css` finds that is shown. */
export const clickOn = (editor, win, css) =>
  clickElement(
    editor,
    win,
    `[...document.querySelectorAll(${JSON.stringify(css)})].find((e) => e.getClientRects().length)`,
    css,
  );

/** A real click on the topic `uid`. */
export const clickTopic = (editor, win, uid) =>
  clickElement(
    editor,
    win,
    `window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})?.group?.node`,
    `the topic ${uid}`,
  );

/** Selects the topic `uid` as a click would. */
export const select = (uid) =>
  `const r = window.__mm.renderer; const n = r.findNodeByUid(${JSON.stringify(uid)});
   r.clearActiveNodeList(); r.addNodeToActiveList(n); r.emitNodeActiveEvent(n);`;
export const textOf = (uid) =>
  `return window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})?.getData("text");`;
/** The keys are held for the selection (the editor standing by has them), and nothing is edited. */
export const keysHeld = `return !window.__mm.textEdit.isShowTextEdit() && window.__mm.textEdit.isStandingBy()
  && document.activeElement?.hasAttribute("data-key-sink");`;

export const css = (selector) => `document.querySelector(${JSON.stringify(selector)})`;
export const topic = (uid) => `window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})?.group?.node`;
/** An empty spot of the map: below the central topic, where no topic is drawn. */
export const emptyMap = `(() => {
  const r = window.__mm.renderer.root.group.node.getBoundingClientRect();
  const x = r.left + r.width / 2, y = r.bottom + 150;
  const el = document.elementFromPoint(x, y);
  return el && el.closest("svg") && !el.closest(".mm-node") ? { getBoundingClientRect: () => ({ left: x, top: y, width: 1, height: 1 }) } : null;
})()`;

/** Waits until the topic box, field or element `expr` has the keyboard focus. */
export const focused = (editor, expr, what) =>
  editor.waitFor(
    `const el = ${expr}; return !!el && (el === document.activeElement || el.contains(document.activeElement));`,
    { message: what },
  );

/** A real click on what `expr` gives, which then has the focus. */
export async function clickAt(editor, win, expr, what) {
  await clickElement(editor, win, expr, what);
  await focused(editor, expr, `${what} focused`);
}

/** The text box of the topic `uid` open with F2, the caret at its end. */
export async function editTopic(editor, uid) {
  await editor.exec(select(uid));
  await editor.waitFor(keysHeld, { message: `the keys held for ${uid}` });
  run("xdotool", ["key", "F2"]);
  await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, { message: "the topic's text box" });
  run("xdotool", ["key", "End"]);
}

/**
 * Checks that the file at `path` holds each of `texts` (as JSON strings), and that Hangul mode is
 * still on: the topic `uid` typed over takes 한.
 */
export async function savedAndStillHangul(editor, path, texts, what, uid = "b") {
  await until(
    () => texts.every((t) => readFileSync(path, "utf8").includes(JSON.stringify(t))),
    `${what}: saved`,
    15000,
  );
  await editor.exec(select(uid));
  await editor.waitFor(keysHeld, { message: "the keys held again" });
  run("xdotool", ["key", "--delay", "120", "g", "k", "s", "Return"]);
  await editor.waitFor(
    `return window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})?.getData("text") === "한";`,
    {
      message: "Hangul mode still on",
    },
  );
}

/** A new topic added under the central one with Tab, its text box open. */
export async function newTopicFromTab(editor) {
  await editor.exec(select("r"));
  await editor.waitFor(keysHeld, { message: "the keys held for the central topic" });
  run("xdotool", ["key", "Tab"]);
  await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, { message: "the new topic's box" });
}

/** The properties panel open on the topic `uid`, its field `selector` focused, the caret at its end. */
export async function openPanelField(editor, win, uid, selector) {
  await editor.exec(select(uid));
  await editor.press([keys.control, "e"]);
  await clickAt(editor, win, css(selector), selector);
  run("xdotool", ["key", "End"]);
}

/**
 * Types `names` (X key names) as a person does, then, 50 ms after the last key, does `after`
 * (xdotool's own commands: a click, a turn of the wheel), while the page is busy with the last key's
 * release for 400 ms, as on a loaded machine: the input method's commit then waits behind that key.
 * With `behind`, the input method is starved too: it stops answering before the last `behind` keys
 * and answers them only 600 ms after `after`; `busy` sets how long the page is kept busy.
 */
export async function typeThen(editor, names, after, { behind = 0, busy = 400 } = {}) {
  await editor.exec(`const typed = { seen: 0 };
    window.__typed = typed;
    addEventListener("keyup", () => {
      if (++typed.seen !== ${names.length}) return;
      const t = performance.now();
      while (performance.now() - t < ${busy});
    }, true);`);
  if (behind === 0) {
    run("xdotool", ["key", "--delay", "120", ...names, "sleep", "0.05", ...after]);
    return;
  }
  const first = names.slice(0, names.length - behind);
  run("xdotool", ["key", "--delay", "120", ...first]);
  await editor.waitFor(`return window.__typed.seen >= ${first.length};`, {
    message: `the page to see ${first.join(" ")}`,
  });
  const resume = pauseEngine();
  try {
    run("xdotool", ["key", "--delay", "120", ...names.slice(first.length), "sleep", "0.05", ...after]);
    await new Promise((r) => setTimeout(r, 600));
  } finally {
    resume();
  }
}

/** Stops the Hangul engine, as a processor too busy to run it does; answers what lets it go on. */
function pauseEngine() {
  const pid = run("pgrep", ["-P", ibusDaemon.pid, "-f", "ibus-engine-hangul"]);
  run("kill", ["-STOP", pid]);
  return () => run("kill", ["-CONT", pid]);
}

/** A click at `at` in the window `win`, the button held for 100 ms as a person's is (for typeThen). */
export const clickIn = (win, at) => [
  "mousemove",
  "--window",
  win,
  at[0],
  at[1],
  "mousedown",
  "1",
  "sleep",
  "0.1",
  "mouseup",
  "1",
];

/**
 * For a map whose topics are `texts` (by uid): a script giving every topic's text, note and 담당자
 * by uid (new topics by their place among the children), and what it gives with `changes` made.
 */
export function topicsOf(texts) {
  const mapState = `const out = {};
  const walk = (n, key) => {
    out[key] = [n.getData("text"), n.getData("note") ?? "", n.getData("bmapWho") ?? ""];
    n.children.forEach((c, i) => walk(c, ${JSON.stringify(Object.keys(texts))}.includes(c.getData("uid")) ? c.getData("uid") : key + "." + i));
  };
  walk(window.__mm.renderer.root, "r");
  return out;`;
  const want = (changes = {}) =>
    Object.fromEntries(
      Object.entries({ ...Object.fromEntries(Object.keys(texts).map((k) => [k, {}])), ...changes }).map(
        ([k, v]) => [k, [v.text ?? texts[k], v.note ?? "", v.who ?? ""]],
      ),
    );
  return { mapState, want };
}
