// The shell around the page: closing asks the page first, WebKit's own menu stays away, the desktop's
// colour scheme and the path-free opener operations.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor } from "./webdriver.mjs";

const visible = `return !!window.__BM_INTERNALS__ && await window.__BM_INTERNALS__.window.isVisible();`;
const b = `const b = window.__BM_INTERNALS__;`;

// The editor's visible top-level X windows (the display is the test's own Xvfb).
function editorWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "브렐로마시"], { encoding: "utf8" })
      .split(/\s+/)
      .filter(Boolean);
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
}

// Every visible X window, menus included.
function visibleWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", ""], { encoding: "utf8" })
      .split(/\s+/)
      .filter(Boolean);
  } catch {
    return [];
  }
}

// What a window manager sends for Alt+F4 or the window list's close.
function askToClose(windows) {
  execFileSync("python3", [join(import.meta.dirname, "wm_delete.py"), ...windows]);
}

test("a close from outside waits for the page's pending work before the window goes", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(visible);
    // The page finishes late and writes on its way out.
    await editor.exec(`window.__bmBeforeClose = async () => {
      await new Promise((r) => setTimeout(r, 300));
      await window.__BM_INTERNALS__.invoke("create_map", { title: "닫기 전", markdown: null, layout: null });
    };`);
    askToClose(editorWindows());
    await editor.waitForEditorExit({ timeout: 10000 });
    assert.ok(existsSync(join(editor.dirs.docs, "닫기 전.bmap")));
  } finally {
    await editor.close();
  }
});

test("a page that never finishes holds the close for a bounded time only", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(visible);
    await editor.exec(`window.__bmBeforeClose = () => new Promise(() => {});`);
    askToClose(editorWindows());
    // The limit waits out a page that keeps edits as versions on a slow disk, 30 s.
    await editor.waitForEditorExit({ timeout: 45000 });
    // The window's state is kept on this road too.
    assert.ok(existsSync(join(editor.dirs.config, "kr.brellowmarsh.app", ".window-state.json")));
  } finally {
    await editor.close();
  }
});

test("the page's own close() closes at once, without asking the page again", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(visible);
    await editor.exec(`window.__bmBeforeClose = () => {
      window.__BM_INTERNALS__.invoke("create_map", { title: "물음", markdown: null, layout: null });
      return new Promise(() => {});
    };`);
    await editor.exec(`${b} await b.window.close();`).catch(() => {});
    await editor.waitForEditorExit({ timeout: 10000 });
    assert.equal(existsSync(join(editor.dirs.docs, "물음.bmap")), false);
  } finally {
    await editor.close();
  }
});

test("a right click shows no menu of WebKit's, and the page still sees it", async () => {
  const editor = await startEditor();
  try {
    await editor.waitFor(visible);
    await editor.exec(`window.__menus = 0;
      document.addEventListener("contextmenu", () => window.__menus++);`);
    const before = visibleWindows();
    const [win] = editorWindows();
    execFileSync("xdotool", ["mousemove", "--window", win, "300", "300", "click", "3"]);
    await editor.waitFor(`return window.__menus > 0;`);
    // Two round trips through the window's thread: a menu would have been mapped by then.
    await editor.exec(`${b} await b.window.isMaximized(); await b.window.isMaximized();`);
    assert.deepEqual(visibleWindows(), before);
  } finally {
    await editor.close();
  }
});

test("the colour scheme is light when no settings portal answers", async () => {
  // No session bus at all, and a private session bus that has no portal on it.
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  try {
    const address = await new Promise((done, fail) => {
      let out = "";
      bus.stdout.on("data", (d) => {
        out += d;
        if (out.includes("\n")) done(out.trim());
      });
      bus.once("exit", () => fail(new Error("dbus-daemon ended")));
    });
    for (const busAddress of ["disabled:", address]) {
      const sandbox = makeSandbox();
      sandbox.env.DBUS_SESSION_BUS_ADDRESS = busAddress;
      const editor = await startEditor({ sandbox });
      try {
        await editor.waitFor(visible);
        // The window's own dark theme does not count as the desktop's choice.
        await editor.exec(`${b} await b.window.setTheme("dark");`);
        assert.equal(await editor.exec(`${b} return b.window.colorScheme();`), "light", busAddress);
        assert.equal(
          await editor.exec(`${b} return typeof (await b.window.onColorSchemeChanged(() => {}));`),
          "function",
        );
      } finally {
        await editor.close();
      }
    }
  } finally {
    bus.kill();
  }
});

