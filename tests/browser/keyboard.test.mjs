// The application's keys in Chromium: which shortcuts act in a field, in the node editor and under
// a dialog; the key tips from Alt to a command; deleting by key with its undo message; find and
// replace as one undo step.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import react from "@vitejs/plugin-react";
import { openEngine, settled, startEnginePage, until } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("keyboard-page", { plugins: [react()] });
});
after(async () => {
  await env?.close();
});

const MAP = {
  data: { text: "중심 주제" },
  children: [
    { data: { text: "banana" }, children: [{ data: { text: "x<y>z" }, children: [] }] },
    { data: { text: "cab" }, children: [] },
    { data: { text: "Apple" }, children: [] },
  ],
};

const ran = (page) => page.evaluate(() => window.ran);
const titles = (page) =>
  page.evaluate(() => {
    const out = [];
    const visit = (r) => {
      out.push(r.data.text);
      (r.children ?? []).forEach(visit);
    };
    visit(window.mindMap.getData());
    return out;
  });

async function open() {
  const page = await openEngine(env);
  await page.evaluate((map) => window.mindMap.setData(map), MAP);
  await settled(page);
  return page;
}

/** Selects the nodes with these texts, as a click or Ctrl+click would. */
const select = (page, texts) =>
  page.evaluate((list) => {
    const r = window.mindMap.renderer;
    const all = [];
    const visit = (n) => {
      all.push(n);
      n.children.forEach(visit);
    };
    visit(r.root);
    r.clearActiveNodeList();
    for (const n of all.filter((n) => list.includes(n.nodeData.data.text))) r.addNodeToActiveList(n);
  }, texts);

const fontWeight = (page, text) =>
  page.evaluate((t) => {
    const visit = (r) => (r.data.text === t ? r : (r.children ?? []).map(visit).find(Boolean));
    return visit(window.mindMap.getData()).data.fontWeight ?? null;
  }, text);

test("in the find box Ctrl+S saves and Ctrl+B stays with the field; outside it Ctrl+B is bold", async () => {
  const page = await open();
  await select(page, ["cab"]);
  await page.keyboard.press("Control+F");
  await until(
    page,
    () => page.evaluate(() => document.activeElement?.classList.contains("find-input")),
    "the find box focused",
  );
  await page.keyboard.type("ab");
  await page.keyboard.press("Control+S");
  await page.keyboard.press("Control+B");
  await settled(page);
  assert.deepEqual(await ran(page), ["save"]);
  assert.equal(await fontWeight(page, "cab"), null);
  assert.equal(await page.inputValue(".find-input"), "ab");

  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("Control+B");
  await until(page, async () => (await fontWeight(page, "cab")) === "bold", "bold outside the field");
  await page.close();
});

test("with the node editor open Ctrl+K opens the palette and F4 does nothing; under a dialog only Ctrl+K acts", async () => {
  const page = await open();
  await select(page, ["cab"]);
  await page.keyboard.press("F2");
  await until(page, () => page.evaluate(() => window.mindMap.textEdit.isShowTextEdit()), "the node editor");
  await page.keyboard.press("F4");
  await page.keyboard.press("Control+K");
  await page.waitForSelector(".modal.palette");
  assert.deepEqual(await ran(page), [], "F4 (one branch only) did not run");

  // The palette is a dialog: Ctrl+S, F1 and Ctrl+H rest, Ctrl+K closes it.
  await page.keyboard.press("Control+S");
  await page.keyboard.press("F1");
  await page.keyboard.press("Control+H");
  await page.keyboard.press("Control+K");
  await until(page, async () => !(await page.$(".modal-backdrop")), "the palette closed");
  assert.deepEqual(await ran(page), []);
  await page.close();
});

test("Alt alone shows the tab letters, W numbers the view tab's commands, 3 clicks the third; a click ends them", async () => {
  const page = await open();
  await page.keyboard.press("Alt+1");
  assert.equal(await page.$("#root.keytips-1"), null, "Alt+1 does not start key tips");
  await page.keyboard.press("Alt");
  await page.waitForSelector("#root.keytips-1");
  await page.keyboard.press("w");
  await page.waitForSelector("#root.keytips-2");
  assert.deepEqual(await page.evaluate(() => window.tabs), ["view"]);
  const badges = () => page.$$eval("[data-keytip-command]", (l) => l.map((b) => b.dataset.keytip).join());
  await until(page, async () => (await badges()) === "1,2,3,4,5", "numbered commands");
  await page.keyboard.press("3");
  await until(page, async () => (await ran(page)).includes("click:level3"), "the third command");
  assert.equal(await page.$("#root[class*='keytips']"), null);
  assert.equal(await page.$("[data-keytip]"), null, "badges removed");

  await page.keyboard.press("Alt");
  await page.waitForSelector("#root.keytips-1");
  await page.mouse.click(600, 500);
  await until(page, async () => !(await page.$("#root.keytips-1")), "key tips off after a click");
  await page.close();
});

test("Delete on three topics says so with an undo that brings them back; in a field it says nothing", async () => {
  const page = await open();
  await select(page, ["cab"]);
  await page.click(".find-input");
  await page.keyboard.press("Delete");
  await settled(page);
  assert.equal((await page.evaluate(() => window.toast())).message, null);
  await page.evaluate(() => document.activeElement.blur());

  await select(page, ["cab", "Apple", "x<y>z"]);
  await page.keyboard.press("Delete");
  await until(
    page,
    async () => (await page.evaluate(() => window.toast())).message === "주제 3개를 지웠습니다",
    "the message",
  );
  assert.deepEqual(await titles(page), ["중심 주제", "banana"]);
  await page.evaluate(() => window.runToastAction());
  await until(page, async () => (await titles(page)).length === 5, "the undo");
  await page.close();
});

