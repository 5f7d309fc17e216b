// Editing in Chromium with the editor's engine: keys insert, delete and edit nodes, typing starts
// editing, undo and redo, arrows move the selection, a right-button drag selects, zoom; each
// changes the drawn map, and changes to the map are announced.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openEngine, settled, startEnginePage, until } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("editing-page");
});
after(async () => {
  await env?.close();
});

const drawn = (page) => page.evaluate(() => window.drawnTexts());
const changes = (page) => page.evaluate(() => window.dataChanges);
const selected = (page) =>
  page.evaluate(() => window.mindMap.renderer.activeNodeList.map((n) => n.nodeData.data.text));
const editing = (page) => page.evaluate(() => window.mindMap.textEdit.isShowTextEdit());

/** Waits until every render, selection event and undo snapshot of the engine has run. */
/**
 * Waits until the check passes: after each settled engine it checks again, then lets the browser
 * draw a frame (input reaches the page between frames), until a deadline.
 */
async function centre(page, text) {
  return page.evaluate((t) => {
    const list = [];
    const visit = (n) => {
      list.push(n);
      n.children.forEach(visit);
    };
    visit(window.mindMap.renderer.root);
    const node = list.find((n) => n.nodeData.data.text === t);
    const r = window.mindMap.el.getBoundingClientRect();
    const b = node.getRect();
    return { x: r.left + b.left + b.width / 2, y: r.top + b.top + b.height / 2 };
  }, text);
}

async function setMap(page, root) {
  await page.evaluate((data) => {
    window.mindMap.setData(data);
  }, root);
  await until(page, async () => (await drawn(page)).length > 1, "the map");
  await settled(page);
}

test("keys insert, edit and delete nodes; typing edits; undo and redo", async () => {
  const page = await openEngine(env);
  await settled(page);
  const root = await centre(page, "중심 주제");
  await page.mouse.click(root.x, root.y);
  await until(page, async () => (await selected(page))[0] === "중심 주제", "the root selected");

  let before = await changes(page);
  await page.keyboard.press("Tab");
  await until(page, () => editing(page), "the new node's editor");
  await page.keyboard.type("Alpha");
  await page.keyboard.press("Enter");
  await until(page, async () => (await drawn(page)).includes("Alpha"), "Alpha drawn");
  await until(page, async () => (await changes(page)) > before, "data_change");
  assert.equal(await editing(page), false);

  await page.keyboard.press("Enter");
  await until(page, () => editing(page), "the sibling's editor");
  await page.keyboard.type("Beta");
  await page.keyboard.press("Shift+Enter");
  await page.keyboard.type("Two");
  await page.keyboard.press("Enter");
  await until(page, async () => (await drawn(page)).includes("Beta\nTwo"), "a two-line node");
  assert.deepEqual(await drawn(page), ["중심 주제", "Alpha", "Beta\nTwo"]);
  // Changes within the history's 100 ms window make one step: let this one be recorded first.
  await until(
    page,
    () => page.evaluate(() => window.mindMap.command.hasPendingHistory === false),
    "the step",
  );

  before = await changes(page);
  await page.keyboard.press("Delete");
  await until(page, async () => (await drawn(page)).length === 2, "Beta removed");
  assert.deepEqual(await selected(page), ["Alpha"]);
  await until(page, async () => (await changes(page)) > before, "data_change after delete");

  // Changes within the history's 100 ms window make one step; the next edit is a step of its own.
  before = await changes(page);
  await page.keyboard.press("F2");
  await until(page, () => editing(page), "F2 editor");
  await page.keyboard.type("Gamma");
  // Counted before the commit: on a loaded machine the change can be announced before the drawing
  // is seen, and a count taken after it would wait for a change that already came.
  before = await changes(page);
  await page.keyboard.press("Enter");
  await until(page, async () => (await drawn(page)).includes("Gamma"), "F2 edit committed");
  await until(page, async () => (await changes(page)) > before, "data_change after F2 edit");

  await page.keyboard.press("k");
  await until(page, () => editing(page), "typing opens the editor");
  await page.keyboard.type("ilo");
  await page.keyboard.press("Enter");
  await until(page, async () => (await drawn(page)).includes("kilo"), "typed text");

  before = await changes(page);
  await page.keyboard.press("Control+z");
  await until(page, async () => (await drawn(page)).includes("Gamma"), "undo");
  await page.keyboard.press("Control+y");
  await until(page, async () => (await drawn(page)).includes("kilo"), "redo");
  assert.ok((await changes(page)) >= before + 2);
  await page.close();
});

