// The desktop shell around the page: the bridge, second starts, the folder watcher, the page's
// boundaries and what survives a restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { editorBinary, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

test("commands go through the bridge and answer once", async () => {
  // An id that looks like a toolkit option stays the program's own argument.
  const sandbox = makeSandbox();
  const root = { data: { text: "회의", uid: "r" }, children: [] };
  writeMapFile(sandbox.dirs.docs, "--name=회의", { layout: "mindMap", root }, { title: "회의" });
  const editor = await startEditor({ args: ["--open", "--name=회의"], sandbox });
  try {
    await editor.settled();
    const b = `const b = window.__BM_INTERNALS__;`;
    assert.equal(await editor.exec(`${b} return b.invoke("e2e_mode");`), true);
    // The page took the pending id at start and opened that map; it is handed out once.
    assert.equal(await editor.exec(`return window.__bmDocs.snapshot.openMap.id;`), "--name=회의");
    assert.equal(await editor.exec(`${b} return b.invoke("take_pending_open");`), null);
    assert.deepEqual(await editor.exec(`${b} return b.invoke("E2E_MODE");`), {
      error: "Command E2E_MODE not found",
    });
  } finally {
    await editor.close();
  }
});

test("a second start with --open hands the id to the running editor and exits", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    await editor.exec(`window.__opened = [];
      await window.__BM_INTERNALS__.listen("open-map", (e) => window.__opened.push(e.payload));`);
    const second = spawn(editorBinary, ["--open", "-plan.bmap"], { env: editor.env, stdio: "ignore" });
    const code = await new Promise((done) => second.once("exit", done));
    assert.equal(code, 0);
    assert.deepEqual(await editor.waitFor(`return window.__opened.length ? window.__opened : null;`), [
      "-plan",
    ]);
  } finally {
    await editor.close();
  }
});

test("outside writes to the documents folder reach the page", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    await editor.exec(`window.__events = [];
      for (const name of ["map-changed", "maps-list-changed"])
        await window.__BM_INTERNALS__.listen(name, (e) => window.__events.push([e.event, e.payload]));`);
    // After the watcher's first (silent) pass.
    await new Promise((r) => setTimeout(r, 900));
    writeFileSync(join(editor.dirs.docs, "외부.bmap"), "{}");
    const events = await editor.waitFor(
      `return window.__events.some((e) => e[0] === "maps-list-changed") ? window.__events : null;`,
      { timeout: 4000 },
    );
    assert.equal(events[0][0], "map-changed");
    assert.equal(events[0][1].id, "외부");
    assert.equal(typeof events[0][1].mtime, "number");
    assert.deepEqual(events.at(-1), ["maps-list-changed", null]);
  } finally {
    await editor.close();
  }
});

test("calls from other frames are refused and the page stays on its origin", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    const refused = { error: "call refused: it did not come from the editor's page" };
    // Without the bridge's token, even the main frame's raw handler is refused.
    assert.deepEqual(
      await editor.exec(
        `return window.webkit.messageHandlers.bm.postMessage({ kind: "invoke", cmd: "e2e_mode", args: {} });`,
      ),
      refused,
    );
    await editor.exec(`const f = document.createElement("iframe");
      f.id = "foreign"; f.setAttribute("sandbox", "allow-scripts"); f.srcdoc = "<p>x</p>";
      document.body.append(f);
      await new Promise((r) => f.addEventListener("load", r, { once: true }));`);
    await editor.switchToFrame(await editor.find("#foreign"));
    assert.equal(await editor.exec(`return typeof window.__BM_INTERNALS__;`), "undefined");
    assert.deepEqual(
      await editor.exec(
        `return window.webkit.messageHandlers.bm.postMessage({ kind: "invoke", cmd: "e2e_mode", args: {} });`,
      ),
      refused,
    );
    await editor.switchToParent();

    const csp = await editor.exec(
      `return (await fetch("/index.html")).headers.get("content-security-policy");`,
    );
    assert.match(csp, /default-src 'self'/);
    assert.match(csp, /connect-src 'self' https:\/\/api\.anthropic\.com/);
    await editor.exec(`location.href = "https://example.invalid/";`);
    await new Promise((r) => setTimeout(r, 300));
    assert.match(await editor.url(), /^app:\/\/localhost\//);
  } finally {
    await editor.close();
  }
});

test("local storage and the window state survive a restart; visibility does not", async () => {
  const sandbox = makeSandbox();
  const first = await startEditor({ sandbox });
  await first.settled();
  await first.exec(`localStorage.setItem("bmap.test", "kept");`);
  await first.waitFor(`return window.__BM_INTERNALS__.window.isVisible();`);
  await first.exec(`await window.__BM_INTERNALS__.window.close();`).catch(() => {});
  const stateFile = join(sandbox.dirs.config, "kr.brellowmarsh.app", ".window-state.json");
  // Closing the window ends the editor; its storage is written by the time its processes are gone.
  await first.waitForEditorExit();
  await first.close({ keep: true });
  try {
    const state = JSON.parse(readFileSync(stateFile, "utf8"));
    assert.ok(state.main.width >= 800 && state.main.height >= 520, JSON.stringify(state));
    assert.equal("visible" in state.main, false);
    const second = await startEditor({ sandbox });
    try {
      await second.settled();
      assert.equal(await second.exec(`return localStorage.getItem("bmap.test");`), "kept");
    } finally {
      await second.close();
    }
  } finally {
    sandbox.dispose();
  }
});

test("window and opener operations answer through the bridge", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    const b = `const b = window.__BM_INTERNALS__;`;
    assert.equal(await editor.exec(`${b} return b.window.isMaximized();`), false);
    assert.equal(await editor.exec(`${b} return b.window.setTitle("회의 - 브렐로마시");`), null);
    assert.equal(await editor.exec(`${b} return b.window.setTheme("dark");`), null);
    // Only web and mail addresses go to the system; local files are never opened with a program.
    assert.deepEqual(await editor.exec(`${b} return b.opener.openUrl("file:///etc/passwd");`), {
      error: "not allowed to open file:///etc/passwd",
    });
  } finally {
    await editor.close();
  }
});

test("a saved window state is restored, never below the minimum size nor beyond the screen", async () => {
  const sandbox = makeSandbox();
  const folder = join(sandbox.dirs.config, "kr.brellowmarsh.app");
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, ".window-state.json"),
    JSON.stringify({ main: { x: 5, y: 5, width: 640, height: 900, maximized: false, fullscreen: false } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    // The view gets its size once the window is mapped, which may come after the page is ready.
    const size = await editor.waitFor(`return innerWidth > 0 ? [innerWidth, innerHeight] : null;`);
    // 640 wide grows to the minimum 800; 900 high shrinks to the 800 of the screen.
    assert.deepEqual(size, [800, 800]);
  } finally {
    await editor.close();
  }
});
