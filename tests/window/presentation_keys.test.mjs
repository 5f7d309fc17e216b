// Keys during a presentation, typed through the input method: letters change nothing on the map
// and leave no editor behind, and one Escape ends the show.
import { test } from "node:test";
import assert from "node:assert/strict";
import { imeEditor, keysHeld, node, select, textOf, type, useInputMethod } from "./inputMethod.mjs";

useInputMethod();

test("letters during a presentation do nothing, and one Escape ends it", async () => {
  const { editor } = await imeEditor(node("회의", "r", [node("결정", "d"), node("예산", "b")]));
  try {
    await editor.exec(select("d"));
    await editor.waitFor(keysHeld, { message: "the keys held for 결정" });
    type("F5");
    await editor.waitFor(`return window.__mm.demonstrating;`, { message: "the presentation" });
    const step = `return window.__mm.demonstrate.currentStepIndex;`;
    const first = await editor.exec(step);
    // A Latin letter and a Hangul syllable in Hangul mode, then Right: once the next slide shows,
    // the letters before it have been handled.
    type("x", "g", "k", "s", "Right");
    await editor.waitFor(`return window.__mm.demonstrate.currentStepIndex === ${first + 1};`, {
      message: "the next slide",
    });
    assert.equal(await editor.exec(`return window.__mm.textEdit.isShowTextEdit();`), false, "no editor");
    // The topic's text is drawn, not hidden under an editor.
    assert.deepEqual(
      await editor.exec(`return [...window.__mm.renderer.findNodeByUid("d").group.node
        .querySelectorAll(".mm-text-node-wrap")].map((t) => t.style.visibility);`),
      [""],
    );
    type("Escape");
    await editor.waitFor(`return !window.__mm.demonstrating;`, {
      timeout: 10000,
      message: "the show ended by one Escape",
    });
    assert.equal(await editor.exec(textOf("d")), "결정");
  } finally {
    await editor.close();
  }
});
