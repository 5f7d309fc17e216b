// The find box opened in the middle of an edit, typed through the input method: leaving it gives the
// keys back to the open editor, where the caret was, so nothing typed before or after is lost.
import { test } from "node:test";
import assert from "node:assert/strict";
import { imeEditor, keysHeld, node, select, textOf, type, useInputMethod } from "./inputMethod.mjs";

useInputMethod();

const editing = `return window.__mm.textEdit.isShowTextEdit();`;
const inFind = `return document.activeElement?.classList.contains("find-input");`;

test("typing goes on in the open editor after the find box is left with Escape", async () => {
  const { editor } = await imeEditor(node("회의", "r", [node("민수", "m")]));
  try {
    const cases = [
      {
        what: "Latin: F2, End, a b, Ctrl+F, Escape, c d, Enter",
        // The engine starts in Hangul mode: the Hangul key in the editor switches it to Latin.
        before: ["Hangul", "a", "b"],
        after: ["c", "d"],
        want: "민수abcd",
      },
      {
        // Escape in a text field is the Hangul engine's key to Latin: the user switches back.
        what: "Korean typed after the find box closes",
        before: ["a"],
        after: ["Hangul", "g", "k", "s", "r", "k"],
        want: "민수a한가",
      },
    ];
    for (const c of cases) {
      await editor.exec(
        `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("m"), "민수", false);`,
      );
      await editor.exec(select("m"));
      await editor.waitFor(keysHeld, { message: `${c.what}: the keys held for 민수` });
      type("F2");
      await editor.waitFor(editing, { message: `${c.what}: the editor by F2` });
      type("End", ...c.before, "ctrl+f");
      await editor.waitFor(inFind, { message: `${c.what}: the find box` });
      type("Escape");
      await editor.waitFor(`return !(() => { ${inFind} })();`, { message: `${c.what}: the find box left` });
      type(...c.after, "Return");
      await editor.waitFor(`return !(() => { ${editing} })();`, { message: `${c.what}: the edit ended` });
      assert.equal(await editor.exec(textOf("m")), c.want, c.what);
    }
  } finally {
    await editor.close();
  }
});
