// Keys on the map that are not text, typed in Hangul mode through the real input method: the key
// tips, Escape, and a letter with several topics selected. Where the map holds the keys in an unseen
// editable element, the input method sees these keys too; none of them may leave text behind or
// change the input mode.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  clickOn,
  imeEditor,
  keysHeld,
  node,
  run,
  select,
  textOf,
  type,
  useInputMethod,
} from "./inputMethod.mjs";

// One input method serves the file, and its mode outlives each editor. A fault that turns Hangul
// mode off fails the tests after it (their syllables do not come), so the test whose check would
// hold in Latin mode too, the one with several topics, runs first.
useInputMethod();

const ROOT = node("회의", "r", [node("민수", "m"), node("지영", "j"), node("예산", "b")]);
const childTexts = `return window.__mm.renderer.root.children.map((c) => c.getData("text"));`;
const editing = `return window.__mm.textEdit.isShowTextEdit();`;

/** Selects a topic and waits until its keys are held and the shell has heard of it. */
async function holdKeysOn(editor, uid) {
  await editor.exec(select(uid));
  await editor.waitFor(keysHeld, { message: `the keys held for ${uid}` });
  // A round trip through the bridge: the shell has taken every message the page sent before it.
  await editor.exec(`await window.__BM_INTERNALS__.window.isVisible();`);
}

/** Waits until `script` answers `want`, failing with what it answered last. */
async function expectState(editor, script, want, what) {
  const wantText = JSON.stringify(want);
  await editor
    .waitFor(`return JSON.stringify((() => { ${script} })()) === ${JSON.stringify(wantText)};`, {
      timeout: 15000,
      message: what,
    })
    .catch(async (e) => {
      const got = await editor.exec(script);
      assert.fail(`${what}: got ${JSON.stringify(got)}, wanted ${wantText} (${e.message})`);
    });
}

test("a letter typed with several topics selected leaves nothing behind: Backspace deletes them", async () => {
  const { editor } = await imeEditor(ROOT);
  try {
    await holdKeysOn(editor, "m");
    await editor.exec(`const r = window.__mm.renderer;
      const j = r.findNodeByUid("j"); r.addNodeToActiveList(j); r.emitNodeActiveEvent(j);`);
    await editor.waitFor(`return window.__mm.renderer.activeNodeList.length === 2;`);
    type("r");
    await editor.exec(`await window.__mm.whenSettled?.();`);
    assert.equal(await editor.exec(editing), false, "no editor opened by the letter");
    type("BackSpace");
    await expectState(editor, childTexts, ["예산"], "the first Backspace");
    assert.equal(
      await editor.exec(
        `return [...document.querySelectorAll("[contenteditable]")].map((e) => e.textContent).join("");`,
      ),
      "",
      "no text left in an editable element",
    );
  } finally {
    await editor.close();
  }
});

const findBox = `return document.querySelector(".find-input").value;`;

// Where the keys are when Alt is pressed.
const KEY_TIP_PLACES = [
  {
    what: "a selected topic",
    async enter(editor) {
      await holdKeysOn(editor, "m");
    },
    text: textOf("m"),
    before: "민수",
    after: "한",
  },
  {
    what: "the topic's open editor",
    async enter(editor) {
      await holdKeysOn(editor, "m");
      type("F2");
      await editor.waitFor(editing, { message: "the editor by F2" });
    },
    text: `return window.__mm.textEdit.isShowTextEdit() ? window.__mm.textEdit.getEditText() : null;`,
    before: "민수",
    // F2 selects the whole text: the syllable takes its place.
    after: "한",
  },
  {
    what: "the find box",
    async enter(editor, win) {
      await clickOn(editor, win, ".find-input");
      await editor.waitFor(`return document.activeElement?.classList.contains("find-input");`, {
        message: "the find box",
      });
    },
    text: findBox,
    before: "",
    after: "한",
  },
];

for (const place of KEY_TIP_PLACES) {
  test(`key tips in Hangul mode from ${place.what}: W chooses the tab, nothing is typed, and the keys come back`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    try {
      await place.enter(editor, win);
      type("Alt_L");
      await editor.waitFor(`return !!document.querySelector("#root.keytips-1");`, {
        message: "the tab letters",
      });
      // The input method would make the letter ㅈ: the tab is read from the physical key.
      type("w");
      await editor.waitFor(
        `return !!document.querySelector("#root.keytips-2 .rb-strip[data-shown-tab='view'] [data-keytip]");`,
        { message: "the view tab's command keys after W" },
      );
      await expectState(editor, place.text, place.before, "the text while the key tips show");
      type("Escape");
      await editor.waitFor(`return !document.querySelector("#root.keytips-1, #root.keytips-2");`);
      // The keys are back where they were, in Hangul mode still.
      type("g", "k", "s");
      await expectState(editor, place.text, place.after, "g k s after the key tips");
    } finally {
      await editor.close();
    }
  });
}

test("key tips in Hangul mode: a command's letter presses its button, and nothing reaches the topic", async () => {
  const { editor } = await imeEditor(ROOT);
  try {
    await holdKeysOn(editor, "m");
    type("Alt_L");
    await editor.waitFor(`return !!document.querySelector("#root.keytips-1");`, {
      message: "the tab letters",
    });
    type("w");
    const panel = ".rb-strip button[aria-label^='속성 패널']";
    await editor.waitFor(`return !!document.querySelector("${panel}[data-keytip]");`, {
      message: "the view tab's command keys",
    });
    const key = await editor.exec(`return document.querySelector("${panel}").getAttribute("data-keytip");`);
    assert.match(key, /^[A-Z]$/, "the properties panel's key is a letter");
    type(key.toLowerCase());
    await editor.waitFor(
      `return document.querySelector("${panel}")?.getAttribute("aria-pressed") === "true";`,
      {
        message: `the properties panel shown by ${key}`,
      },
    );
    assert.equal(await editor.exec(editing), false, "no editor opened by the keys");
    await expectState(editor, textOf("m"), "민수", "the topic's text");
  } finally {
    await editor.close();
  }
});

const ESCAPES = [
  {
    what: "Escape on a selected topic",
    async act(editor) {
      await holdKeysOn(editor, "j");
      type("Escape");
    },
  },
  {
    what: "Escape closing a topic's context menu",
    async act(editor, win) {
      await holdKeysOn(editor, "j");
      const [x, y] = await editor.exec(`
        const r = window.__mm.renderer.findNodeByUid("j").group.node.getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
      run("xdotool", ["mousemove", "--window", win, x, y, "click", "3"]);
      await editor.waitFor(`return !!document.querySelector("[data-context-menu='node']");`, {
        message: "the topic's menu",
      });
      type("Escape");
      await editor.waitFor(`return !document.querySelector("[data-context-menu]");`, {
        message: "the menu closed by Escape",
      });
    },
  },
];

for (const c of ESCAPES) {
  test(`${c.what} leaves Hangul mode on`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    try {
      await c.act(editor, win);
      await holdKeysOn(editor, "j");
      type("g", "k", "s", "Return");
      await expectState(editor, textOf("j"), "한", `${c.what}, then g k s`);
    } finally {
      await editor.close();
    }
  });
}
