// Keys on the map that are not text, typed in Hangul mode through the real input method: the key
// tips, Escape, and a letter with several topics selected. Where the map holds the keys in an unseen
// editable element, the input method sees these keys too; none of them may leave text behind or
// change the input mode.
import { test } from "node:test";
import assert from "node:assert/strict";
import { imeEditor, keysHeld, node, run, select, textOf, type, useInputMethod } from "./inputMethod.mjs";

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

test("key tips in Hangul mode: the letters choose tabs and commands, and no key reaches the topic", async () => {
  const { editor } = await imeEditor({ root: ROOT });
  try {
    // Alt, W: the view tab, read from the physical key though the input method makes it ㅈ.
    await holdKeysOn(editor, "m");
    type("Alt_L");
    await editor.waitFor(`return !!document.querySelector("#root.keytips-1");`, {
      message: "the tab letters",
    });
    type("w");
    await editor.waitFor(
      `return !!document.querySelector("#root.keytips-2 .rb-strip[data-shown-tab='view'] [data-keytip]");`,
      { message: "the view tab's command keys after W" },
    );
    assert.equal(await editor.exec(editing), false, "no editor opened by W");
    type("Escape");
    await editor.waitFor(`return !document.querySelector("#root.keytips-1, #root.keytips-2");`);

    // Alt, O and the bold button's key (a letter, where the format tab has that many commands).
    await holdKeysOn(editor, "m");
    type("Alt_L");
    await editor.waitFor(`return !!document.querySelector("#root.keytips-1");`, {
      message: "the tab letters",
    });
    type("o");
    await editor.waitFor(
      `return !!document.querySelector(".rb-strip[data-shown-tab='format'] [data-keytip]");`,
      {
        message: "the format tab's command keys after O",
      },
    );
    const bold = await editor.exec(
      `return document.querySelector(".rb-strip button[aria-label^='굵게']").getAttribute("data-keytip");`,
    );
    type(bold.toLowerCase());
    await expectState(
      editor,
      `return window.__mm.renderer.findNodeByUid("m").getData("fontWeight");`,
      "bold",
      `the bold button's key ${bold}`,
    );
    assert.equal(await editor.exec(editing), false, "no editor opened by the keys");
    await expectState(editor, textOf("m"), "민수", "the topic's text");
  } finally {
    await editor.close();
  }
});

// Each case in an editor of its own: a case that turned Hangul mode off does not pass it on.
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
    const { editor, win } = await imeEditor({ root: ROOT });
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

test("a letter typed with several topics selected leaves nothing behind: Backspace deletes them", async () => {
  const { editor } = await imeEditor({ root: ROOT });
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
