// Text being typed in a relation line's text box, in the note or in an outline row reaches the file
// however the user ends or saves: the window manager's close message (as a task bar or the window
// list sends it), Alt+F4 through a real window manager, SIGTERM (a logout), Ctrl+S. Typed through
// the real input method (ibus with its Hangul engine), the last syllable finished (Right) or still
// composing; Ctrl+S also keeps a version of it and says so, and the field stays open for more typing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { askToClose, until } from "./webdriver.mjs";
import {
  centre,
  clickAt,
  css,
  imeEditor,
  keysHeld,
  node,
  openPanelField,
  run,
  select,
  useInputMethod,
} from "./inputMethod.mjs";
import { useWindowManager } from "./windowManager.mjs";

useInputMethod();
const wm = useWindowManager();

const SAVED_WITH_VERSION = "저장하고 버전을 남겼습니다 · 파일 › 버전 기록";
const ROOT = node("여행", "r", [
  {
    data: { text: "숙소 예약", uid: "a", associativeLineTargets: ["b"], associativeLineText: { b: "연결" } },
    children: [],
  },
  node("선크림", "b"),
]);

const LINE_BOX = ".associative-line-text-edit-warp";
const OUTLINE_ROW = css(`.outline-view input[data-uid="a"]`);

// How each field is entered, the keys typed in it, what it then holds, and where the file keeps that.
const FIELDS = {
  "a relation line's text": {
    async enter(editor, win) {
      const at = await centre(
        editor,
        `document.querySelector(".mm-associative-line-text")`,
        "the relation line's text",
      );
      run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
      await editor.waitFor(
        `const box = document.querySelector(${JSON.stringify(LINE_BOX)});
         return !!box && box === document.activeElement;`,
        { message: "the relation line's text box" },
      );
      run("xdotool", ["key", "End"]);
    },
    keys: ["space", "d", "h", "s", "m", "f"], // " 오늘"
    el: css(LINE_BOX),
    text: "연결 오늘",
    stored: (a) => a.associativeLineText?.b,
  },
  "the note": {
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: ["q", "k", "e", "k", "space", "w", "j", "s", "a", "k", "d"], // 바다 전망
    el: css("[data-field=note]"),
    text: "바다 전망",
    stored: (a) => a.note,
  },
  "an outline row": {
    async enter(editor, win) {
      await editor.exec(select("a"));
      await editor.waitFor(keysHeld, { message: "the keys held for 숙소 예약" });
      run("xdotool", ["key", "ctrl+shift+o"]);
      await clickAt(editor, win, OUTLINE_ROW, "the outline row");
      run("xdotool", ["key", "End"]);
    },
    keys: ["space", "d", "h", "s", "m", "f"], // " 오늘"
    el: OUTLINE_ROW,
    text: "숙소 예약 오늘",
    stored: (a) => a.text,
  },
};

/** The text the field shows now. */
const shown = (editor, field) =>
  editor.exec(`const el = ${field.el}; return el ? (el.value ?? el.innerText.replace(/\\n$/, "")) : null;`);

const LAST = {
  finished: ["Right"],
  composing: [],
};

/** The topic "숙소 예약" in a stored map's text. */
const topicA = (text) => JSON.parse(text).mindMap.root.children.find((c) => c.data.uid === "a").data;

const versionFiles = (docs) => {
  const dir = join(docs, ".버전", "회의");
  try {
    return readdirSync(dir)
      .filter((f) => f.endsWith(".bmap"))
      .map((f) => join(dir, f));
  } catch {
    return [];
  }
};

/** A version's time, from its name. */
const versionTime = (path) => Number(basename(path, ".bmap"));

/** What the field's text is in the file after the editor ended. */
async function afterExit(editor, field, path) {
  await editor.waitForEditorExit({ timeout: 20000 });
  return field.stored(topicA(readFileSync(path, "utf8")));
}

