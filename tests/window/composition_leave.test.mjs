// A field left while its last syllable is still composing, typed through the real input method
// (ibus with its Hangul engine), by something other than a click: a turn of the mouse wheel over the
// map, the keyboard focus moving to another program's window and back, a press on the window's
// resize edge. The syllable is finished once, in the field it was typed in, before anything else
// acts; the wheel still moves the map. Where a race decides it, the page is kept busy with the last
// key for a moment, as on a loaded machine (see composition_click.test.mjs).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { until } from "./webdriver.mjs";
import {
  centre,
  clickAt,
  clickIn,
  css,
  editTopic,
  emptyMap,
  imeEditor,
  keysHeld,
  newTopicFromTab,
  node,
  openPanelField,
  run,
  savedAndStillHangul,
  select,
  topicsOf,
  typeThen,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const SUMMARY = { text: "요약", uid: "s" };
const ROOT = node("여행", "r", [
  { data: { text: "숙소 예약", uid: "a", generalization: [SUMMARY] }, children: [] },
  node("선크림", "b"),
]);
const TEXTS = { r: "여행", a: "숙소 예약", b: "선크림" };
const { mapState, want } = topicsOf(TEXTS);
const summaryText = `return window.__mm.renderer.findNodeByUid("a").getData("generalization")?.[0]?.text;`;
const summaryNode = `window.__mm.renderer.findNodeByUid("a").generalizationList[0]?.generalizationNode.group.node`;
/** What the map holds: every topic, and the summary's text. */
const shown = `return JSON.stringify([(() => { ${mapState} })(), (() => { ${summaryText} })()]);`;
const rootAt = `const r = window.__mm.renderer.root.group.node.getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top)];`;

const O_NEUL = ["space", "d", "h", "s", "m", "f"]; // " 오늘"

// How each field is entered, the keys typed in it (the last syllable still composing when the field
// is left), and what the map then holds.
const FIELDS = {
  "the topic's text box": {
    enter: (editor) => editTopic(editor, "a"),
    keys: O_NEUL,
    map: want({ a: { text: "숙소 예약 오늘" } }),
  },
  "a new topic from Tab": {
    enter: newTopicFromTab,
    keys: ["t", "o", "space", "d", "l", "f", "w", "j", "d"], // 새 일정
    map: { ...want(), "r.2": ["새 일정", "", ""] },
  },
  "a selected topic typed over (type-to-edit)": {
    async enter(editor) {
      await editor.exec(select("b"));
      await editor.waitFor(keysHeld, { message: "the keys held for 선크림" });
    },
    keys: ["q", "o", "x", "j", "f", "l"], // 배터리
    map: want({ b: { text: "배터리" } }),
  },
  "a summary's text": {
    async enter(editor, win) {
      const at = await centre(editor, summaryNode, "the summary");
      run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
      await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, { message: "the summary's box" });
      run("xdotool", ["key", "End"]);
    },
    keys: ["space", "w", "j", "d", "f", "l"], // " 정리"
    map: want(),
    summary: "요약 정리",
  },
  "the note field": {
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: ["q", "k", "e", "k", "space", "w", "j", "s", "a", "k", "d"], // 바다 전망
    map: want({ a: { note: "바다 전망" } }),
  },
  "the map list's search": {
    enter: (editor, win) => clickAt(editor, win, css(".nav-search input"), "the map list's search"),
    keys: ["w", "k", "d", "q", "h", "r", "l"], // 장보기
    map: want(),
    search: "장보기",
  },
};

// xdotool's buttons for the wheel: 4 up, 5 down, 6 and 7 sideways.
const NOTCH = { down: ["click", "5"], up: ["click", "4"], sideways: ["click", "7"] };
const WHEEL = [
  ["the topic's text box", "one notch down", NOTCH.down],
  ["the topic's text box", "one notch up", NOTCH.up],
  ["the topic's text box", "one notch sideways", NOTCH.sideways],
  ["the topic's text box", "three notches down", ["click", "--repeat", "3", "--delay", "40", "5"]],
  ["a new topic from Tab", "one notch down", NOTCH.down],
  ["a selected topic typed over (type-to-edit)", "one notch down", NOTCH.down],
  ["a summary's text", "one notch down", NOTCH.down],
  // The input method still without the last syllable's keys when the wheel turns.
  ["the topic's text box", "one notch down, the input method behind", NOTCH.down, 2],
];

