// Text the user is typing while an agent writes the same map: in the outline's row and in the
// properties panel's fields, as in a topic's text box, what the user typed stays and wins, the
// rest of the surface shows what the agent wrote, and the agent's overruled value is kept in a
// version with the notice.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { useInputMethod } from "./inputMethod.mjs";
import { keys, until } from "./webdriver.mjs";
import { fileTexts, mapPath, node, nodesOf, openShared, versionFiles, versionTexts } from "./sharedMap.mjs";

const ime = useInputMethod();

const TOOK_IN = "외부(Claude)에서 바뀐 내용을 반영했습니다";
const CONFLICT = "같은 곳을 고친 외부 내용은 버전에 남겼습니다";
const told = (text) => `return document.body.innerText.includes(${JSON.stringify(text)});`;

const branches = () => {
  const b3 = node("가지3", "b3");
  b3.data.note = "원래메모";
  return [node("가지1", "b1", [node("손자", "g1")]), node("가지2", "b2"), b3];
};
/** The stored topic with this uid, in the file. */
const fileNode = (editor, uid) =>
  nodesOf(readFileSync(mapPath(editor), "utf8")).find((n) => n.data.uid === uid);
const select = (uid) =>
  `const r = window.__mm.renderer; const n = r.findNodeByUid(${JSON.stringify(uid)});
   r.clearActiveNodeList(); r.addNodeToActiveList(n); r.emitNodeActiveEvent(n);`;
const row = (uid) => `document.querySelector('.outline-view input[data-uid="${uid}"]')`;
const rowValue = (uid) => `return ${row(uid)}?.value;`;

/** A first edit saved, so that the version due is kept and the next one is the agent's. */
async function firstSave(editor) {
  await editor.exec(
    `window.__mm.execCommand("SET_NODE_TEXT", window.__mm.renderer.findNodeByUid("b2"), "가지2 먼저");`,
  );
  await until(() => fileTexts(editor).includes("가지2 먼저"), "the first save");
  await editor.settled();
}

/** The outline shown with the caret at the end of a row. */
async function caretInRow(editor, uid) {
  await editor.exec(select(uid));
  await editor.press([keys.control, keys.shift, "o"]);
  await editor.waitFor(`return !!${row(uid)};`, { message: "the outline" });
  await editor.exec(`const f = ${row(uid)}; f.focus(); f.setSelectionRange(f.value.length, f.value.length);`);
  await editor.waitFor(`return document.activeElement === ${row(uid)};`);
}