const WAYS = {
  async "the window manager's close message"(editor, field, path) {
    askToClose();
    assert.equal(await afterExit(editor, field, path), field.text, "the file holds what was typed");
  },
  async "Alt+F4"(editor, field, path) {
    wm.altF4();
    assert.equal(await afterExit(editor, field, path), field.text, "the file holds what was typed");
  },
  // A logout's or a shutdown's.
  async SIGTERM(editor, field, path) {
    editor.kill("SIGTERM");
    assert.equal(await afterExit(editor, field, path), field.text, "the file holds what was typed");
  },
  async "Ctrl+S"(editor, field, path) {
    const before = versionFiles(editor.dirs.docs).length;
    run("xdotool", ["key", "ctrl+s"]);
    await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(SAVED_WITH_VERSION)});`, {
      message: "the save's message",
    });
    assert.equal(
      field.stored(topicA(readFileSync(path, "utf8"))),
      field.text,
      "the file holds what was typed",
    );
    // The save may first keep the file it replaces; the version Ctrl+S keeps is the newest.
    const versions = versionFiles(editor.dirs.docs);
    assert.ok(versions.length > before, "a version kept");
    const newest = versions.toSorted((x, y) => versionTime(y) - versionTime(x))[0];
    assert.equal(field.stored(topicA(readFileSync(newest, "utf8"))), field.text, "the version holds it");
    // The field stays open with what was typed, once.
    assert.equal(await shown(editor, field), field.text, "the field shows what was typed");
    assert.ok(await editor.exec(`return ${field.el} === document.activeElement;`), "the field has the focus");
  },
};

for (const [name, field] of Object.entries(FIELDS))
  for (const [how, way] of Object.entries(WAYS))
    for (const [last, end] of Object.entries(LAST))
      test(`${name} typed (${last}), then ${how}: the file holds it`, async () => {
        const { editor, win } = await imeEditor(ROOT);
        const path = join(editor.dirs.docs, "회의.bmap");
        try {
          await field.enter(editor, win);
          run("xdotool", ["key", "--delay", "120", ...field.keys, ...end]);
          // The page has what was typed (the last syllable still composing, where it is).
          await until(
            async () => (await shown(editor, field)) === field.text,
            `${name}: ${field.text} shown`,
          );
          await way(editor, field, path);
        } finally {
          await editor.close();
        }
      });

// Typed and left alone: "저장됨" shows only while the file holds the text; left by a click on the
// central topic, the text reaches the file and the status says so.
for (const [name, field] of Object.entries(FIELDS))
  test(`${name} typed and left alone: "저장됨" only once the file holds it`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    const path = join(editor.dirs.docs, "회의.bmap");
    const status = () => editor.exec(`return document.querySelector(".save-state")?.textContent?.trim();`);
    const stored = () => field.stored(topicA(readFileSync(path, "utf8"))) ?? "";
    try {
      await field.enter(editor, win);
      run("xdotool", ["key", "--delay", "120", ...field.keys, "Right"]);
      await until(async () => (await shown(editor, field)) === field.text, `${name}: ${field.text} shown`);
      // Longer than the autosave's wait and its every-2-s save while typing.
      const claims = [];
      for (const end = Date.now() + 5000; Date.now() < end;) {
        const said = await status();
        if (said === "저장됨") claims.push(stored());
      }
      assert.deepEqual(
        claims.filter((s) => s !== field.text),
        [],
        "no 저장됨 while the file lacks the text",
      );
      const at = await centre(
        editor,
        `window.__mm.renderer.findNodeByUid("r")?.group?.node`,
        "the central topic",
      );
      run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "1"]);
      await until(() => stored() === field.text, `${name}: the file holds ${field.text}`);
      await editor.waitFor(
        `return document.querySelector(".save-state")?.textContent?.trim() === "저장됨";`,
        {
          message: "저장됨 once it is in the file",
        },
      );
    } finally {
      await editor.close();
    }
  });
