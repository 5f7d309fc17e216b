// A real input method for the window tests: one D-Bus session and one ibus daemon with its Hangul
// engine (the 2-set keyboard, in Hangul mode as a Korean user's starts), in a home of their own.
// Synthetic key events never pass through an input method, so keys go to the X server by xdotool.
import { after, before } from "node:test";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { until } from "./webdriver.mjs";

const attempt = (fn) => {
  try {
    return fn();
  } catch {
    return null;
  }
};

/**
 * Starts the daemons before the file's tests and ends them after; answers what the tests use of them.
 * Call at the top of a test file.
 */
export function useInputMethod() {
  const imeHome = mkdtempSync(join(tmpdir(), "bm-ime-"));
  const daemons = [];
  let imeEnv;
  const run = (cmd, args, env = imeEnv) =>
    execFileSync(cmd, args.map(String), { env, encoding: "utf8" }).trim();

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
    async focusWindow(editor) {
      await editor.setWindowSize(1280, 800);
      await editor.settled();
      const win = await until(
        () =>
          attempt(() =>
            run("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"]).split(/\s+/).at(-1),
          ),
        "the editor's window",
      );
      run("xdotool", ["windowfocus", "--sync", win]);
      return win;
    },
    /** X key names, typed one at a time with a person's pause between them. */
    type: (...names) => run("xdotool", ["key", "--delay", "120", ...names]),
    /** A click at a point of the page, as a user's. */
    click: (win, x, y) => run("xdotool", ["mousemove", "--window", win, x, y, "click", "1"]),
  };
}