/** Waits until the map holds what `field` wants (no text box open) and checks it stays so and is saved. */
async function holdsWhatWasTyped(editor, field, what) {
  const path = join(editor.dirs.docs, "회의.bmap");
  const wanted = JSON.stringify([field.map, field.summary ?? SUMMARY.text]);
  const search = field.search === undefined ? "" : field.search;
  const state = `return (${shown.slice("return ".length, -1)}) === ${JSON.stringify(wanted)}
    && !window.__mm.textEdit.isShowTextEdit()
    && (document.querySelector(".nav-search input")?.value ?? "") === ${JSON.stringify(search)};`;
  await editor
    .waitFor(state, { timeout: 10000, message: what })
    .catch(async () =>
      assert.fail(
        `${what}: the map holds ${await editor.exec(shown)}, the search ${JSON.stringify(
          await editor.exec(`return document.querySelector(".nav-search input")?.value;`),
        )}, a text box ${(await editor.exec(`return window.__mm.textEdit.isShowTextEdit();`)) ? "open" : "closed"}; wanted ${wanted} and ${JSON.stringify(search)}`,
      ),
    );
  // Nothing comes in late: a second commit, or an edit started by one.
  await editor.exec(`await window.__mm.whenSettled?.();`);
  if (!(await editor.exec(state)))
    assert.fail(
      `${what}: then the map holds ${await editor.exec(shown)}, a text box ${(await editor.exec(`return window.__mm.textEdit.isShowTextEdit();`)) ? "open" : "closed"}`,
    );
  const saved = [...Object.values(field.map).flat(), field.summary ?? SUMMARY.text].filter(Boolean);
  // Hangul mode is still on afterwards.
  await savedAndStillHangul(editor, path, saved, what);
}

for (const [name, turn, buttons, behind] of WHEEL) {
  test(`${name} left by the wheel over the map (${turn}): the whole text stays, and the map moves`, async () => {
    const field = FIELDS[name];
    const { editor, win } = await imeEditor(ROOT);
    try {
      await field.enter(editor, win);
      const before = await editor.exec(rootAt);
      const at = await centre(editor, emptyMap, "an empty spot");
      await typeThen(editor, field.keys, ["mousemove", "--window", win, at[0], at[1], ...buttons], {
        behind,
      });
      await holdsWhatWasTyped(editor, field, `${name}, ${turn}`);
      assert.notDeepEqual(await editor.exec(rootAt), before, "the wheel moved the map");
    } finally {
      await editor.close();
    }
  });
}

/** Another program's window, mapped on the display until `close` is called. */
async function otherWindow() {
  const child = spawn("python3", [join(import.meta.dirname, "other_window.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const id = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      if (out.includes("\n")) resolve(out.trim());
    });
    child.once("exit", () => reject(new Error("the other window ended")));
  });
  return { id, close: () => child.stdin.end() };
}

// The focus set by X, as a window manager activating another program does: at once after the last
// key while the page is still busy with it (and the input method still without the last keys), or a
// moment later.
const AWAY = [
  ["the topic's text box", "at once"],
  ["the topic's text box", "at once, the input method behind", 4],
  ["the topic's text box", "a moment later"],
  ["the note field", "a moment later"],
  ["the map list's search", "at once"],
];

for (const [name, when, behind] of AWAY) {
  test(`${name} left for another window and back (${when}): the last syllable comes once`, async () => {
    const field = FIELDS[name];
    const { editor, win } = await imeEditor(ROOT);
    const other = await otherWindow();
    try {
      await field.enter(editor, win);
      const away = ["windowfocus", "--sync", other.id];
      if (when.startsWith("at once")) await typeThen(editor, field.keys, away, { behind });
      else run("xdotool", ["key", "--delay", "120", ...field.keys, "sleep", "0.3", ...away]);
      await editor.waitFor(`return !document.hasFocus();`, { message: "the page without the focus" });
      run("xdotool", ["windowfocus", "--sync", win]);
      await editor.waitFor(`return document.hasFocus();`, { message: "the page with the focus again" });
      // The field is then left as usual: a click on the map.
      run("xdotool", [
        "mousemove",
        "--window",
        win,
        ...(await centre(editor, emptyMap, "an empty spot")),
        "click",
        "1",
      ]);
      await holdsWhatWasTyped(editor, field, name);
    } finally {
      other.close();
      await editor.close();
    }
  });
}

test("a press on the window's edge while a topic's text composes resizes at once; ✕ then closes and saves the text once", async () => {
  const { editor, win } = await imeEditor(ROOT);
  const path = join(editor.dirs.docs, "회의.bmap");
  const geometry = () =>
    run("xdotool", ["getwindowgeometry", win])
      .split("\n")
      .slice(1)
      .map((l) => l.trim())
      .join(", ");
  try {
    await editTopic(editor, "a");
    const before = geometry();
    // " 확인", a press on the left edge (in the band the shell resizes from), then away.
    await typeThen(
      editor,
      ["space", "g", "h", "k", "r", "d", "l", "s"],
      [...clickIn(win, [2, 400]), "mousemove", "--window", win, 300, 300],
    );
    const close = await centre(editor, css(".win-btn.close"), "닫기");
    run("xdotool", ["mousemove", "--window", win, ...close, "click", "1"]);
    await editor
      .waitForEditorExit({ timeout: 15000 })
      .catch(() =>
        assert.fail(`the window stayed open after one click on ✕ (it was at ${before}, now ${geometry()})`),
      );
    const saved = readFileSync(path, "utf8");
    assert.match(saved, /"숙소 예약 확인"/);
    assert.equal(saved.split("확인").length - 1, 1, "the text saved once");
  } finally {
    await editor.close();
  }
});
