// The window's close while agents write the open map through the real MCP server, so that the
// user's edit is held back in a version: from the moment "창을 닫는 중…" shows, no key changes the
// map, neither a key tip shown before the close (Alt, H, then the tip of 하위 주제 추가), nor the
// command palette, nor a shortcut. Whatever the map would show of such a key, the close would not
// keep. Keys are a user's, through the X server; the close is a window manager's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import {
  askToClose,
  catchMessages,
  editorBinary,
  makeSandbox,
  startEditor,
  until,
  writeMapFile,
} from "./webdriver.mjs";
import { clickTopic, foreground, run, type } from "./inputMethod.mjs";
import { lockedWriter } from "./heldEdits.mjs";

const ID = "닫기";
const MINE = "user1";
const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/** The map as the page shows it, but for the topics the agents rewrite: what the user's keys may change. */
const userShape = `const strip = (n) => ({
    data: ["b1", "b2"].includes(n.data.uid) ? null : { ...n.data, uid: undefined, expand: undefined },
    children: n.children.map(strip),
  });
  return JSON.stringify(strip(window.__mm.getData()));`;

const KEYS_UNDER_CLOSE = [
  {
    what: "a key tip shown before the close (Alt, H, then 3: 하위 주제 추가)",
    async before(editor) {
      type("Alt_L");
      await editor.waitFor(`return !!document.querySelector("#root.keytips-1");`, {
        message: "the tab letters",
      });
      type("h");
      const tip = await editor.waitFor(
        `const b = document.querySelector("#root.keytips-2 .rb-strip[data-shown-tab='home'] [data-keytip='3']");
         return b && (b.getAttribute("title") ?? b.getAttribute("aria-label") ?? "");`,
        { message: "the home tab's command keys" },
      );
      assert.match(tip, /하위 주제 추가/, "3 is the tip of 하위 주제 추가");
    },
    keys: ["3"],
  },
  { what: "the command palette (Ctrl+K, then Enter)", keys: ["ctrl+k", "Return"] },
  { what: "a shortcut of the application's (Ctrl+Shift+1, priority 1)", keys: ["ctrl+shift+1"] },
  { what: "a key of the map's (Insert, a child topic)", keys: ["Insert"] },
];

/** Every version of the map, as stored text. */
function versionTexts(docs) {
  const dir = join(docs, ".버전", ID);
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => f.endsWith(".bmap"))
    .map((f) => {
      try {
        return readFileSync(join(dir, f), "utf8");
      } catch {
        return ""; // pruned since the folder was listed
      }
    });
}

/** "seen" once `script` holds in the page, "gone" once the editor has ended first. */
const seenBeforeExit = (editor, script, what) =>
  until(async () => {
    if (await editor.exec(script).catch(() => false)) return "seen";
    const gone = await editor.waitForEditorExit({ timeout: 0 }).then(
      () => true,
      () => false,
    );
    return gone ? "gone" : null;
  }, what);

/**
 * The user's edit held back by the agents, `row.before` done, then the window manager's close and
 * `row.keys` under its dialog. False where the user's save got through in a pause of the agents'
 * writes, before the close (nothing held back) or at it (the window went before the keys reached
 * it, the close having nothing to keep).
 */
