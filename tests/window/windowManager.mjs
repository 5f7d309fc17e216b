// A real window manager for the window tests that close the window as a user does: openbox, on the
// test's display, with a configuration of the test's own (Alt+F4 closes the focused window, a press
// in a window focuses and raises it), for one test file. Xvfb runs none by itself, and the other
// window tests rely on that: the manager is ended, and waited for, once the file's tests are done.
import { after, before } from "node:test";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { until } from "./webdriver.mjs";

const CONFIG = `<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
`;

const quiet = (cmd, args) => {
  try {
    return execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return "";
  }
};

/** The window that the running window manager names as its own on the root window, if any. */
function managerWindow() {
  const id = quiet("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"]).match(/window id # (0x[0-9a-f]+)/i)?.[1];
  // A name left on the root by a manager that has gone names a window that no longer exists.
  return id && quiet("xprop", ["-id", id, "_NET_WM_NAME"]).includes("Openbox") ? id : null;
}

/** Starts openbox before the file's tests and ends it after them. */
export function useWindowManager() {
  const home = mkdtempSync(join(tmpdir(), "bm-wm-"));
  let manager = null;
  let ended = null;
  before(async () => {
    const config = join(home, "rc.xml");
    writeFileSync(config, CONFIG);
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config") };
    manager = spawn("openbox", ["--config-file", config, "--sm-disable"], { env, stdio: "ignore" });
    ended = new Promise((resolve) => manager.once("exit", resolve));
    await until(() => managerWindow(), "the window manager (openbox)", 30_000);
  });
  after(async () => {
    if (manager && manager.exitCode === null && manager.signalCode === null) manager.kill();
    await ended;
    await until(() => !managerWindow(), "the window manager gone", 15_000);
    rmSync(home, { recursive: true, force: true });
  });
  return {
    /** Alt+F4 as the user presses it: the window manager takes the key and closes the focused window. */
    altF4: () => execFileSync("xdotool", ["key", "alt+F4"]),
    /** The X window that has the keyboard focus now. */
    focusedWindow: () => quiet("xdotool", ["getwindowfocus"]).trim(),
  };
}
