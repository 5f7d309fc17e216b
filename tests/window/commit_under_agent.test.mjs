// A field's text committed while an agent writes the open map through the real MCP server, one
// topic per call, back to back or one call every 300 ms: every way the text is committed (Enter, Tab,
// a click elsewhere, typing on a selected topic, a summary's text, a relation line's text, the
// panel's note) keeps what was typed, in the map, after the agent's later writes and in
// the file. Typed as a person types, through the real input method (ibus with its Hangul engine),
// in Hangul and in Latin. The race: a change taken in has its undo step recorded a moment after it
// is drawn; a commit in that moment let the step take the typed text for what the file held, and
// the commit then changed nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { until } from "./webdriver.mjs";
import { centre, clickAt, focused, keysHeld, run, select, useInputMethod } from "./inputMethod.mjs";
import { mapPath, nodesOf, openShared, shownHas } from "./sharedMap.mjs";

const ime = useInputMethod();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// 숙소 예약 has a summary and a relation line to 충전기 (on its side of the map), and a note.
const TOPICS = [
  {
    data: {
      text: "숙소 예약",
      uid: "a",
      note: "메모",
      generalization: [{ text: "요약", uid: "s" }],
      associativeLineTargets: ["c"],
      associativeLineText: { c: "연결" },
    },
    children: [],
  },
  { data: { text: "해물라면", uid: "b" }, children: [] },
  { data: { text: "충전기", uid: "c" }, children: [] },
];

// What is typed, as X key names and as the text it gives: 오늘 저녁 through the Hangul engine (its last
// syllable still composing until the commit), and today eve in its Latin mode.
const WORDS = {
  Hangul: { keys: ["d", "h", "s", "m", "f", "space", "w", "j", "s", "u", "r"], text: "오늘 저녁" },
  Latin: { keys: [..."today", "space", ..."eve"], text: "today eve" },
};

/** Every topic of a map's tree. */
const topicsOf = (root) => nodesOf(JSON.stringify({ mindMap: { root } }));
const fileList = (editor) => topicsOf(JSON.parse(readFileSync(mapPath(editor), "utf8")).mindMap.root);
const pageList = async (editor) => topicsOf(await editor.exec(`return window.__mm.getData();`));
/** The topic of `list` with this uid. */
const byUid = (list) => (uid) => list.find((n) => n.data.uid === uid);
const topicBox = `document.querySelector(".mm-node-edit-wrap:not([data-key-sink])")`;
const lineBox = `document.querySelector(".associative-line-text-edit-warp")`;
const noteField = `document.querySelector(".props-panel [data-field=note]")`;

/** The text box of the topic `uid` opened with F2, the caret at its end. */
async function f2(editor, uid) {
  await editor.exec(select(uid));
  await editor.waitFor(keysHeld, { message: `the keys held for ${uid}` });
  run("xdotool", ["key", "F2"]);
  await focused(editor, topicBox, "the topic's text box");
  run("xdotool", ["key", "End"]);
}

/** A double click through the X server on what `expr` gives (near 숙소 예약, scrolled to), opening `box`. */
async function doubleClick(editor, win, expr, box, what) {
  await editor.exec(`window.__mm.view.bringIntoView(window.__mm.renderer.findNodeByUid("a"), 150);`);
  const at = await centre(editor, expr, what);
  run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
  await focused(editor, box, `${what}'s text box`);
  run("xdotool", ["key", "End"]);
}

// An empty spot of the map, looked for as the page is (a script's expression): a point of the map's
// bare background, with none of the map drawn within 30 px.
const emptySpot = `(() => {
  const svg = window.__mm.renderer.root.group.node.ownerSVGElement;
  const r = svg.getBoundingClientRect();
  const bare = (x, y) => document.elementFromPoint(x, y) === svg;
  for (let y = r.top + 60; y < r.bottom - 60; y += 40)
    for (let x = r.left + 60; x < r.right - 60; x += 40)
      if ([[0, 0], [-30, -30], [30, -30], [-30, 30], [30, 30]].every(([dx, dy]) => bare(x + dx, y + dy)))
        return [Math.round(x), Math.round(y)];
  return null;
})()`;

const key = (name) => () => run("xdotool", ["key", name]);
/** A click on an empty spot of the map, looked for at the moment of the click. */
const clickElsewhere = (win, at) => {
  assert.ok(at, "an empty spot of the map to click on");
  run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "1"]);
};