async function keysUnderClose(row) {
  const sandbox = makeSandbox();
  const path = writeMapFile(sandbox.dirs.docs, ID, {
    layout: "mindMap",
    root: node(ID, "root", [node("가지1", "b1"), node("가지2", "b2")]),
  });
  const editor = await startEditor({ args: ["--open", path], sandbox });
  const agents = [1, 2].map(() => new Client({ name: "brellowmarsh-window-tests", version: "1.0.0" }));
  let writing = true;
  let loop = Promise.resolve();
  let writer = null;
  let writerFailed;
  let played = false;
  try {
    const win = await foreground(editor);
    await until(() => Date.now() - statSync(path).mtimeMs > 1500, "a quiet folder");
    for (const agent of agents)
      await agent.connect(
        new StdioClientTransport({ command: editorBinary, args: ["mcp"], env: editor.env }),
      );
    await catchMessages(editor);
    // Two agents, each through its own server, rewrite 가지1 and 가지2 as fast as their replies
    // come, two calls under way at a time. On a loaded machine their servers starve and the user's
    // save gets through in their pauses, so another program rewrites 가지2 under the map's lock
    // as well, without the round trip: the save is held back however busy the machine.
    let writes = 0;
    const writeOn = async (agent, topic) => {
      while (writing) {
        const reply = await agent.callTool({
          name: "update_node",
          arguments: { map_id: ID, node_id: topic, text: `에이전트 ${writes++}` },
        });
        assert.ok(!reply.isError, JSON.stringify(reply));
      }
    };
    loop = Promise.all(
      agents.flatMap((agent, i) => [writeOn(agent, `b${i + 1}`), writeOn(agent, `b${i + 1}`)]),
    );
    writer = await lockedWriter(path, "b2");
    // U1: a child of the root, typed by the user; its save is held back by the agents' writes.
    // On a loaded machine the selection, the topic, its box and its text come many times slower
    // than usual: each step waits for its own state, and where one never comes the message says
    // what the page shows and which presses and keys it saw.
    await editor.exec(`window.__seen = [];
      const at = () => Math.round(performance.now());
      addEventListener("click", (e) => __seen.push(at() + " click " + (e.target.closest?.(".mm-node") ? "topic" : e.target.className || e.target.tagName)), true);
      addEventListener("keydown", (e) => __seen.push(at() + " key " + e.key), true);`);
    const step = (script, message, timeout) =>
      editor.waitFor(script, { timeout, message }).catch(async (e) => {
        const shown = await editor
          .exec(
            `return JSON.stringify({ children: window.__mm.renderer.root.children.map((c) => c.getData("text")),
              selected: window.__mm.renderer.activeNodeList.map((n) => n.uid),
              editing: window.__mm.textEdit.isShowTextEdit(), seen: window.__seen,
              focus: document.activeElement?.outerHTML.slice(0, 120) });`,
          )
          .catch((x) => String(x));
        const display = run("xdotool", ["getwindowfocus"]);
        throw new Error(
          `${e.message}; the page shows ${shown}; the display's focus: ${display} (the editor: ${win})`,
        );
      });
    // Without a window manager nothing gives the focus back to the window if something on the
    // display took it; the keys would go elsewhere. Said, and given back, before the keys.
    const xFocus = run("xdotool", ["getwindowfocus"]);
    if (xFocus !== win) {
      console.log(`the display's focus was on window ${xFocus}, not the editor's ${win}`);
      run("xdotool", ["windowfocus", "--sync", win]);
    }
    await clickTopic(editor, win, "root");
    await step(
      `const l = window.__mm.renderer.activeNodeList; return l.length === 1 && l[0].uid === "root";`,
      "the central topic selected",
      60_000,
    );
    type("Tab");
    await step(`return window.__mm.textEdit.isShowTextEdit();`, "the new topic's box", 60_000);
    type("u", "s", "e", "r", "1", "Return");
    await step(
      `return window.__mm.renderer.root.children.some((c) => c.getData("text") === ${JSON.stringify(MINE)})
        && !window.__mm.textEdit.isShowTextEdit();`,
      `${MINE} added`,
      120_000,
    );
    // The keys before the close come now: while they show, the save's next try could get through.
    await row.before?.(editor);
    // Eight refused saves in a row hold the save back; on a loaded machine they take far longer than
    // 30 s. What is awaited is either end: the save held back, or the save through in the file. Held
    // back is the user told so and the last edit, U1's text, in the version (a hold told while U1
    // was still being typed is not yet that: its text is held back at the next try).
    let held = await until(
      async () =>
        ((await editor
          .exec(
            `return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}))
              && window.__bmDocs.editsHeldInVersion;`,
          )
          .catch(() => false)) &&
          "held") ||
        (readFileSync(path, "utf8").includes(`"${MINE}"`) && "saved"),
      "the save held back or through",
      180_000,
    ).then((end) => end === "held");
    // Still held back as the close comes (a save that got through meanwhile is held back no more).
    held &&= await editor.exec(`return window.__bmDocs.editsHeldInVersion;`);
    if (held) {
      // From the close on, whatever the user's keys change in the map, or a dialog taking the place
      // of the closing one, is caught; and the keys the page has seen are counted.
      const shape = await editor.exec(userShape);
      await editor.exec(`window.__changed = null;
        setInterval(() => {
          if (window.__changed) return;
          const now = (() => { ${userShape} })();
          if (now !== ${JSON.stringify(shape)}) window.__changed = now;
          else if (window.__mm.textEdit.isShowTextEdit()) window.__changed = "a topic's editor opened";
          else if (document.querySelector(".modal-backdrop:not(.closing)"))
            window.__changed = "another dialog: " + document.querySelector(".modal-backdrop:not(.closing)").innerText;
        }, 5);
        window.__keysSeen = 0;
        addEventListener("keyup", (e) => {
          if (!["Shift", "Control", "Alt", "Meta"].includes(e.key)) window.__keysSeen++;
        }, true);`);
    }
    askToClose();
    const closing = `return !!document.querySelector(".modal.closing");`;
    const keysSeen = `return window.__keysSeen >= ${row.keys.length};`;
    if (held && (await seenBeforeExit(editor, closing, "the closing dialog")) === "seen") {
      run("xdotool", ["key", "--delay", "40", ...row.keys]);
      played = (await seenBeforeExit(editor, keysSeen, "the keys under the closing dialog")) === "seen";
    }
    if (played) {
      // What the keys did has shown by the next frames.
      await editor.exec(`return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      const changed = await editor.exec(`return window.__changed;`);
      const tips = await editor.exec(`return document.getElementById("root").className;`);
      assert.equal(changed, null, "the map changed under the closing dialog");
      assert.doesNotMatch(tips, /keytips/, "the key tips closed with the dialog");
    }
    await editor.waitForEditorExit({ timeout: 20000 });
  } finally {
    writing = false;
    const writerEnd = writer?.stop().then(
      () => undefined,
      (e) => e,
    );
    await loop.catch(() => undefined);
    for (const agent of agents) await agent.close();
    await editor.close({ keep: true });
    writerFailed = await writerEnd;
  }
  try {
    if (writerFailed) throw writerFailed;
    // The close kept U1 where it says, however soon the window went: in the file or a version.
    const kept = [readFileSync(path, "utf8"), ...versionTexts(sandbox.dirs.docs)];
    assert.ok(
      kept.some((t) => t.includes(`"${MINE}"`)),
      `${MINE} is in the file or a version`,
    );
  } finally {
    sandbox.dispose();
  }
  return played;
}

for (const row of KEYS_UNDER_CLOSE) {
  test(`under the closing dialog, ${row.what} changes nothing, with agents holding the save back`, async (t) => {
    // Where the user's save got through after all (in a writer's breath after a write), the window
    // goes at once as the close comes, and the play is tried again.
    for (let tries = 1; !(await keysUnderClose(row)); tries++) {
      assert.ok(tries < 4, "the user's save got through four times: no key reached the closing dialog");
      t.diagnostic("the user's save got through in a pause of the agents': played again");
    }
  });
}
