// Every sticker of every group, picked from the ribbon's sticker menu and then from the mini
// toolbar's sticker panel, in the real window (WebKitGTK): each pick toggles that sticker on the
// selected node and the page stays alive and answering throughout.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/** The stickers ("st_" icons) on the node with this uid, in the engine's map. */
const stickersOf = (uid) => `
  const find = (r) => r.data.uid === ${JSON.stringify(uid)} ? r : (r.children ?? []).map(find).find(Boolean);
  return (find(window.__mm.getData())?.data.icon ?? []).filter((i) => i.startsWith("st_"));`;

/**
 * True once the node carries `count` stickers and the page has drawn it: the engine is not drawing
 * and the toolbar and its pop-ups, which follow the node as it narrows, stay put for four frames
 * (the toolbar is placed again a frame or two after a drawing ends). A click aimed while they still
 * move lands beside the button it was meant for.
 */
const drawnWithStickers = (uid, count) => `
  if ((() => {${stickersOf(uid)}})().length !== ${count}) return false;
  const places = () =>
    window.__mm.renderer.isRendering
      ? "drawing"
      : [...document.querySelectorAll(".minibar, [data-testid=mini-popup], [data-ribbon-menu]")]
          .map((e) => JSON.stringify(e.getBoundingClientRect()))
          .join(";");
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const seen = [places()];
  for (let i = 0; i < 2; i++) {
    await frames();
    seen.push(places());
  }
  return seen[0] !== "drawing" && seen.every((p) => p === seen[0]);`;

/**
 * Clicks each of the `count` buttons matching `css` in turn with a real click; after the i-th the
 * page must answer with `expected(i)` stickers on the node.
 */
async function pickEach(editor, css, count, expected) {
  for (let i = 1; i <= count; i++) {
    const el = await editor.find(`${css}:nth-child(${i})`);
    await editor.click(Object.values(el)[0]);
    await editor.waitFor(drawnWithStickers("b", expected(i)), {
      // A loaded machine may take a while to draw; the wait ends as soon as it has.
      timeout: 15000,
      message: `the page to draw the node with ${expected(i)} stickers after pick ${i} of ${css}`,
    });
  }
}

test("every sticker picked from the ribbon menu and from the mini toolbar toggles, and the page stays alive", async () => {
  const sandbox = makeSandbox();
  const { docs, appConfig } = sandbox.dirs;
  writeMapFile(docs, "스티커", {
    layout: "mindMap",
    root: node("스티커", "r", [node("가지", "b"), node("다른 가지", "c")]),
  });
  writeFileSync(
    join(appConfig, "settings.json"),
    JSON.stringify({ uiTheme: "light", lastMap: "스티커", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.setWindowSize(1280, 800);
    await editor.settled();
    await editor.exec(`
      const r = window.__mm.renderer;
      const b = r.findNodeByUid("b");
      r.clearActiveNodeList();
      r.addNodeToActiveList(b);
      r.emitNodeActiveEvent(b);`);
    // 삽입 › 스티커: the menu stays open between picks; each pick adds one more sticker.
    await editor.exec(`document.querySelector("[data-tab='insert']").click();`);
    await editor.waitFor(`return !!document.querySelector("[data-tab='insert'][aria-selected='true']");`);
    const trigger = await editor.exec(`
      const b = [...document.querySelectorAll(".rb-strip .rb-menu button")].find((x) => x.textContent.includes("스티커"));
      b.click();
      return !!b;`);
    assert.ok(trigger, "the sticker menu button");
    await editor.waitFor(`return !!document.querySelector("[data-ribbon-menu=sticker]");`);
    await editor.waitFor(drawnWithStickers("b", 0), { message: "the sticker menu in place" });
    const perGroup = await editor.exec(
      `return [...document.querySelectorAll("[data-ribbon-menu=sticker] .sticker-grid")].map((g) => g.children.length);`,
    );
    assert.deepEqual(perGroup, [15, 15, 15, 15]);
    let on = 0;
    for (let g = 1; g <= perGroup.length; g++) {
      const base = on;
      await pickEach(
        editor,
        `[data-ribbon-menu=sticker] .sticker-group:nth-child(${g}) .sticker-btn`,
        perGroup[g - 1],
        (i) => base + i,
      );
      on += perGroup[g - 1];
    }
    assert.equal((await editor.exec(stickersOf("b"))).length, 60);

    // The mini toolbar's panel: each pick takes one sticker off again.
    await editor.press(keys.escape);
    await editor.waitFor(`return !document.querySelector("[data-ribbon-menu=sticker]");`);
    await editor.waitFor(`return !!document.querySelector("[data-mini=sticker]");`);
    const mini = await editor.find("[data-mini=sticker]");
    await editor.click(Object.values(mini)[0]);
    await editor.waitFor(`return !!document.querySelector("[data-testid=sticker-panel]");`);
    await editor.waitFor(drawnWithStickers("b", 60), { message: "the sticker panel in place" });
    let left = 60;
    for (let g = 1; g <= 4; g++) {
      const base = left;
      await pickEach(
        editor,
        `[data-testid=sticker-panel] .sticker-group:nth-child(${g}) .sticker-btn`,
        15,
        (i) => base - i,
      );
      left -= 15;
    }
    assert.deepEqual(await editor.exec(stickersOf("b")), []);
    await editor.screenshot("stickers-swept.png");
  } finally {
    await editor.close();
  }
});
