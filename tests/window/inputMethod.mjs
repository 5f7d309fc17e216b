// A real input method for the window tests: ibus with its Hangul engine (the 2-set keyboard), in a
// D-Bus session and a home of its own, and the editor started with it serving its window. Synthetic
// key events never pass through an input method, so keys go to the X server through xdotool.
import { after, before } from "node:test";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

let imeEnv;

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
    daemons.push(
      spawn("ibus-daemon", ["--replace", "--xim", "--panel", "disable"], { env: imeEnv, stdio: "ignore" }),
    );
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

/** A real click, through the X server, at the middle of the element `expr` (a script expression) gives. */
async function clickElement(editor, win, expr, what) {
  const at = await editor.waitFor(
    `const el = ${expr};
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return r.width && r.height ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
    { message: `${what} to click on` },
  );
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
