// The font menu's Korean faces in the real window: 나눔고딕 and 나눔명조 draw the map in their own
// installed faces, and the Windows-only faces stand in for an installed face of the same kind (a
// serif for 바탕 and 궁서, a sans for 맑은 고딕), not a sans-serif stand-in for every one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const root = node("한글 글꼴 보기", "r", [
  node("가나다라 마바사", "a", [node("아자차카 타파하", "a1")]),
  node("바탕과 궁서", "b"),
]);

async function openEditor(uiTheme) {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "글꼴", { layout: "logicalStructure", root });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ uiTheme, lastMap: "글꼴", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  await editor.setWindowSize(1280, 800);
  await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
  await editor.settled();
  await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "글꼴";`);
  return editor;
}

/** Opens 서식 › 글꼴 through the ribbon's own buttons. */
async function openFontMenu(editor) {
  await editor.exec(`document.querySelector("[data-tab='format']").click();`);
  await editor.waitFor(`return !!document.querySelector(".rb-strip[data-shown-tab='format']");`);
  await editor.exec(
    `[...document.querySelectorAll(".rb-strip .rb-menu button")].find((b) => b.textContent.includes("글꼴")).click();`,
  );
  await editor.waitFor(
    `return document.querySelectorAll("[data-ribbon-menu='font'] .flyout-item").length === 6;`,
  );
}

/** Picks a face from the open font menu and waits until the map is drawn in its stack. */
async function pickFont(editor, label) {
  const stack = await editor.exec(
    `const item = [...document.querySelectorAll("[data-ribbon-menu='font'] .flyout-item")]
       .find((i) => i.querySelector(".flyout-label").textContent === arguments[0]);
     const stack = item.querySelector(".flyout-label").style.fontFamily;
     item.click();
     return stack;`,
    label,
  );
  await editor.waitFor(
    `const t = window.__mm.renderer.root.group.node.querySelector("text");
     return t && getComputedStyle(t).fontFamily === ${JSON.stringify(stack)} && window.__bmSettled?.();`,
  );
  return stack;
}

/**
 * The root topic's text as the window draws it in its own font, in `face` alone and in the generic
 * family that ends the stack: the pixels of each drawing and the width of the drawn SVG text.
 */
const compareFaces = (editor, face) =>
  editor.exec(
    `const t = window.__mm.renderer.root.group.node.querySelector("text");
     const cs = getComputedStyle(t);
     const text = t.textContent;
     const generic = /serif$/.test(cs.fontFamily) && !/sans-serif$/.test(cs.fontFamily) ? "serif" : "sans-serif";
     const draw = (family) => {
       const c = document.createElement("canvas");
       c.width = 900; c.height = 80;
       const ctx = c.getContext("2d");
       ctx.font = cs.fontWeight + " " + cs.fontSize + " " + family;
       ctx.fillText(text, 4, 60);
       return { width: ctx.measureText(text).width, pixels: c.toDataURL() };
     };
     // Local faces load when first asked for; the drawn text waits for them too.
     await document.fonts.ready;
     const own = draw(cs.fontFamily), alone = draw(JSON.stringify(arguments[0])), fallback = draw(generic);
     return {
       sameAsFace: own.pixels === alone.pixels,
       fallbackDiffers: alone.pixels !== fallback.pixels,
       drawnWidth: t.getComputedTextLength(),
       faceWidth: alone.width,
     };`,
    face,
  );

const FACES = [
  ["나눔고딕", "NanumGothic"],
  ["나눔명조", "NanumMyeongjo"],
  ["바탕", "Noto Serif CJK KR"],
  ["궁서", "Noto Serif CJK KR"],
  ["맑은 고딕", "Noto Sans CJK KR"],
];

test("each Korean face of the font menu draws the map in an installed face of its kind", async () => {
  const editor = await openEditor("light");
  try {
    for (const [label, face] of FACES) {
      await openFontMenu(editor);
      await pickFont(editor, label);
      const seen = await compareFaces(editor, face);
      assert.ok(seen.fallbackDiffers, `${label}: ${face} draws as the generic family does`);
      assert.ok(seen.sameAsFace, `${label}: the map's text is not drawn in ${face}`);
      assert.ok(
        Math.abs(seen.drawnWidth - seen.faceWidth) < 1,
        `${label}: the topic's text is ${seen.drawnWidth} wide, ${face} makes it ${seen.faceWidth}`,
      );
    }
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`the font menu over a map in 바탕 (${uiTheme}, 1280×800 and 800×520)`, async () => {
    const editor = await openEditor(uiTheme);
    try {
      await openFontMenu(editor);
      await pickFont(editor, "바탕");
      await openFontMenu(editor);
      await editor.screenshot(`korean-fonts-${uiTheme}-1280x800.png`);
      await editor.setWindowSize(800, 520);
      await editor.waitFor(`return innerWidth === 800 && innerHeight === 520;`);
      await pickFont(editor, "나눔명조");
      await openFontMenu(editor);
      await editor.screenshot(`korean-fonts-${uiTheme}-800x520.png`);
    } finally {
      await editor.close();
    }
  });
}
