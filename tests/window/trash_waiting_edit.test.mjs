// Moving the open map to the trash while a topic is being typed, before its autosave: the edit goes
// with the map into the trash, and 되돌리기 brings the map back with everything the user saw.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { imeEditor, keysHeld, node, select, useInputMethod } from "./inputMethod.mjs";
import { until } from "./webdriver.mjs";

const ime = useInputMethod();

const row = `document.querySelector('.map-row[data-map-id="회의"]')`;
const moveToTrash = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes("휴지통으로 이동"))`;
const undo = `[...document.querySelectorAll(".status-left button")].find((b) => b.textContent.includes("되돌리기"))`;
const centre = (expr) => `const el = ${expr};
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return r.width && r.height ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`;
const shownTexts = `const texts = [];
  const walk = (n) => { texts.push(n.data.text); (n.children ?? []).forEach(walk); };
  walk(window.__mm.getData());
  return texts;`;
const topicsIn = (path) => readFileSync(path, "utf8").split('"text"').length - 1;

/**
 * Adds a child of the central topic as a user does: Tab, the keys (in Hangul mode), then Enter unless
 * `enter` is false (the text box stays open). The new topic's own save comes before the typing.
 */
async function addTopic(editor, path, keys, text, enter = true) {
  const before = topicsIn(path);
  await editor.exec(select("r"));
  await editor.waitFor(keysHeld, { message: "the keys held for the selection" });
  ime.type("Tab");
  await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, {
    message: "the new topic's text box",
  });
  await until(() => topicsIn(path) > before, "the new topic saved");
  ime.type(...keys);
  await editor.waitFor(`return window.__mm.textEdit.getEditText() === ${JSON.stringify(text)};`, {
    message: `${text} typed`,
  });
  if (enter) ime.type("Return");
}

test("moving the open map to the trash while a topic is typed, then 되돌리기: the map comes back with the topic", async () => {
  const { editor, win } = await imeEditor(node("회의", "r", [node("안건", "a")]));
  const docs = editor.dirs.docs;
  const path = join(docs, "회의.bmap");
  try {
    await addTopic(editor, path, ["g", "k", "s", "k"], "하나");
    await until(() => readFileSync(path, "utf8").includes('"하나"'), "하나 saved");
    await editor.waitFor(`return document.querySelector(".save-state")?.textContent.includes("저장됨");`);
    // "둘" typed, its text box still open: the row's menu, 휴지통으로 이동, through the X server.
    await addTopic(editor, path, ["e", "n", "f"], "둘", false);
    const at = await editor.exec(centre(row));
    ime.run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "3"]);
    const item = await editor.waitFor(centre(moveToTrash), { message: "the row's menu" });
    ime.run("xdotool", ["mousemove", "--window", win, item[0], item[1], "click", "1"]);
    await until(() => !existsSync(path), "the map moved to the trash");
    const trashed = readdirSync(join(docs, ".휴지통")).filter((f) => f.endsWith(".bmap"));
    assert.equal(trashed.length, 1);
    assert.ok(
      readFileSync(join(docs, ".휴지통", trashed[0]), "utf8").includes('"둘"'),
      "the map in the trash holds the topic typed just before",
    );
    const button = await editor.waitFor(centre(undo), { timeout: 8000, message: "the message's 되돌리기" });
    ime.run("xdotool", ["mousemove", "--window", win, button[0], button[1], "click", "1"]);
    await until(() => existsSync(path), "the map restored");
    await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "회의";`);
    assert.deepEqual((await editor.exec(shownTexts)).sort(), ["회의", "안건", "하나", "둘"].sort());
    assert.ok(readFileSync(path, "utf8").includes('"둘"'), "the restored file holds the topic");
  } finally {
    await editor.close();
  }
});