// Each way: how its field is opened (the caret at the end), how it is committed (`commit`, given the
// window and an empty spot of the map as it is at that moment), where its text is in a map (given its
// topics by uid), what the field held before, and whether the typed word replaces it (typing on a
// selected topic) rather than following it after a space.
const WAYS = {
  Enter: {
    open: (editor) => f2(editor, "a"),
    commit: key("Return"),
    shown: topicBox,
    value: (topic) => topic("a")?.data.text,
    start: "숙소 예약",
  },
  // In the text box Tab ends the edit, as Enter does (it adds no topic there).
  Tab: {
    open: (editor) => f2(editor, "a"),
    commit: key("Tab"),
    shown: topicBox,
    value: (topic) => topic("a")?.data.text,
    start: "숙소 예약",
  },
  "a click elsewhere": {
    open: (editor) => f2(editor, "a"),
    commit: clickElsewhere,
    shown: topicBox,
    value: (topic) => topic("a")?.data.text,
    start: "숙소 예약",
  },
  "typing on a selected topic": {
    async open(editor) {
      await editor.exec(select("b"));
      await editor.waitFor(keysHeld, { message: "the keys held for 해물라면" });
    },
    commit: key("Return"),
    shown: topicBox,
    value: (topic) => topic("b")?.data.text,
    start: "해물라면",
    replaces: true,
  },
  "a summary's text": {
    open: (editor, win) =>
      doubleClick(
        editor,
        win,
        `window.__mm.renderer.findNodeByUid("s")?.group?.node`,
        topicBox,
        "the summary",
      ),
    commit: key("Return"),
    shown: topicBox,
    value: (topic) => [].concat(topic("a")?.data.generalization)[0]?.text,
    start: "요약",
  },
  "a relation line's text": {
    open: (editor, win) =>
      doubleClick(editor, win, "window.__mm.associativeLine?.lineList[0]?.text.node", lineBox, "the line"),
    commit: key("Return"),
    leftLate: true,
    shown: lineBox,
    value: (topic) => topic("a")?.data.associativeLineText?.c,
    start: "연결",
  },
  "the panel's note": {
    async open(editor, win) {
      await editor.exec(select("a"));
      if (!(await editor.exec(`return !!${noteField};`))) run("xdotool", ["key", "ctrl+e"]);
      await clickAt(editor, win, noteField, "the note field");
      run("xdotool", ["key", "ctrl+End"]);
    },
    commit: clickElsewhere,
    shown: noteField,
    value: (topic) => topic("a")?.data.note,
    start: "메모",
  },
};

/** The text a field shows now. */
const shownText = (editor, expr) =>
  editor.exec(`const el = ${expr}; return el ? (el.value ?? el.innerText.replace(/\\n$/, "")) : null;`);

/** The agent adding one topic per call under the central topic, `pace` ms apart, until stopped. */
function agentWriting(call, pace, added) {
  let on = true;
  const done = (async () => {
    while (on) {
      const text = `에이전트 ${added.length + 1}`;
      await call("add_nodes", { texts: [text] });
      added.push(text);
      if (pace) await sleep(pace);
    }
  })();
  return async () => {
    on = false;
    await done;
  };
}

// The agent's pace between its calls. Once the editor has saved a commit while the agent wrote, it
// saves again after each change it takes in, and the step's wait is over at once: each case is a
// window of its own, with one commit.
const PACES = [
  ["back to back", 0],
  ["every 300 ms", 300],
];
// A commit that missed the moment (the machine too slow to press in time) is tried again.
const TRIES = 3;

/**
 * Waits (5 s at most) until a change the agent wrote has been taken in and its undo step is still
 * waiting, then answers an empty spot of the map as it is drawn now; the commit is made at once, in
 * that moment.
 */
const atTakeIn = `return new Promise((done) => {
  const c = window.__mm.command, end = performance.now() + 5000;
  const look = () => {
    if ((c.putPending && c.hasPendingHistory) || performance.now() > end) done({ spot: ${emptySpot} });
    else setTimeout(look, 2);
  };
  look();
});`;

/**
 * One commit of `way` in a window of its own: the field opened, the agent set writing at `pace`,
 * the word typed, and the commit made in the moment a change the agent wrote is taken in; then
 * checked in the map, after the agent's later writes, and in the file. Answers whether the commit
 * came in that moment, and what the page saw.
 */
