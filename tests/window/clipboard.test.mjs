// The page in the real window reads text that another program put on the X clipboard: the shell
// grants the clipboard permission to its own page, and Control+V pastes it into the open map.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

/**
 * Puts `content` (a text, or bytes as they are) on the X clipboard, offered as the one `target`
 * (UTF-8 plain text unless said); xclip serves it until killed.
 */
function putOnClipboard(content, target = "text/plain;charset=utf-8") {
  const xclip = spawn("xclip", ["-selection", "clipboard", "-quiet", "-t", target], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  xclip.stdin.end(content);
  return () => xclip.kill("SIGTERM");
}

/** The forms the X clipboard's owner offers; none when nobody owns it. */
function clipboardTargets() {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", "TARGETS"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
      timeout: 5000,
    })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

test("text put on the clipboard by another program is read by the page on Control+V", async () => {
  const editor = await startEditor();
  const release = putOnClipboard("붙여넣기 시험\n- 둘째 줄");
  try {
    await editor.waitFor(`return document.querySelector("#bm-title") !== null;`);
    // The same read the engine's paste makes, started by the key press as in the editor.
    await editor.exec(`
      window.addEventListener("keydown", (e) => {
        if (!e.ctrlKey || e.key !== "v") return;
        navigator.clipboard.read().then(async (items) => {
          for (const item of items)
            if (item.types.includes("text/plain")) window.__pasted = await (await item.getType("text/plain")).text();
        }, (err) => (window.__pasted = "refused: " + err));
      });`);
    await editor.actions([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE009" },
          { type: "keyDown", value: "v" },
          { type: "keyUp", value: "v" },
          { type: "keyUp", value: "\uE009" },
        ],
      },
    ]);
    const pasted = await editor.waitFor(`return window.__pasted;`, { message: "the clipboard read" });
    assert.equal(pasted, "붙여넣기 시험\n- 둘째 줄");
  } finally {
    release();
    await editor.close();
  }
});