test("arrows move the selection, a right-button drag selects, Control+= zooms", async () => {
  const page = await openEngine(env);
  await setMap(page, {
    data: { text: "R" },
    children: [
      { data: { text: "A" }, children: [{ data: { text: "A1" } }, { data: { text: "A2" } }] },
      { data: { text: "B" } },
    ],
  });
  await page.mouse.click(5, 5);
  await page.keyboard.press("ArrowRight");
  await until(page, async () => (await selected(page))[0] === "R", "the root by arrow");
  const a = await centre(page, "A");
  await page.mouse.click(a.x, a.y);
  await until(page, async () => (await selected(page))[0] === "A", "A clicked");
  await page.keyboard.press("ArrowRight");
  await until(page, async () => ["A1", "A2"].includes((await selected(page))[0]), "a child of A");
  const look = await page.evaluate(() => document.querySelectorAll(".mm-node.active").length);
  assert.equal(look, 1);

  const a1 = await centre(page, "A1");
  const a2 = await centre(page, "A2");
  await page.mouse.move(a1.x - 40, a1.y - 20);
  await page.mouse.down({ button: "right" });
  await page.mouse.move(a2.x, a2.y, { steps: 6 });
  // The selection check runs on a timer while the button is held.
  await settled(page);
  await page.mouse.move(a2.x + 1, a2.y, { steps: 1 });
  await page.mouse.up({ button: "right" });
  await until(page, async () => (await selected(page)).length === 2, "two nodes selected");
  assert.deepEqual((await selected(page)).sort(), ["A1", "A2"]);

  await page.keyboard.press("Control+=");
  await until(page, () => page.evaluate(() => window.mindMap.view.scale === 1.2), "zoom in");
  const drawnTransform = await page.evaluate(() =>
    document.querySelector("svg > g").getAttribute("transform"),
  );
  assert.match(drawnTransform, /^matrix\(1\.2,0,0,1\.2,/);
  await page.close();
});

test("Enter during a composition does not insert a node", async () => {
  const page = await openEngine(env);
  await settled(page);
  const root = await centre(page, "중심 주제");
  await page.mouse.click(root.x, root.y);
  await until(page, async () => (await selected(page)).length === 1, "root selected");
  await page.evaluate(() => {
    const key = (type, key, code) => {
      const e = new KeyboardEvent(type, { key, bubbles: true, cancelable: true, isComposing: true });
      Object.defineProperty(e, "keyCode", { value: code });
      document.body.dispatchEvent(e);
    };
    document.body.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true }));
    key("keydown", "Enter", 229);
    key("keydown", "Tab", 229);
    key("keydown", "Escape", 229);
    document.body.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "가" }));
  });
  await settled(page);
  assert.deepEqual(await drawn(page), ["중심 주제"]);
  assert.deepEqual(await selected(page), ["중심 주제"]);
  await page.close();
});

test("typing Hangul with one node selected edits it; Enter finishing the composition neither commits nor inserts", async () => {
  const page = await openEngine(env);
  await settled(page);
  const root = await centre(page, "중심 주제");
  await page.mouse.click(root.x, root.y);
  await until(page, async () => (await selected(page)).length === 1, "root selected");
  // The browser's input-method interface, as an IME drives it.
  const cdp = await page.context().newCDPSession(page);
  const key = (type, key, code, keyCode = 229) =>
    cdp.send("Input.dispatchKeyEvent", {
      type,
      key,
      code,
      windowsVirtualKeyCode: keyCode,
      nativeVirtualKeyCode: keyCode,
    });
  await key("rawKeyDown", "Process", "KeyR");
  await cdp.send("Input.imeSetComposition", { text: "ㄱ", selectionStart: 1, selectionEnd: 1 });
  await key("keyUp", "Process", "KeyR");
  await key("rawKeyDown", "Process", "KeyK");
  await cdp.send("Input.imeSetComposition", { text: "가", selectionStart: 1, selectionEnd: 1 });
  await key("keyUp", "Process", "KeyK");
  await key("rawKeyDown", "Enter", "Enter");
  await cdp.send("Input.insertText", { text: "가" });
  await key("keyUp", "Enter", "Enter", 13);
  await settled(page);
  assert.equal(await editing(page), true);
  assert.equal(await page.evaluate(() => window.mindMap.textEdit.getEditText()), "가");
  const before = await changes(page);
  await page.keyboard.press("Enter");
  await until(page, async () => (await changes(page)) > before, "data_change after the commit");
  assert.equal(await editing(page), false);
  assert.deepEqual(await drawn(page), ["가"]);
  await page.close();
});

test("a short right-button drag on the canvas keeps the selection; a right click clears it", async () => {
  const page = await openEngine(env);
  await setMap(page, { data: { text: "R" }, children: [{ data: { text: "A" } }] });
  const a = await centre(page, "A");
  await page.mouse.click(a.x, a.y);
  await until(page, async () => (await selected(page))[0] === "A", "A clicked");
  const at = await page.evaluate(() => {
    const r = window.mindMap.el.getBoundingClientRect();
    return { x: r.left + 30, y: r.top + 30 };
  });
  // Chromium on Linux sends the context menu at the press, before any movement.
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({ button: "right" });
  await page.mouse.move(at.x + 8, at.y, { steps: 4 });
  await page.mouse.up({ button: "right" });
  // Let any deferred handling of the release run before looking.
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  assert.deepEqual(await selected(page), ["A"]);
  await page.mouse.down({ button: "right" });
  await page.mouse.move(at.x + 10, at.y, { steps: 2 });
  await page.mouse.up({ button: "right" });
  await until(page, async () => (await selected(page)).length === 0, "the selection cleared");
  await page.close();
});

test("pasting copied nodes into the text box inserts the first record's text without its markup", async () => {
  const page = await openEngine(env);
  await setMap(page, { data: { text: "R" }, children: [{ data: { text: "A" } }] });
  await env.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: env.url });
  const a = await centre(page, "A");
  await page.mouse.click(a.x, a.y);
  await until(page, async () => (await selected(page))[0] === "A", "A clicked");
  await page.keyboard.type("q");
  await until(page, () => editing(page), "the text box");
  const clip = JSON.stringify({
    tavrolin: true,
    data: [
      { data: { text: "<i>first</i>" }, children: [] },
      { data: { text: "second" }, children: [] },
    ],
  });
  await page.evaluate((t) => navigator.clipboard.writeText(t), clip);
  await page.keyboard.press("Control+V");
  await until(
    page,
    async () => (await page.evaluate(() => window.mindMap.textEdit.getEditText())) === "qfirst",
    "the pasted text",
  );
  assert.equal(await page.evaluate(() => window.mindMap.textEdit.textEditNode.innerHTML), "qfirst");
  await page.close();
});