test("the message's undo does nothing once the history has moved on", async () => {
  const page = await open();
  await select(page, ["cab"]);
  await page.keyboard.press("Delete");
  await until(
    page,
    async () => (await page.evaluate(() => window.toast())).message === "주제 1개를 지웠습니다",
    "the message",
  );
  await select(page, ["Apple"]);
  await page.keyboard.press("Control+B");
  await until(page, async () => (await fontWeight(page, "Apple")) === "bold", "a later change");
  await until(
    page,
    () => page.evaluate(() => !window.mindMap.command.hasPendingHistory),
    "the later step recorded",
  );
  await page.evaluate(() => window.runToastAction());
  await settled(page);
  assert.equal(await fontWeight(page, "Apple"), "bold");
  assert.deepEqual(await titles(page), ["중심 주제", "banana", "x<y>z", "Apple"]);
  await page.close();
});

test("find and replace counts, replaces every match as one change, and one Ctrl+Z brings all back", async () => {
  const page = await open();
  await page.keyboard.press("Control+H");
  await page.waitForSelector(".replace-dialog");
  assert.equal(await page.textContent(".replace-count"), "맵 전체 주제의 제목에서 찾습니다");
  assert.equal(await page.isDisabled(".replace-dialog .btn.primary"), true);
  await page.keyboard.type("a");
  assert.equal(await page.textContent(".replace-count"), "주제 2개에서 찾음");
  await page.fill(".replace-dialog input >> nth=0", "<y>");
  assert.equal(await page.textContent(".replace-count"), "주제 1개에서 찾음");
  await page.fill(".replace-dialog input >> nth=0", "an");
  await page.fill(".replace-dialog input >> nth=1", "AN");
  await page.press(".replace-dialog input >> nth=1", "Enter");
  await until(page, async () => !(await page.$(".replace-dialog")), "the dialog closed");
  assert.equal((await page.evaluate(() => window.toast())).message, "1곳을 바꿨습니다 · Ctrl+Z 로 되돌리기");
  assert.deepEqual(await titles(page), ["중심 주제", "bANANa", "x<y>z", "cab", "Apple"]);

  await page.keyboard.press("Control+H");
  await page.fill(".replace-dialog input >> nth=0", "a");
  await page.fill(".replace-dialog input >> nth=1", "");
  await page.click(".replace-dialog .btn.primary");
  await until(page, async () => (await titles(page))[3] === "cb", "the second replacement");
  await until(
    page,
    () => page.evaluate(() => !window.mindMap.command.hasPendingHistory),
    "the step recorded",
  );
  await page.click("#map", { position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+Z");
  await until(page, async () => (await titles(page))[3] === "cab", "one undo");
  assert.deepEqual(await titles(page), ["중심 주제", "bANANa", "x<y>z", "cab", "Apple"]);
  await page.close();
});

test("the key-map editor captures Ctrl+Shift+K, warns of the conflict, and the new keys act at once", async () => {
  const page = await openEngine(env, "?keys");
  await page.evaluate((map) => window.mindMap.setData(map), MAP);
  await settled(page);
  const row = "[data-shortcut='save']";
  await page.click(`${row} .keymap-keys`);
  await page.waitForSelector(`${row} .keymap-capture:focus`);
  await page.keyboard.down("Control");
  await page.keyboard.down("Shift");
  assert.ok(await page.$(`${row} .keymap-capture`), "modifiers alone keep waiting");
  await page.keyboard.press("k");
  await page.keyboard.up("Shift");
  await page.keyboard.up("Control");
  await page.waitForSelector(`${row} .keymap-keys.changed`);
  assert.equal(await page.textContent(`${row} .keymap-keys`), "Ctrl+Shift+K");
  assert.deepEqual(await ran(page), [], "the captured press ran nothing");

  await page.click(".keymap-editor input[type=search]");
  await page.keyboard.press("Control+Shift+K");
  assert.deepEqual(await ran(page), ["save"], "the field leaves a global shortcut to the dispatcher");

  // Escape cancels a capture; Ctrl+K given to bold as well makes a conflict in table order.
  await page.click("[data-shortcut='bold'] .keymap-keys");
  await page.keyboard.press("Escape");
  await page.waitForSelector("[data-shortcut='bold'] .keymap-keys:not(.changed)");
  await page.click("[data-shortcut='bold'] .keymap-keys");
  await page.keyboard.press("Control+K");
  await page.waitForSelector(".keymap-conflicts");
  assert.equal(await page.textContent(".keymap-conflicts"), "겹치는 단축키: Ctrl+K: 굵게 · 명령 찾기");
  await page.click("[data-shortcut='bold'] .keymap-reset");
  await until(page, async () => !(await page.$(".keymap-conflicts")), "the default back");
  await page.close();
});

test("the shortcut list finds by initial consonants and says when nothing matches", async () => {
  const page = await open();
  await page.keyboard.press("F1");
  await page.waitForSelector(".shortcut-list input:focus");
  await page.keyboard.type("ㅁㄹ ㅊ");
  assert.deepEqual(await page.$$eval(".shortcut-row", (l) => l.map((r) => r.textContent)), [
    "명령 찾기Ctrl+K",
  ]);
  await page.fill(".shortcut-list input", "zzz");
  assert.equal(await page.textContent(".shortcut-empty"), "“zzz”에 맞는 단축키가 없습니다");
  await page.close();
});
