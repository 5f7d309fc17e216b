// Where the keys go after a button or the settings page had them: a click on a topic, or a change of
// selection, gives them back to the map, so that a letter typed through the input method opens the
// selected topic's editor, and nothing typed collects unseen.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  clickOn,
  clickTopic,
  imeEditor,
  node,
  textOf,
  type,
  typeAll,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const map = node("회의", "r", [node("예산", "b", [node("일정", "c")])]);
const editing = `return window.__mm.textEdit.isShowTextEdit();`;
const selected = `return window.__mm.renderer.activeNodeList.map((n) => n.uid);`;
// The node editor's element holds no text the user cannot see.
const nothingUnseen = `const el = document.querySelector(".mm-node-edit-wrap");
  return !el || window.__mm.textEdit.isShowTextEdit() || el.textContent === "";`;

/** A click on the ribbon's 복사, which keeps the focus, once nothing is being edited. */
async function focusOnCopy(editor, win, what) {
  const copyButton = '.rb-btn[aria-label^="복사"]';
  await clickOn(editor, win, copyButton);
  await editor.waitFor(
    `return document.activeElement?.matches(${JSON.stringify(copyButton)}) && !window.__mm.textEdit.isShowTextEdit();`,
    { message: `${what}: the focus on 복사` },
  );
}

test("after a ribbon button or the settings page had the keys, typing on a topic edits it", async () => {
  const { editor, win } = await imeEditor(map);
  try {
    const cases = [
      {
        what: "a click on the topic after the ribbon's 복사",
        async act() {
          await clickTopic(editor, win, "b");
          await focusOnCopy(editor, win, this.what);
          await clickTopic(editor, win, "b");
        },
        uid: "b",
      },
      {
        what: "a change of selection by an arrow key after the ribbon's 복사",
        async act() {
          await clickTopic(editor, win, "b");
          await focusOnCopy(editor, win, this.what);
          type("Right");
          await editor.waitFor(`return (() => { ${selected} })().join() === "c";`, {
            message: "일정 selected by Right",
          });
        },
        uid: "c",
      },
      {
        what: "a click on the topic after the settings page was opened and closed with the mouse",
        async act() {
          await clickOn(editor, win, 'button[title="설정"]');
          await editor.waitFor(`return !!document.querySelector(".settings-page");`, { message: "settings" });
          await clickOn(editor, win, '.settings-head button[aria-label="닫기"]');
          await editor.waitFor(`return !document.querySelector(".settings-page");`, {
            message: "settings closed",
          });
          await clickTopic(editor, win, "b");
        },
        uid: "b",
      },
    ];
    for (const c of cases) {
      await c.act();
      // x, then a Hangul syllable: each opens the editor or goes on in it, never into hiding.
      type("x");
      await editor
        .waitFor(editing, { timeout: 10000, message: `${c.what}: the editor opened by x` })
        .catch(async (e) => {
          const unseen = await editor.exec(
            `return document.querySelector(".mm-node-edit-wrap")?.textContent;`,
          );
          assert.fail(
            `${e.message}; focus on ${await editor.exec(`return document.activeElement?.outerHTML.slice(0, 80);`)}, unseen text ${JSON.stringify(unseen)}`,
          );
        });
      type("g", "k", "s", "Return");
      await editor.waitFor(`return !window.__mm.textEdit.isShowTextEdit();`, {
        message: `${c.what}: edit ended`,
      });
      assert.equal(await editor.exec(textOf(c.uid)), "ㅌ한", c.what);
      assert.ok(await editor.exec(nothingUnseen), `${c.what}: no text left unseen`);
    }
  } finally {
    await editor.close();
  }
});

test("letters typed while a button keeps the focus collect nowhere", async () => {
  const { editor, win } = await imeEditor(map);
  try {
    const cases = [
      { what: "after the keys stood by for a topic", async act() {} },
      {
        what: "after an edit",
        async act() {
          type("F2");
          await editor.waitFor(editing, { message: "the editor by F2" });
        },
      },
    ];
    for (const c of cases) {
      await clickTopic(editor, win, "b");
      await c.act();
      await focusOnCopy(editor, win, c.what);
      await typeAll(editor, "x", "y");
      assert.ok(
        await editor.exec(nothingUnseen),
        `${c.what}: unseen text ${JSON.stringify(await editor.exec(`return document.querySelector(".mm-node-edit-wrap")?.textContent;`))}`,
      );
      assert.equal(await editor.exec(textOf("b")), "예산", c.what);
    }
  } finally {
    await editor.close();
  }
});
