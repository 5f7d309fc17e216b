// Korean typed through a real input method (ibus with its Hangul engine, the 2-set keyboard), key by
// key as a person types, on the ways a user edits a map: on a selected topic, in a new topic, in a
// topic's editor, in the outline and in the find box. Synthetic key events never pass through an
// input method, so the keys go to the X server through xdotool.
import { test } from "node:test";
import assert from "node:assert/strict";
import { keys } from "./webdriver.mjs";
import { clickOn, imeEditor, keysHeld, run, select, textOf, type, useInputMethod } from "./inputMethod.mjs";

useInputMethod();

const childTexts = `return window.__mm.renderer.root.children.map((c) => c.getData("text"));`;

test("Korean and Latin typed through the input method keep every letter, wherever they are typed", async () => {
  const { editor, win } = await imeEditor();
  try {
    const cases = [
      {
        what: "on a selected topic, g k s then Enter gives 한",
        async act() {
          await editor.exec(select("a"));
          await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
          type("g", "k", "s");
          // The syllable composes in place, in the topic's editor.
          await editor.waitFor(
            `return window.__mm.textEdit.isShowTextEdit() && window.__mm.textEdit.getEditText() === "한";`,
            { message: "한 composing in the topic's editor" },
          );
          await editor.screenshot("input-method-composing.png");
          type("Return");
        },
        check: [textOf("a"), "한"],
      },
      {
        what: "the Hangul key on a selected topic switches to Latin, whose first letter is kept",
        async act() {
          await editor.exec(select("a"));
          await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
          type("Hangul", "p", "l", "a", "n", "Return");
        },
        check: [textOf("a"), "plan"],
        // Back to Hangul for the cases after this one.
        async then() {
          await editor.exec(select("a"));
          await editor.waitFor(keysHeld, { message: "the keys held again" });
          type("Hangul");
        },
      },
      {
        what: "Tab, 회의, Enter gives one new topic 회의",
        async act() {
          await editor.exec(select("r"));
          await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
          await editor.press(keys.tab);
          await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, {
            message: "the new topic's editor",
          });
          type("g", "h", "l", "d", "m", "l", "Return");
        },
        check: [childTexts, ["plan", "회의"]],
      },
      {
        what: "F2, then 일 and Backspace during the composition leaves 이",
        async act() {
          await editor.exec(select("a"));
          await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
          type("F2");
          await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, {
            message: "the editor by F2",
          });
          type("d", "l", "f", "BackSpace", "Return");
        },
        check: [textOf("a"), "이"],
      },
      {
        what: "the outline row takes a composed word",
        async act() {
          await editor.exec(select("a"));
          await editor.press([keys.control, keys.shift, "o"]);
          await editor.waitFor(`return !!document.querySelector('.outline-view input[data-uid="a"]');`, {
            message: "the outline",
          });
          // Into the row with a click, as a user goes there; the caret lands after its text.
          const [x, y] = await editor.exec(`const r = document.querySelector(
            '.outline-view input[data-uid="a"]').getBoundingClientRect();
            return [Math.round(r.right - 4), Math.round(r.top + r.height / 2)];`);
          run("xdotool", ["mousemove", "--window", win, x, y, "click", "1"]);
          await editor.waitFor(`return document.activeElement?.dataset?.uid === "a";`, {
            message: "the row's field",
          });
          type("g", "k", "s");
        },
        check: [`return document.querySelector('.outline-view input[data-uid="a"]')?.value;`, "이한"],
      },
      {
        what: "the find box takes a composed word",
        async act() {
          await clickOn(editor, win, ".find-input");
          await editor.waitFor(`return document.activeElement?.classList.contains("find-input");`, {
            message: "the find box",
          });
          type("q", "h", "r", "h");
        },
        check: [`return document.querySelector(".find-input")?.value;`, "보고"],
      },
    ];
    for (const c of cases) {
      await c.act();
      const [script, want] = c.check;
      const wantText = JSON.stringify(want);
      await editor
        .waitFor(`return JSON.stringify((() => { ${script} })()) === ${JSON.stringify(wantText)};`, {
          timeout: 15000,
          message: c.what,
        })
        .catch(async (e) => {
          const got = await editor.exec(script);
          assert.fail(`${c.what}: got ${JSON.stringify(got)}, wanted ${wantText} (${e.message})`);
        });
      await c.then?.();
    }
  } finally {
    await editor.close();
  }
});