test("the outline's row being typed in keeps the user's text over the agent's, which goes to a version; the other rows show the agent's", async () => {
  const { editor, agent, call } = await openShared(branches());
  try {
    await caretInRow(editor, "b3");
    await editor.press("1");
    await until(() => fileNode(editor, "b3")?.data.text === "가지31", "the typed letter saved");
    await editor.settled();
    await call("update_node", { node_id: "b3", text: "에이전트글" });
    await call("update_node", { node_id: "b1", text: "에이전트1" });
    await editor.waitFor(told(TOOK_IN), { timeout: 10000 });
    await editor.waitFor(`return ${row("b1")}?.value === "에이전트1";`, {
      timeout: 5000,
      message: "the row not typed in shows the agent's text",
    });
    assert.equal(await editor.exec(rowValue("b3")), "가지31");
    assert.equal(await editor.exec(`return document.activeElement === ${row("b3")};`), true);
    await editor.press("2");
    await until(() => fileNode(editor, "b3")?.data.text === "가지312", "the user's text saved");
    await editor.settled();
    assert.equal(fileNode(editor, "b1").data.text, "에이전트1");
    assert.ok(versionTexts(editor).includes("에이전트글"), "the agent's text is in a version");
    await editor.waitFor(told(CONFLICT));
    await editor.screenshot("typing-outline-row-kept.png");
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("a row the user clears and removes in the outline leaves the child an agent just added under it", async () => {
  const { editor, agent, call } = await openShared(branches());
  try {
    await caretInRow(editor, "b3");
    await call("add_nodes", { parent_id: "b3", texts: ["에이전트자식"] });
    await editor.waitFor(told(TOOK_IN), { timeout: 10000 });
    await editor.settled();
    for (let i = 0; i < "가지3".length; i++) await editor.press("\uE003");
    await editor.waitFor(`return ${row("b3")}?.value === "";`);
    await editor.press("\uE003");
    await editor.waitFor(`return !${row("b3")};`, { message: "the row removed" });
    await until(() => !fileTexts(editor).includes("가지3"), "the removal saved");
    await editor.settled();
    assert.ok(fileTexts(editor).includes("에이전트자식"), `in the file: ${fileTexts(editor)}`);
    const rows = await editor.exec(
      `return [...document.querySelectorAll(".outline-view input")].map((f) => f.value);`,
    );
    assert.ok(rows.includes("에이전트자식"), `rows: ${rows}`);
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("the panel's note being typed in wins over the agent's note, which goes to a version", async () => {
  const { editor, agent, call } = await openShared(branches());
  try {
    await firstSave(editor);
    await editor.exec(select("b3"));
    await editor.press([keys.control, "t"]);
    const note = `document.querySelector('.props-panel textarea[data-field="note"]')`;
    await editor.waitFor(`return document.activeElement === ${note};`, { message: "the note field" });
    await editor.exec(`const f = ${note}; f.setSelectionRange(0, f.value.length);`);
    await editor.press("사용자메모");
    await editor.waitFor(`return ${note}.value === "사용자메모";`);
    await call("update_node", { node_id: "b3", note: "에이전트메모" });
    await editor.waitFor(told(TOOK_IN), { timeout: 10000 });
    await editor.settled();
    assert.equal(await editor.exec(`return ${note}.value;`), "사용자메모");
    await editor.exec(`${note}.blur();`);
    await until(() => fileNode(editor, "b3")?.data.note === "사용자메모", "the user's note saved");
    assert.ok(
      versionFiles(editor).some((v) => nodesOf(v).some((n) => n.data.note === "에이전트메모")),
      "the agent's note is in a version",
    );
    await editor.waitFor(told(CONFLICT));
    await editor.screenshot("typing-panel-note-kept.png");
  } finally {
    await agent.close();
    await editor.close();
  }
});

test("the panel's title typed through the input method keeps every letter across an agent's write, and wins", async () => {
  const { editor, agent, call } = await openShared(branches(), { prepare: ime.prepare });
  try {
    const win = await ime.focusWindow(editor);
    await firstSave(editor);
    await editor.exec(select("b3"));
    await editor.press([keys.control, "t"]);
    const title = `document.querySelector('.props-panel textarea.props-title')`;
    await editor.waitFor(`return !!${title};`, { message: "the title field" });
    const [x, y] = await editor.exec(`const r = ${title}.getBoundingClientRect();
      return [Math.round(r.left + 40), Math.round(r.top + r.height / 2)];`);
    ime.click(win, x, y);
    await editor.waitFor(`return document.activeElement === ${title};`, { message: "the title's field" });
    await editor.exec(`const f = ${title}; f.setSelectionRange(0, f.value.length);`);
    // 사용자 typed, 자 still composing, when the agent writes.
    ime.type("t", "k", "d", "y", "d", "w", "k");
    await editor.waitFor(`return ${title}.value.startsWith("사용");`, { message: "사용 typed" });
    await call("update_node", { node_id: "b3", text: "에이전트제목" });
    await editor.waitFor(told(TOOK_IN), { timeout: 10000 });
    ime.type("w", "p", "a", "h", "r", "Return");
    await until(
      () => fileNode(editor, "b3")?.data.text === "사용자제목",
      "the user's title saved",
      15000,
    ).catch(async (e) => {
      const shown = await editor.exec(`return ${title}?.value;`);
      assert.fail(`file: ${fileNode(editor, "b3")?.data.text}, field: ${shown} (${e.message})`);
    });
    assert.ok(versionTexts(editor).includes("에이전트제목"), "the agent's title is in a version");
    await editor.waitFor(told(CONFLICT));
  } finally {
    await agent.close();
    await editor.close();
  }
});