async function commitOnce(way, what, script, pace) {
  // The Hangul engine afresh, in Hangul mode whatever an earlier window left.
  ime.run("ibus", ["engine", "xkb:us::eng"]);
  ime.run("ibus", ["engine", "hangul"]);
  const { editor, call, agent } = await openShared(TOPICS, { prepare: ime.prepare });
  const added = [];
  let stop = null;
  try {
    const win = await ime.focusWindow(editor);
    // Whether the step of a change taken in was still waiting as the page saw each key, press and
    // field left: a field is left as its text is committed, before the commit's change is made.
    await editor.exec(`window.__seen = [];
      const note = (e) => {
        const c = window.__mm.command;
        window.__seen.push({ what: e.type === "keydown" ? e.key : e.type, waiting: !!(c.putPending && c.hasPendingHistory) });
      };
      for (const type of ["keydown", "mousedown", "focusout"]) addEventListener(type, note, true);`);
    if (script === "Latin") {
      // The Hangul key, on the central topic selected, turns the engine's Latin mode on.
      await editor.exec(select("root"));
      await editor.waitFor(keysHeld, { message: "the keys held for the central topic" });
      run("xdotool", ["key", "Hangul"]);
    }
    const word = WORDS[script];
    const typed = way.replaces ? word : { keys: ["space", ...word.keys], text: ` ${word.text}` };
    const want = way.replaces ? word.text : way.start + typed.text;
    await way.open(editor, win);
    stop = agentWriting(call, pace, added);
    run("xdotool", ["key", "--delay", "150", ...typed.keys]);
    await until(
      async () => (await shownText(editor, way.shown)) === want,
      `${what}: ${want} shown`,
      20000,
    ).catch(async (e) =>
      assert.fail(`${e.message}; the field shows ${JSON.stringify(await shownText(editor, way.shown))}`),
    );
    await sleep(800);
    await editor.exec(`window.__seen = [];`);
    const { spot } = await editor.exec(atTakeIn);
    way.commit(win, spot);
    const writtenAtCommit = added.length;
    const read = async () => way.value(byUid(await pageList(editor)));
    await until(async () => (await read()) === want, `${what}: the map holds ${want}`, 5000).catch(
      async (e) => assert.fail(`${e.message}; it holds ${JSON.stringify(await read())}`),
    );
    // The commit's moment: its field left, or (for a relation line's box, left after its change) its
    // key; under the input method, Enter may come as an unnamed key.
    const seen = await editor.exec(`return window.__seen;`);
    const press = (way.leftLate ? null : seen.find((e) => e.what === "focusout")) ?? seen[0];
    // Still there once the agent's next writes are taken in.
    const later = writtenAtCommit + 2;
    await until(() => added.length >= later, "the agent's later writes");
    await editor.waitFor(shownHas(added[later - 1]), { message: `${what}: ${added[later - 1]} taken in` });
    const after = await pageList(editor);
    assert.equal(
      way.value(byUid(after)),
      want,
      `${what}: the map, after the agent's later writes (숙소 예약, 해물라면, 충전기 now: ${JSON.stringify(["a", "b", "c"].map((u) => byUid(after)(u)?.data.text ?? null))})`,
    );
    await stop();
    stop = null;
    await until(
      () => {
        const texts = new Set(fileList(editor).map((n) => n.data.text));
        return way.value(byUid(fileList(editor))) === want && added.every((a) => texts.has(a));
      },
      `${what}: the file holds ${want} and the agent's topics`,
      20000,
    ).catch((e) =>
      assert.fail(`${e.message}; it holds ${JSON.stringify(way.value(byUid(fileList(editor))))}`),
    );
    // The agent's last write may reach the file before the page takes it in.
    await until(async () => {
      const shown = new Set((await pageList(editor)).map((n) => n.data.text));
      return added.every((a) => shown.has(a));
    }, `${what}: the agent's topics in the map`).catch(async (e) => {
      const shown = new Set((await pageList(editor)).map((n) => n.data.text));
      assert.fail(`${e.message}; missing ${added.filter((a) => !shown.has(a))}`);
    });
    assert.equal(await read(), want, `${what}: the map at the end`);
    return { reached: !!press?.waiting, seen: `${press?.what} after ${added.length} writes` };
  } finally {
    await stop?.().catch(() => undefined);
    await agent.close();
    await editor.close();
  }
}

for (const [wayName, way] of Object.entries(WAYS))
  for (const script of ["Hangul", "Latin"])
    for (const [paceName, pace] of PACES)
      test(`${wayName} (${script}), the agent writing ${paceName}: the typed text stays and is saved`, async (t) => {
        for (let i = 1; i <= TRIES; i++) {
          const { reached, seen } = await commitOnce(way, `${wayName}, ${script}, ${paceName}`, script, pace);
          t.diagnostic(`try ${i}: the commit (${seen}) ${reached ? "came" : "missed"} while the step waited`);
          if (reached) break;
        }
      });