// A stand-in file manager: the desktop's handler for folders runs `body` (a shell script line that
// may append to `$RECORD`) and answers the recorded lines.
function withFakeFileManager(sandbox, body = `printf '%s\\n' "$@" >> "$RECORD"`) {
  const record = join(sandbox.dirs.root, "opened.txt");
  const script = join(sandbox.dirs.root, "files.sh");
  writeFileSync(script, `#!/bin/sh\nRECORD='${record}'\n${body}\n`);
  chmodSync(script, 0o755);
  const apps = join(sandbox.dirs.data, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, "bm-test-files.desktop"),
    `[Desktop Entry]\nType=Application\nName=Files\nExec=${script} %u\nMimeType=inode/directory;\n`,
  );
  writeFileSync(
    join(sandbox.dirs.config, "mimeapps.list"),
    "[Default Applications]\ninode/directory=bm-test-files.desktop\n",
  );
  return () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []);
}

test("the opener opens the documents folder and reveals a map by id, resolving the paths itself", async () => {
  const sandbox = makeSandbox();
  const opened = withFakeFileManager(sandbox);
  const editor = await startEditor({ sandbox });
  try {
    await editor.waitFor(visible);
    const docs = editor.dirs.docs;
    assert.equal(await editor.exec(`${b} return b.opener.openDocsFolder();`), null);
    assert.deepEqual(await waitForLines(opened, 1), [docs]);
    await editor.exec(`${b} await b.invoke("create_map", { title: "계획", markdown: null, layout: null });`);
    // Without a file manager on the session bus, the map's folder is opened.
    assert.equal(await editor.exec(`${b} return b.opener.revealMap("계획");`), null);
    assert.deepEqual(await waitForLines(opened, 2), [docs, docs]);
    const refused = [
      ["../계획", "잘못된 문서 ID: ../계획"],
      ["없는 맵", "문서를 찾을 수 없습니다: 없는 맵"],
    ];
    for (const [id, error] of refused)
      assert.deepEqual(await editor.exec(`${b} return b.opener.revealMap(arguments[0]);`, id), { error });
    assert.equal(opened().length, 2);
  } finally {
    await editor.close();
  }
});

test("programs the editor starts get the user's environment, not the one its web view started with", async () => {
  // The user's own value of a variable the shell sets for its start stays the user's.
  const cases = [
    { env: {}, seen: "GDK_GL=unset WEBKIT_DISABLE_DMABUF_RENDERER=unset JSC=unset" },
    {
      env: { WEBKIT_DISABLE_DMABUF_RENDERER: "0" },
      seen: "GDK_GL=unset WEBKIT_DISABLE_DMABUF_RENDERER=0 JSC=unset",
    },
  ];
  for (const c of cases) {
    const sandbox = makeSandbox();
    Object.assign(sandbox.env, c.env);
    const read = withFakeFileManager(
      sandbox,
      'echo "GDK_GL=${GDK_GL-unset} WEBKIT_DISABLE_DMABUF_RENDERER=${WEBKIT_DISABLE_DMABUF_RENDERER-unset} JSC=${JSC_thresholdForOptimizeAfterWarmUp-unset}" >> "$RECORD"',
    );
    const editor = await startEditor({ sandbox });
    try {
      await editor.waitFor(visible);
      await editor.exec(`${b} return b.opener.openDocsFolder();`);
      assert.deepEqual(await waitForLines(read, 1), [c.seen], JSON.stringify(c.env));
    } finally {
      await editor.close();
    }
  }
});

async function waitForLines(read, count, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const lines = read();
    if (lines.length >= count) return lines;
    if (Date.now() > end) throw new Error(`expected ${count} opened folders, got ${JSON.stringify(lines)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
