// An agent asking the editor to open the map the user is working in (the MCP tool open_map, which
// hands `--open` to the running editor): the window comes forward and nothing else changes, not the
// text box being typed in through the input method, nor the undo history.
import { test } from "node:test";
import assert from "node:assert/strict";
import { keysHeld, select, typeAll, useInputMethod } from "./inputMethod.mjs";
import { until } from "./webdriver.mjs";
import { fileTexts, node, openShared, pageAdd, shownHas } from "./sharedMap.mjs";

const ime = useInputMethod();

const history = `const c = window.__mm.command; return [c.history.length, c.activeHistoryIndex];`;
const boxText = `const t = window.__mm.textEdit;
  return t.isShowTextEdit() && t.getCurrentEditNode()?.uid === "c0" ? t.getEditText() : null;`;
const boxHolds = (text) => `return (() => { ${boxText} })() === ${JSON.stringify(text)};`;
const shownTexts = `const texts = [];
  const walk = (n) => { texts.push(n.data.text); (n.children ?? []).forEach(walk); };
  walk(window.__mm.getData());
  return texts.sort();`;

test("open_map of the map being typed in keeps the text box with every letter and the undo history", async () => {
  const { editor, agent, add, call } = await openShared([node("처음", "c0")], { prepare: ime.prepare });
  try {
    await ime.focusWindow(editor);
    await add("에이전트");
    await editor.waitFor(shownHas("에이전트"), { timeout: 10000, message: "the agent's topic taken in" });
    await editor.settled();
    for (const text of ["U1", "U2", "U3"])
      await editor.exec(`${pageAdd(text)} window.__mm.command.flushPendingHistory();`);
    await until(() => fileTexts(editor).includes("U3"), "the user's topics saved");
    await editor.settled();
    const steps = await editor.exec(history);

    await editor.exec(select("c0"));
    await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
    ime.type("g", "k", "s");
    await editor.waitFor(boxHolds("한"), { message: "한 in the topic's text box" });
    await editor.exec(`window.__openAsked = 0;
      await window.__BM_INTERNALS__.listen("open-map", () => window.__openAsked++);`);
    await call("open_map", {});
    await editor.waitFor(`return window.__openAsked > 0;`, {
      timeout: 20000,
      message: "the editor asked to open the map",
    });
    await editor.settled();
    assert.equal(await editor.exec(boxText), "한", "the text box stays open with what was typed");
    assert.deepEqual(await editor.exec(history), steps, "the undo history is unchanged");

    ime.type("r", "k", "d");
    await editor.waitFor(boxHolds("한강"), { message: "the next letters in the text box" });
    ime.type("Return");
    await until(() => fileTexts(editor).includes("한강"), "the typed text saved");
    await editor.settled();
    // Undo takes back the user's own steps: the text, then U3, U2 and U1; the agent's topic stays.
    for (let i = 0; i < 4; i++) await typeAll(editor, "ctrl+z");
    await editor
      .waitFor(
        `return JSON.stringify((() => { ${shownTexts} })()) === ${JSON.stringify(
          JSON.stringify(["공동", "에이전트", "처음"].sort()),
        )};`,
      )
      .catch(async () =>
        assert.fail(`after four undos the map shows ${JSON.stringify(await editor.exec(shownTexts))}`),
      );
  } finally {
    await agent.close();
    await editor.close();
  }
});
