// A real input method for the window tests: one D-Bus session and one ibus daemon with its Hangul
// engine (the 2-set keyboard, starting in Hangul mode, as a Korean user's does), in a home of their
// own; the editor started with the input method serving its window; keys typed through the X server
// with xdotool, as a person types (synthetic key events never pass through an input method).
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

let imeEnv;
let ibus;
let ibusAddress;

export const run = (cmd, args, env = imeEnv) =>
  execFileSync(cmd, args.map(String), { env, encoding: "utf8" }).trim();
const attempt = (fn) => {
  try {
    return fn();
  } catch {
    return null;
  }
};

/** Ends the ibus daemon, if one runs, and waits until it has. */
async function stopIbus() {
  if (!ibus || ibus.exitCode !== null) return;
  const ended = new Promise((resolve) => ibus.once("exit", resolve));
  ibus.kill();
  await ended;
}

/**
 * A new ibus daemon with the Hangul engine. Its input mode outlives the editor it served: a daemon
 * of its own for each editor starts it in Hangul mode whatever the editor before it left.
 */
async function startIbus() {
  await stopIbus();
  const old = attempt(() => run("ibus", ["address"]));
  ibus = spawn("ibus-daemon", ["--replace", "--xim", "--panel", "disable"], { env: imeEnv, stdio: "ignore" });
  const address = await until(
    () => {
      const a = attempt(() => run("ibus", ["address"]));
      return a?.startsWith("unix:") && a !== old && a;
    },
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
  ibusAddress = address;
}

/** Starts the session bus before the file's tests and ends it, and the input method, after. */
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
    run("gsettings", ["set", "org.freedesktop.ibus.engine.hangul", "initial-input-mode", "hangul"]);
  });
  after(async () => {
    await stopIbus();
    for (const d of daemons.toReversed()) d.kill();
    rmSync(imeHome, { recursive: true, force: true });
  });
}

export const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/**
 * The editor on the map `root` (by default 회의 with one child 안건), at `size`, in the foreground of
 * the display, with a new input method, in Hangul mode, serving its window.
 */
export async function imeEditor({ root = node("회의", "r", [node("안건", "a")]), size = [1280, 800] } = {}) {
  await startIbus();
  const sandbox = makeSandbox();
  // The editor's own HOME hides the daemon's address file: the address is given outright.
  Object.assign(sandbox.env, { IBUS_ADDRESS: ibusAddress, GTK_IM_MODULE: "ibus" });
  writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, "회의.bmap")], sandbox });
  await editor.setWindowSize(...size);
  await editor.settled();
  const win = await until(
    () =>
      attempt(() => run("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"]).split(/\s+/).at(-1)),
    "the editor's window",
  );
  run("xdotool", ["windowfocus", "--sync", win]);
  return { editor, win };
}

/** X key names, typed one at a time with a person's pause between them. */
export const type = (...names) => run("xdotool", ["key", "--delay", "120", ...names]);

/** A script selecting the topic `uid` alone. */
export const select = (uid) =>
  `const r = window.__mm.renderer; const n = r.findNodeByUid(${JSON.stringify(uid)});
   r.clearActiveNodeList(); r.addNodeToActiveList(n); r.emitNodeActiveEvent(n);`;
export const textOf = (uid) =>
  `return window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})?.getData("text");`;
/** The keys are held for the selection (the editor standing by has them), and nothing is edited. */
export const keysHeld = `return !window.__mm.textEdit.isShowTextEdit() && window.__mm.textEdit.isStandingBy()
  && document.activeElement?.hasAttribute("data-key-sink");`;

/** A real click into the field `css`, waiting until it has the keys. */
export async function clickInto(editor, win, css) {
  const [x, y] =
    await editor.exec(`const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
  run("xdotool", ["mousemove", "--window", win, x, y, "click", "1"]);
  await editor.waitFor(`return document.activeElement?.matches(${JSON.stringify(css)});`, { message: css });
}

/** Waits until `script` answers `want`, failing with what it answered last. */
export async function expectState(editor, script, want, what) {
  const wantText = JSON.stringify(want);
  await editor
    .waitFor(`return JSON.stringify((() => { ${script} })()) === ${JSON.stringify(wantText)};`, {
      timeout: 15000,
      message: what,
    })
    .catch(async (e) => {
      const got = await editor.exec(script);
      assert.fail(`${what}: got ${JSON.stringify(got)}, wanted ${wantText} (${e.message})`);
    });
}
