// The window's close button clicked while a topic's last syllable still composes, with another
// program keeping the map's saves refused (the user's edits held in a version), and keys typed right
// after the click, through the real input method (ibus with its Hangul engine). What was typed
// before the click is kept whole, in the file or in the version the window names; the keys after it
// change nothing the close keeps: no syllable of theirs, not a stray jamo, and no text of theirs in
// place of the user's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { catchMessages } from "./webdriver.mjs";
import { centre, css, editTopic, imeEditor, node, run, useInputMethod } from "./inputMethod.mjs";
import { eagerAgent, lockedWriter, versionsOf } from "./heldEdits.mjs";

useInputMethod();

const ID = "회의";
const HELD_AT_CLOSE = "에이전트가 이 맵을 계속 바꾸고 있어 저장하지 못했습니다 · 내 편집은 버전에 남겼습니다";
const ROOT = node("여행", "r", [
  node("숙소 예약", "a"),
  node("선크림", "b"),
  node("바깥", "c"),
  node("에이", "d"),
]);
// " 오늘", 늘 still composing at the click.
const BEFORE = ["space", "d", "h", "s", "m", "f"];
// 가나다, Enter, 라: typed 150 ms after the click, while the close begins.
const AFTER = ["r", "k", "s", "k", "e", "k", "Return", "f", "k"];
const BUSY_MS = Number(process.env.BM_BUSY_MS ?? 400);
const ROUNDS = Number(process.env.BM_CLOSE_KEYS_ROUNDS ?? 4);

// The texts each topic may have in a kept map: the keys after the click add no topic and change none.
const MAY_HOLD = { r: ["여행"], a: ["숙소 예약", "숙소 예약 오늘"], b: ["선크림", "선크림 챙김"] };
const OTHERS = ["c", "d"]; // the other program's topic and the agents'

/** Every topic's text by uid in a stored map's text; null where the map does not read. */
function topicTexts(stored) {
  try {
    const out = {};
    const walk = (n) => {
      out[n.data.uid ?? "new"] = n.data.text;
      n.children?.forEach(walk);
    };
    walk(JSON.parse(stored).mindMap.root);
    return out;
  } catch {
    return null;
  }
}

/** One play; answers what the window said as it closed and every kept state of the map. */
async function play() {
  const { editor, win } = await imeEditor(ROOT);
  const path = join(editor.dirs.docs, `${ID}.bmap`);
  let writer = null;
  let told = [];
  let log = [];
  const agents = [];
  const agentsRun = { writing: true, writes: 0 };
  let loops = Promise.resolve();
  try {
    await catchMessages(editor);
    // Agents rewrite 에이 through real MCP servers as fast as their replies come: the page takes
    // their changes in all along, as a user's does under agents.
    for (const n of [1, 2]) agents.push(await eagerAgent(editor, `brellowmarsh-window-tests-${n}`));
    loops = Promise.all(
      agents.map(async (agent) => {
        while (agentsRun.writing)
          await agent.callTool({
            name: "update_node",
            arguments: { map_id: ID, node_id: "d", text: `에이전트 ${agentsRun.writes++}` },
          });
      }),
    );
    writer = await lockedWriter(path, "c");
    // An edit of the user's held back in a version: every save of the map is refused from now on.
    await editor.exec(
      `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("b"), "선크림 챙김");`,
    );
    await editor.waitFor(`return window.__bmDocs.editsHeldInVersion;`, {
      timeout: 180_000,
      message: "the user's edit held in a version",
    });
    await editor.exec(`window.__log = [];
      const at = () => Math.round(performance.now());
      const where = (t) => (t?.className?.baseVal ?? t?.className ?? t?.tagName ?? "") + "";
      for (const type of ["mousedown", "click", "keydown", "compositionend", "focusin"])
        addEventListener(type, (e) => __log.push(at() + " " + type + " " + (e.key ?? e.data ?? "") + (e.isComposing ? "*" : "") + " @" + where(e.target).slice(0, 30)), true);
      window.__mm.on("hide_text_edit", () => __log.push(at() + " hide " + window.__mm.renderer.findNodeByUid("a").getData("text")));
      window.__bmDocs.__f = window.__bmDocs.flush; window.__bmDocs.flush = function () { __log.push(at() + " flush"); return this.__f(); };`);
    // The page is kept busy with the last key before the click for a moment, as on a loaded
    // machine: the input method's commit of 늘, and the click held for it, wait behind that key
    // (F2 and End come first).
    await editor.exec(`const typed = { seen: 0 };
      addEventListener("keyup", () => {
        if (++typed.seen !== ${BEFORE.length + 2}) return;
        const t = performance.now();
        while (performance.now() - t < ${BUSY_MS});
      }, true);`);
    await editTopic(editor, "a");
    const close = await centre(editor, css(".win-btn.close"), "닫기");
    // Polled until the window has gone: what it said as it closed.
    const watching = (async () => {
      for (;;) {
        const now = await editor.exec(`return [window.__told, window.__log];`).catch(() => null);
        if (!now) return;
        [told, log] = now;
        await new Promise((r) => setTimeout(r, 20));
      }
    })();
    run("xdotool", [
      "key",
      "--delay",
      "120",
      ...BEFORE,
      "mousemove",
      "--window",
      win,
      close[0],
      close[1],
      "click",
      "1",
      "sleep",
      "0.15",
      "key",
      "--delay",
      "120",
      ...AFTER,
    ]);
    await editor.waitForEditorExit({ timeout: 60_000 });
    await watching;
  } finally {
    agentsRun.writing = false;
    await loops.catch(() => undefined);
    for (const agent of agents) await agent.close();
    await writer?.stop().catch(() => undefined);
    await editor.close({ keep: true });
  }
  try {
    const file = readFileSync(path, "utf8");
    const versions = [...versionsOf(editor.dirs.docs, ID).values()];
    return { told, file, versions, log };
  } finally {
    editor.sandbox.dispose();
  }
}

test("keys typed right after the close button, a syllable composing and the save held back, leave the text typed before it whole", async (t) => {
  const failures = [];
  for (let round = 1; round <= ROUNDS; round++) {
    const { told, file, versions, log } = await play();
    const kept = [file, ...versions].map(topicTexts).filter(Boolean);
    const problems = [];
    if (!kept.some((m) => m.a === "숙소 예약 오늘"))
      problems.push("숙소 예약 오늘 is in no file and no version");
    const changed = kept.flatMap((m) =>
      Object.entries(m).filter(([uid, text]) => !OTHERS.includes(uid) && !MAY_HOLD[uid]?.includes(text)),
    );
    if (changed.length) problems.push(`keys after the click kept: ${JSON.stringify(changed)}`);
    if (!told.some((l) => l.includes(HELD_AT_CLOSE)))
      problems.push("the window did not say where the edits are");
    t.diagnostic(`round ${round}: ${problems.length ? problems.join("; ") : "right"}`);
    // What the page saw, for a round that went wrong.
    if (problems.length || process.env.BM_LOG) t.diagnostic(log.join("\n"));
    if (problems.length) failures.push(`round ${round}: ${problems.join("; ")}`);
  }
  assert.deepEqual(failures, []);
});
