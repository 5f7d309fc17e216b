// Dialogs hold the keyboard: one takes the focus when it opens, Tab and Shift+Tab stay inside it,
// and the focus goes back where it was when it closes — to the map's keys for a dialog opened by a
// key on a selected topic, to the button for one opened by a click. Keys typed through the input
// method, as a user's are.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  clickOn,
  imeEditor,
  keysHeld,
  node,
  select,
  textOf,
  type,
  typeAll,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const dialog = (css) => `document.querySelector(${JSON.stringify(css)})`;
const focusIn = (css) => `return !!${dialog(css)}?.contains(document.activeElement);`;
const stops = (
  css,
) => `return [...${dialog(css)}.querySelectorAll("button:not(:disabled), a[href], input, select, textarea, [tabindex]:not([tabindex='-1'])")]
  .filter((e) => e.getClientRects().length).length;`;
const focused = `const a = document.activeElement; return a ? a.outerHTML.slice(0, 100) : null;`;

/** Tab once past every stop, then Shift+Tab once past the first: the focus never leaves `css`. */
async function tabStaysIn(editor, css, what) {
  await editor.waitFor(focusIn(css), { message: `${what}: the focus in the dialog when it opens` });
  const n = await editor.exec(stops(css));
  assert.ok(n > 1, `${what}: the dialog has controls`);
  for (const [keys, label] of [
    [Array(n + 1).fill("Tab"), `Tab ${n + 1} times`],
    [Array(n + 1).fill("shift+Tab"), `Shift+Tab ${n + 1} times`],
  ]) {
    await typeAll(editor, ...keys);
    assert.ok(
      await editor.exec(focusIn(css)),
      `${what}: after ${label} the focus is on ${await editor.exec(focused)}`,
    );
  }
}

test("the template gallery opened by its key on a topic holds the keys, and gives them back to the map", async () => {
  const { editor } = await imeEditor(node("회의", "r", [node("예산", "b")]));
  try {
    await editor.exec(select("b"));
    await editor.waitFor(keysHeld, { message: "the keys held for 예산" });
    type("ctrl+shift+n");
    await tabStaysIn(editor, ".templates-dialog", "the template gallery");
    type("Escape");
    await editor.waitFor(`return !${dialog(".templates-dialog")};`, { message: "the gallery closed" });
    await editor.waitFor(keysHeld, { message: "the keys back on the map" });
    type("g", "k", "s", "Return");
    await editor.waitFor(`return (() => { ${textOf("b")} })() === "한";`, {
      message: "한 typed on 예산 after the gallery",
    });
  } finally {
    await editor.close();
  }
});

test("the settings page opened by a click holds the keys, and gives them back to its button", async () => {
  const { editor, win } = await imeEditor();
  try {
    const gear = 'button[title="설정"]';
    await clickOn(editor, win, gear);
    await editor.waitFor(`return !!${dialog(".settings-page")};`, { message: "the settings page" });
    await tabStaysIn(editor, ".settings-page", "the settings page");
    type("Escape");
    await editor.waitFor(`return !${dialog(".settings-page")};`, { message: "the settings page closed" });
    await editor.waitFor(
      `return document.activeElement?.matches(${JSON.stringify(gear)}) && document.activeElement.getClientRects().length > 0;`,
      { message: "the focus back on the gear" },
    );
  } finally {
    await editor.close();
  }
});