test("text another program put on the clipboard pastes as a node of the open map and reaches its file", async () => {
  const sandbox = makeSandbox();
  const root = { data: { text: "회의", uid: "r" }, children: [] };
  const path = writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  const release = putOnClipboard("붙여넣은 주제");
  try {
    await editor.settled();
    await editor.exec(`const r = window.__mm.renderer; r.clearActiveNodeList(); r.addNodeToActiveList(r.root);
      r.emitNodeActiveEvent(r.root); document.activeElement?.blur?.();`);
    await editor.press([keys.control, "v"]);
    const children = () => JSON.parse(readFileSync(path, "utf8")).mindMap.root.children;
    await editor.waitFor(`return window.__mm.renderer.root.children.length === 1;`, {
      message: "the pasted node",
    });
    await editor.settled();
    const deadline = Date.now() + 8000;
    while (children().length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(
      children().map((c) => c.data.text),
      ["붙여넣은 주제"],
    );
  } finally {
    release();
    await editor.close();
  }
});

// A map with the topic 예산 to paste under; the tree's shape as [text, children] pairs.
const pasteMap = () => ({
  data: { text: "회의", uid: "r" },
  children: [
    { data: { text: "예산", uid: "b" }, children: [{ data: { text: "일정", uid: "c" }, children: [] }] },
  ],
});
const treeShape = `const shape = (n) => [n.data.text, (n.children ?? []).map(shape)];
  return JSON.stringify(shape(window.__mm.getData()));`;
const leaf = (text) => [text, []];
const expectedTree = (underBudget) => JSON.stringify(["회의", [["예산", [leaf("일정"), ...underBudget]]]]);

async function selectBudget(editor) {
  await editor.exec(`const r = window.__mm.renderer; const n = r.findNodeByUid("b"); r.clearActiveNodeList();
    r.addNodeToActiveList(n); r.emitNodeActiveEvent(n); document.activeElement?.blur?.();`);
  await editor.waitFor(`return window.__mm.renderer.activeNodeList.map((n) => n.uid).join() === "b";`, {
    message: "예산 selected",
  });
}

// The two ways a user pastes: the key and the ribbon's button (a real click).
const pasteWays = {
  "Control+V": (editor) => editor.press([keys.control, "v"]),
  "the ribbon's 붙여넣기": async (editor) =>
    editor.click(Object.values(await editor.find('.rb-btn[aria-label^="붙여넣기"]'))[0]),
};

test("text another program offers only as UTF8_STRING or STRING pastes under the selected topic", async () => {
  const sandbox = makeSandbox();
  const path = writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root: pasteMap() });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  // Classic X programs (xterm, xclip by default) offer these forms alone; STRING is Latin-1.
  const rows = [
    { target: "UTF8_STRING", bytes: Buffer.from("붙여넣은 글", "utf8"), pasted: [leaf("붙여넣은 글")] },
    { target: "STRING", bytes: Buffer.from("Café crème", "latin1"), pasted: [leaf("Café crème")] },
    // Two lines are an outline, as when the web view offers them as plain text.
    {
      target: "UTF8_STRING",
      bytes: Buffer.from("- 첫째\n- 둘째", "utf8"),
      pasted: [leaf("첫째"), leaf("둘째")],
    },
  ];
  let release = () => {};
  try {
    await editor.settled();
    const under = [];
    for (const row of rows) {
      release();
      release = putOnClipboard(row.bytes, row.target);
      await until(() => clipboardTargets().includes(row.target), `xclip offering ${row.target}`);
      for (const [way, paste] of Object.entries(pasteWays)) {
        await selectBudget(editor);
        await paste(editor);
        under.push(...row.pasted);
        const what = `${row.target} ${row.bytes.toString(row.target === "STRING" ? "latin1" : "utf8")} by ${way}`;
        await editor
          .waitFor(`return (() => { ${treeShape} })() === ${JSON.stringify(expectedTree(under))};`, {
            timeout: 15000,
            message: what,
          })
          .catch(async (e) => {
            throw new Error(`${e.message}; the map: ${await editor.exec(treeShape)}`);
          });
      }
    }
  } finally {
    release();
    await editor.close();
  }
});

test("a paste that finds nothing the map can take says so on the status bar and changes nothing", async () => {
  const sandbox = makeSandbox();
  const path = writeMapFile(sandbox.dirs.docs, "회의", { layout: "mindMap", root: pasteMap() });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  const said = "클립보드에 붙여 넣을 수 있는 글이나 그림이 없습니다";
  const statusText = `return document.querySelector(".status-left .status-text")?.textContent ?? "";`;
  const rows = [
    { what: "an empty clipboard", put: () => () => {}, target: null },
    {
      what: "only bytes of another kind",
      put: () => putOnClipboard("\x00\x01", "application/octet-stream"),
      target: "application/octet-stream",
    },
  ];
  try {
    await editor.settled();
    for (const row of rows) {
      const release = row.put();
      try {
        await until(
          () => (row.target ? clipboardTargets().includes(row.target) : clipboardTargets().length === 0),
          `the clipboard with ${row.what}`,
        );
        for (const [way, paste] of Object.entries(pasteWays)) {
          // The last message gone first, so that the one awaited is this paste's.
          await editor.waitFor(`return (() => { ${statusText} })() !== ${JSON.stringify(said)};`, {
            message: "the last message gone",
          });
          await selectBudget(editor);
          await paste(editor);
          await editor
            .waitFor(`return (() => { ${statusText} })() === ${JSON.stringify(said)};`, {
              timeout: 15000,
              message: `the status bar after ${row.what} by ${way}`,
            })
            .catch(async (e) => {
              throw new Error(`${e.message}; the status bar said: ${await editor.exec(statusText)}`);
            });
          assert.equal(await editor.exec(treeShape), expectedTree([]), `${row.what} by ${way}`);
        }
      } finally {
        release();
      }
    }
  } finally {
    await editor.close();
  }
});
