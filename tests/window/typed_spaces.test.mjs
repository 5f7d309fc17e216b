// Spaces typed into the map's text boxes through the real input method (ibus with its Hangul engine,
// in Hangul mode) are saved as spaces: a box that kept them visible with no-break spaces (U+00A0)
// used to hand those to the map, its file, the MCP server's replies, searches and exports.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { until } from "./webdriver.mjs";
import {
  centre,
  editTopic,
  emptyMap,
  focused,
  imeEditor,
  keysHeld,
  node,
  run,
  select,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const ROOT = node("여행", "r", [
  {
    data: {
      text: "숙소 예약",
      uid: "a",
      associativeLineTargets: ["b"],
      associativeLineText: { b: "원인" },
      generalization: { text: "요약", uid: "s" },
    },
    children: [],
  },
  node("선크림", "b"),
]);

const O_NEUL = ["d", "h", "s", "m", "f"]; // 오늘, its last syllable still composing
const GYEOLGWA = ["r", "u", "f", "r", "h", "k"]; // 결과

const topicBox = `document.querySelector(".mm-node-edit-wrap:not([data-key-sink])")`;
const lineBox = `document.querySelector(".associative-line-text-edit-warp")`;

/** A double click through the X server on what `expr` gives, which opens its text box `box`. */
async function openByDoubleClick(editor, win, expr, box, what) {
  const at = await centre(editor, expr, what);
  run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
  await focused(editor, box, `${what}'s text box`);
  run("xdotool", ["key", "End"]);
}

const topicText = (uid) =>
  `return window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)}).getData("text");`;
const summaryText = `return window.__mm.renderer.findNodeByUid("a").getData("generalization").text;`;
const lineText = `return window.__mm.renderer.findNodeByUid("a").getData("associativeLineText").b;`;

/** The drawn text elements of the topic or summary `uid`. */
const drawnTopic = (uid) =>
  `[...window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)}).group.node.querySelectorAll(".mm-text-node-wrap")]`;
const drawnLine = `[...window.__mm.associativeLine.lineList[0].text.node.querySelectorAll("text")]`;

/** A text with its no-break spaces written out, so that a failure shows them. */
const shownAs = (text) => text.replaceAll("\u00a0", "<U+00A0>");

/** The saved file's record of the topic `uid` (the central topic's children only). */
const savedTopic = (doc, uid) => doc.mindMap.root.children.find((c) => c.data.uid === uid).data;

// Each way: how the box is entered, the keys typed (the last of them ends the edit, or a click on
// the map does), what the map then holds, read in the page and in the saved file, and its drawing.
const WAYS = [
  {
    what: "a topic's text with a trailing space, left by Enter",
    before: "숙소 예약",
    enter: (editor) => editTopic(editor, "a"),
    keys: ["space", ...O_NEUL, "space", "Return"],
    read: topicText("a"),
    drawn: drawnTopic("a"),
    saved: (doc) => savedTopic(doc, "a").text,
    want: "숙소 예약 오늘 ",
  },
  {
    what: "a topic's text with two spaces between words, left by Enter",
    before: "숙소 예약",
    enter: (editor) => editTopic(editor, "a"),
    keys: ["space", "space", ...O_NEUL, "Return"],
    read: topicText("a"),
    drawn: drawnTopic("a"),
    saved: (doc) => savedTopic(doc, "a").text,
    want: "숙소 예약  오늘",
  },
  {
    what: "a topic's text with a trailing space, left by a click on the map",
    before: "숙소 예약",
    enter: (editor) => editTopic(editor, "a"),
    keys: ["space", ...O_NEUL, "space"],
    click: emptyMap,
    read: topicText("a"),
    drawn: drawnTopic("a"),
    saved: (doc) => savedTopic(doc, "a").text,
    want: "숙소 예약 오늘 ",
  },
  {
    what: "a selected topic typed over (type-to-edit) with spaces, left by Enter",
    before: "선크림",
    async enter(editor) {
      await editor.exec(select("b"));
      await editor.waitFor(keysHeld, { message: "the keys held for 선크림" });
    },
    keys: ["w", "j", "s", "q", "h", "r", "w", "n", "r", "space", "space", "Return"], // 전복죽
    read: topicText("b"),
    drawn: drawnTopic("b"),
    saved: (doc) => savedTopic(doc, "b").text,
    want: "전복죽  ",
  },
  {
    what: "a summary's text with two spaces and a trailing one, left by Enter",
    before: "요약",
    enter: (editor, win) =>
      openByDoubleClick(
        editor,
        win,
        `window.__mm.renderer.findNodeByUid("s")?.group?.node`,
        topicBox,
        "the summary",
      ),
    keys: ["space", "space", ...GYEOLGWA, "space", "Return"],
    read: summaryText,
    drawn: drawnTopic("s"),
    saved: (doc) => savedTopic(doc, "a").generalization.text,
    want: "요약  결과 ",
  },
  {
    what: "a relation line's text with two spaces and a trailing one, left by Enter",
    before: "원인",
    enter: (editor, win) =>
      openByDoubleClick(
        editor,
        win,
        "window.__mm?.associativeLine?.lineList[0]?.text.node",
        lineBox,
        "the line",
      ),
    keys: ["space", "space", ...GYEOLGWA, "space", "Return"],
    read: lineText,
    drawn: drawnLine,
    saved: (doc) => savedTopic(doc, "a").associativeLineText.b,
    want: "원인  결과 ",
  },
];

for (const way of WAYS) {
  test(`${way.what}: the spaces are saved as typed`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    const path = join(editor.dirs.docs, "회의.bmap");
    try {
      await way.enter(editor, win);
      run("xdotool", ["key", "--delay", "120", ...way.keys]);
      if (way.click) {
        // The click only once the last space is in the box.
        await editor.waitFor(`return /늘[ \\u00a0]$/.test(${topicBox}?.textContent ?? "");`, {
          message: "the last space typed",
        });
        const at = await centre(editor, way.click, "an empty spot of the map");
        run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "1"]);
      }
      const shown = await editor
        .waitFor(
          `const t = (() => { ${way.read} })();
           const editing = window.__mm.textEdit.isShowTextEdit() || ${lineBox}?.style.display === "block";
           return !editing && t !== ${JSON.stringify(way.before)} && JSON.stringify(t);`,
          { timeout: 15000, message: `${way.what}: the edit ended` },
        )
        .then(JSON.parse);
      assert.equal(shownAs(shown), shownAs(way.want), "the map's text");
      // Drawn on the map with every space in it, as the text box showed it.
      const drawn = await editor.waitFor(
        `const els = ${way.drawn};
         const text = els.map((e) => e.textContent).join("");
         return text === ${JSON.stringify(way.want)} && els.reduce((n, e) => n + e.getNumberOfChars(), 0);`,
        { message: `${way.what}: drawn` },
      );
      assert.equal(drawn, way.want.length, "the characters drawn");
      // The file as saved: its bytes hold no no-break space, and the text is exactly the one typed.
      const saved = await until(
        () => {
          const text = readFileSync(path, "utf8");
          return text.includes(JSON.stringify(way.want)) || text.includes("\u00a0") ? text : null;
        },
        `${way.what}: saved`,
        15000,
      );
      assert.ok(
        !saved.includes("\u00a0"),
        `a no-break space saved: ${shownAs(JSON.stringify(way.saved(JSON.parse(saved))))}`,
      );
      assert.equal(shownAs(way.saved(JSON.parse(saved))), shownAs(way.want), "the saved text");
    } finally {
      await editor.close();
    }
  });
}
