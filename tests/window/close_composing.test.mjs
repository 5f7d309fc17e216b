// The window closed while the last syllable of a field is still composing, typed through the real
// input method (ibus with its Hangul engine): Alt+F4 under a real window manager (openbox), the
// window manager's close message, SIGTERM as a logout sends it, and the window's close button. The
// syllable is finished once, in its own field, before the page is asked to close: the file holds
// the whole text, once. Alt+F4 comes right after the last key: the window manager takes the
// keyboard (the window loses the focus) and sends its close while Alt, which the input method takes
// as the end of the syllable, is still on its way. For the other ways the page is kept busy with the
// last key for a moment, as on a loaded machine (see composition_click.test.mjs): the input
// method's commit then waits behind that key. The close button is tried in
// composition_click.test.mjs: the press on it is held as any press is.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { askToClose } from "./webdriver.mjs";
import { useWindowManager } from "./windowManager.mjs";
import {
  centre,
  editTopic,
  imeEditor,
  keysHeld,
  newTopicFromTab,
  node,
  openPanelField,
  run,
  select,
  typeThen,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();
const wm = useWindowManager();

const ROOT = node("여행", "r", [
  { data: { text: "숙소 예약", uid: "a", generalization: [{ text: "요약", uid: "s" }] }, children: [] },
  node("선크림", "b"),
]);
const summaryNode = `window.__mm.renderer.findNodeByUid("a").generalizationList[0]?.generalizationNode.group.node`;

/** The topic `uid` of the saved map, or the root's child at `index` where `uid` is a number. */
const topicIn = (root, uid) =>
  typeof uid === "number" ? root.children[uid] : root.children.find((c) => c.data.uid === uid);

// How each field is entered, the keys typed in it (the last syllable still composing at the close),
// where its text is in the saved map, and the whole text it must hold there.
const FIELDS = [
  {
    what: "the topic's text box",
    enter: (editor) => editTopic(editor, "a"),
    keys: ["space", "d", "h", "s", "m", "f"], // " 오늘"
    saved: (root) => topicIn(root, "a").data.text,
    want: "숙소 예약 오늘",
    topics: ["숙소 예약 오늘", "선크림"],
  },
  {
    what: "a new topic from Tab",
    enter: newTopicFromTab,
    keys: ["t", "o", "space", "d", "l", "f", "w", "j", "d"], // 새 일정
    saved: (root) => topicIn(root, 2)?.data.text,
    want: "새 일정",
    topics: ["숙소 예약", "선크림", "새 일정"],
  },
  {
    what: "a summary's text",
    async enter(editor, win) {
      const at = await centre(editor, summaryNode, "the summary");
      run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
      await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, { message: "the summary's box" });
      run("xdotool", ["key", "End"]);
    },
    keys: ["space", "d", "h", "s", "m", "f"], // " 오늘"
    saved: (root) => [].concat(topicIn(root, "a").data.generalization)[0]?.text,
    want: "요약 오늘",
  },
  {
    what: "the panel's note",
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: ["q", "k", "e", "k", "space", "w", "j", "s", "a", "k", "d"], // 바다 전망
    saved: (root) => topicIn(root, "a").data.note,
    want: "바다 전망",
  },
  {
    what: "a selected topic typed over (type-to-edit)",
    async enter(editor) {
      await editor.exec(select("b"));
      await editor.waitFor(keysHeld, { message: "the keys held for 선크림" });
    },
    keys: ["q", "o", "x", "j", "f", "l"], // 배터리
    saved: (root) => topicIn(root, "b").data.text,
    want: "배터리",
    topics: ["숙소 예약", "배터리"],
  },
];

// Each way of closing: what xdotool does right after the last key, whether the page is busy with
// that key meanwhile, and what the test does once xdotool is done.
const WAYS = [
  { what: "Alt+F4 under the window manager", after: ["key", "alt+F4"], busy: false },
  { what: "the window manager's close message", after: [], busy: true, then: () => askToClose() },
  { what: "SIGTERM", after: [], busy: true, then: (editor) => editor.kill("SIGTERM") },
];

for (const way of WAYS)
  for (const field of FIELDS)
    test(`${field.what}, closed by ${way.what} while its last syllable composes: the file holds the whole text once`, async () => {
      const { editor, win } = await imeEditor(ROOT);
      const path = join(editor.dirs.docs, "회의.bmap");
      try {
        // The window manager gives the keys to the window it has focused.
        assert.equal(wm.focusedWindow(), win, "the editor's window has the keyboard focus");
        await field.enter(editor, win);
        if (way.busy) await typeThen(editor, field.keys, way.after);
        else run("xdotool", ["key", "--delay", "120", ...field.keys, ...way.after]);
        await way.then?.(editor);
        await editor.waitForEditorExit({ timeout: 15000 });
        const root = JSON.parse(readFileSync(path, "utf8")).mindMap.root;
        assert.equal(field.saved(root), field.want, `${field.what} in the file`);
        // Every topic's text: the syllable landed in no other field.
        assert.deepEqual(
          root.children.map((c) => c.data.text),
          field.topics ?? ["숙소 예약", "선크림"],
          "the map's topics",
        );
      } finally {
        await editor.close();
      }
    });
