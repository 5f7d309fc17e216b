// The outline view in Chromium over the editor's engine: typing writes back once, undone in one
// step; a change the map gets while a write-back is pending survives; the outline's keys shape
// the tree; a map switch from a focused field never writes one map into another.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openEngine, settled, startEnginePage, until } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("outline-page");
});
after(async () => {
  await env?.close();
});

const rec = (uid, children = []) => ({ data: { text: uid, uid }, children });

/** The map as "R(A B)" text, from the engine's own data. */
const shape = (page) =>
  page.evaluate(() => {
    const show = (n) => n.data.text + (n.children?.length ? `(${n.children.map(show).join(" ")})` : "");
    return show(window.mindMap.getData());
  });

async function openOutline(data) {
  const page = await openEngine(env);
  await page.evaluate((d) => {
    window.mindMap.setData(d);
  }, data);
  await settled(page);
  await page.evaluate(() => window.showOutline(true));
  await page.waitForSelector('.outline-field[data-uid="A"]');
  return page;
}

const field = (uid) => `.outline-field[data-uid="${uid}"]`;

test("three letters write back once, and one Ctrl+Z in the map undoes them", async () => {
  const page = await openOutline(rec("R", [rec("A"), rec("B")]));
  await page.click(field("A"));
  await page.keyboard.press("End");
  await page.keyboard.type("xyz");
  await until(page, async () => (await shape(page)) === "R(Axyz B)", "the write-back");
  assert.equal(await page.evaluate(() => window.updates), 1);
  await page.evaluate(() => window.showOutline(false));
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("Control+z");
  await until(page, async () => (await shape(page)) === "R(A B)", "the undo");
  await page.close();
});

test("an engine insert made while a write-back is pending survives it", async () => {
  const page = await openOutline(rec("R", [rec("A"), rec("B")]));
  await page.click(field("A"));
  // The letter and the insert in one task: the write-back is certainly still pending.
  await page.evaluate(() => {
    document.execCommand("insertText", false, "!");
    const b = window.mindMap.renderer.findNodeByUid("B");
    window.mindMap.execCommand("INSERT_CHILD_NODE", false, [b], { text: "new", uid: "N" });
  });
  await until(page, async () => (await page.evaluate(() => window.updates)) === 1, "the write-back");
  assert.equal(await shape(page), "R(A! B(new))");
  await page.close();
});

test("Enter, Tab and Shift+Tab shape the map; new rows get 12-hex uids", async () => {
  const page = await openOutline(rec("R", [rec("A"), rec("B")]));
  await page.click(field("A"));
  await page.keyboard.press("Enter");
  await page.keyboard.type("C");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await page.keyboard.type("D");
  await until(page, async () => (await shape(page)) === "R(A(C D) B)", "the new rows");
  // Tab kept the focus in the outline, on the row it moved.
  await page.keyboard.press("Shift+Tab");
  await until(page, async () => (await shape(page)) === "R(A(C) D B)", "the outdent");
  const uids = await page.evaluate(() =>
    window.mindMap.getData().children[0].children.map((c) => c.data.uid),
  );
  assert.match(uids[0], /^[0-9a-f]{12}$/);
  assert.equal(await page.evaluate(() => document.activeElement?.value), "D");
  await page.close();
});

test("Ctrl+Tab to another map from a focused field: the edit lands in its own map only", async () => {
  const page = await openOutline(rec("R", [rec("A"), rec("B")]));
  await page.click(field("A"));
  const written = await page.evaluate(() => {
    document.execCommand("insertText", false, "?");
    let mapA = null;
    window.mindMap.on("before_set_data", () => (mapA ??= JSON.stringify(window.mindMap.getData())));
    window.switchMap("B", {
      data: { text: "X", uid: "X" },
      children: [{ data: { text: "Y", uid: "Y" }, children: [] }],
    });
    return mapA;
  });
  // The host flushed before switching: map A had the letter when it was left.
  assert.match(written, /"text":"A\?"/);
  await until(
    page,
    async () => (await page.evaluate(() => document.querySelector(".outline-field")?.value)) === "X",
    "the new map in the outline",
  );
  await settled(page);
  assert.equal(await shape(page), "X(Y)");
  await page.close();
});
