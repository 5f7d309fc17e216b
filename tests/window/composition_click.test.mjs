// A field left by a click while its last syllable is still composing, typed through the real input
// method (ibus with its Hangul engine): the syllable stays in the field it was typed in, and the
// click then acts on the whole text. The page is kept busy with the last key for a moment, as on a
// loaded machine: the input method's commit then waits behind that key, and the click used to act
// first, leaving the syllable to land in the field clicked, start an edit of the selected topic, or
// come twice. Some rows starve the input method too: the click comes before it has answered the last
// keys, and used to act on the text without them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { keys, until, writeMapFile } from "./webdriver.mjs";
import {
  centre,
  clickAt,
  clickIn,
  css,
  editTopic,
  emptyMap,
  focused,
  imeEditor,
  keysHeld,
  newTopicFromTab,
  node,
  openPanelField,
  run,
  savedAndStillHangul,
  select,
  topic,
  topicsOf,
  typeThen,
  useInputMethod,
} from "./inputMethod.mjs";

useInputMethod();

const ROOT = node("여행", "r", [
  node("숙소 예약", "a"),
  node("선크림", "b"),
  node("렌터카 인수", "c"),
  node("렌터카", "d"),
  node("렌터카 15만원", "e"),
]);
const TEXTS = {
  r: "여행",
  a: "숙소 예약",
  b: "선크림",
  c: "렌터카 인수",
  d: "렌터카",
  e: "렌터카 15만원",
};

const { mapState, want } = topicsOf(TEXTS);
const outlineRow = (uid) => css(`.outline-view input[data-uid="${uid}"]`);
const button = (label) =>
  `[...document.querySelectorAll("button")].find((b) => b.textContent.includes(${JSON.stringify(label)}) && b.getClientRects().length)`;
const menuItem = (label) =>
  `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes(${JSON.stringify(label)}))`;

/** Types `names` as a person does and clicks at `at` while the page is busy with the last key. */
const typeThenClick = (editor, win, names, at, options) => typeThen(editor, names, clickIn(win, at), options);

async function openOutlineRow(editor, win, uid) {
  await editor.exec(select(uid));
  await editor.press([keys.control, keys.shift, "o"]);
  await clickAt(editor, win, outlineRow(uid), "the outline row");
  run("xdotool", ["key", "End"]);
}

const RENTEOKA = ["f", "p", "s", "x", "j", "z", "k"]; // 렌터카
const RENTEUKA = ["f", "p", "s", "x", "m", "z", "k"]; // 렌트카
const FIND = ".replace-fields label:nth-child(1) input";
const REPLACEMENT = ".replace-fields label:nth-child(2) input";
const shows = (text) =>
  `return [...document.querySelectorAll(".toast, [role=status], .status-left")].some((e) => e.textContent.includes(${JSON.stringify(text)}));`;

/** 찾아 바꾸기 open on the map with its two fields holding `values`, the field `typeInto` focused. */
async function openReplace(editor, win, values, typeInto) {
  await editor.exec(select("r"));
  await editor.press([keys.control, "h"]);
  await editor.waitFor(`return !!${css(FIND)};`, { message: "찾아 바꾸기" });
  for (const [field, value] of [
    [FIND, values.find],
    [REPLACEMENT, values.replacement],
  ])
    await editor.exec(`const input = ${css(field)};
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, ${JSON.stringify(value)});
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
  await clickAt(editor, win, css(typeInto), "the field typed in");
  run("xdotool", ["key", "End"]);
}

const O_NEUL = ["space", "d", "h", "s", "m", "f"]; // " 오늘"
const SAE_GEOT = ["space", "t", "o", "r", "j", "t"]; // " 새것"

const BADA_JEONMANG = ["q", "k", "e", "k", "space", "w", "j", "s", "a", "k", "d"]; // 바다 전망
const backOnMap = async (editor) =>
  editor.waitFor(`return !document.querySelector(".outline-view");`, { message: "back on the map" });
const replaced = async (editor) => editor.waitFor(shows("3곳을 바꿨습니다"), { message: "3곳을 바꿨습니다" });
const RENTED = want({ c: { text: "렌트카 인수" }, d: { text: "렌트카" }, e: { text: "렌트카 15만원" } });

// Each way: how the field is entered, the keys typed in it (the last `behind` of them still in the
// input method when the click comes, the page busy with the last one for `busy` ms), where the click
// goes (a script expression), what follows the click, and what the map holds after.
const WAYS = [
  {
    what: "a topic's text box left by a click on an empty part of the map",
    enter: (editor) => editTopic(editor, "a"),
    keys: O_NEUL,
    click: emptyMap,
    map: want({ a: { text: "숙소 예약 오늘" } }),
  },
  {
    what: "a topic's text box left by a click on the map before the input method has the last word",
    enter: (editor) => editTopic(editor, "a"),
    keys: O_NEUL,
    behind: 5,
    click: emptyMap,
    map: want({ a: { text: "숙소 예약 오늘" } }),
  },
  {
    what: "a topic's text box left by a click on another topic",
    enter: (editor) => editTopic(editor, "a"),
    keys: O_NEUL,
    click: topic("b"),
    map: want({ a: { text: "숙소 예약 오늘" } }),
  },
  {
    what: "a new topic from Tab left by a click on the map",
    enter: newTopicFromTab,
    keys: ["t", "o", "space", "d", "l", "f", "w", "j", "d"], // 새 일정
    click: emptyMap,
    map: { ...want(), "r.5": ["새 일정", "", ""] },
  },
  {
    what: "a selected topic typed over (type-to-edit) left by a click on the map",
    async enter(editor) {
      await editor.exec(select("b"));
      await editor.waitFor(keysHeld, { message: "the keys held for 선크림" });
    },
    keys: ["w", "j", "s", "q", "h", "r", "w", "n", "r"], // 전복죽
    click: emptyMap,
    map: want({ b: { text: "전복죽" } }),
  },
  {
    what: "the note field left by a click on the map",
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: BADA_JEONMANG,
    click: emptyMap,
    map: want({ a: { note: "바다 전망" } }),
  },
  {
    what: "the note field left by a click on the map while the page is busy for 2 s",
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: BADA_JEONMANG,
    busy: 2000,
    click: emptyMap,
    map: want({ a: { note: "바다 전망" } }),
  },
  {
    what: "the note field left by a click on the central topic",
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=note]"),
    keys: BADA_JEONMANG,
    click: topic("r"),
    map: want({ a: { note: "바다 전망" } }),
  },
  {
    what: "the panel's title field left by a click on the map",
    enter: (editor, win) => openPanelField(editor, win, "a", ".props-title"),
    keys: O_NEUL,
    click: emptyMap,
    map: want({ a: { text: "숙소 예약 오늘" } }),
  },
  {
    what: "the 담당자 field left by a click on the map",
    enter: (editor, win) => openPanelField(editor, win, "a", "[data-field=who]"),
    keys: ["t", "n", "q", "l", "s"], // 수빈
    click: emptyMap,
    map: want({ a: { who: "수빈" } }),
  },
  {
    what: "an outline row left by a click on another row",
    enter: (editor, win) => openOutlineRow(editor, win, "a"),
    keys: SAE_GEOT,
    click: outlineRow("b"),
    // Back on the map, which takes what each row holds.
    async then(editor) {
      await focused(editor, outlineRow("b"), "the row 선크림 focused");
      await editor.press([keys.control, keys.shift, "o"]);
      await backOnMap(editor);
    },
    map: want({ a: { text: "숙소 예약 새것" } }),
  },
  {
    what: "an outline row left by 맵으로 돌아가기",
    enter: (editor, win) => openOutlineRow(editor, win, "a"),
    keys: SAE_GEOT,
    click: button("맵으로 돌아가기"),
    then: backOnMap,
    map: want({ a: { text: "숙소 예약 새것" } }),
  },
  {
    what: "찾아 바꾸기: the replacement left by 모두 바꾸기",
    enter: (editor, win) => openReplace(editor, win, { find: "렌터카", replacement: "" }, REPLACEMENT),
    keys: RENTEUKA,
    click: button("모두 바꾸기"),
    then: replaced,
    map: RENTED,
  },
  {
    what: "찾아 바꾸기: the find text left by 모두 바꾸기",
    enter: (editor, win) => openReplace(editor, win, { find: "", replacement: "렌트카" }, FIND),
    keys: RENTEOKA,
    click: button("모두 바꾸기"),
    then: replaced,
    map: RENTED,
  },
];

for (const way of WAYS) {
  test(`${way.what}: the syllable being composed stays in its field`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    const path = join(editor.dirs.docs, "회의.bmap");
    try {
      await way.enter(editor, win);
      await typeThenClick(editor, win, way.keys, await centre(editor, way.click, "the place clicked"), way);
      await way.then?.(editor);
      const wanted = JSON.stringify(way.map);
      await editor
        .waitFor(
          `return JSON.stringify((() => { ${mapState} })()) === ${JSON.stringify(wanted)} && !window.__mm.textEdit.isShowTextEdit();`,
          {
            timeout: 10000,
            message: way.what,
          },
        )
        .catch(async () =>
          assert.fail(
            `${way.what}: the map holds ${JSON.stringify(await editor.exec(mapState))}, wanted ${wanted}`,
          ),
        );
      // Nothing else is typed in meanwhile: a late commit would land after the click.
      await editor.exec(`await window.__mm.whenSettled?.();`);
      assert.equal(
        await editor.exec(`return JSON.stringify((() => { ${mapState} })());`),
        wanted,
        `${way.what}: still`,
      );
      // The file holds it too.
      const saved = Object.values(way.map)
        .flatMap(([text, note, who]) => [text, note, who])
        .filter(Boolean);
      // Hangul mode is still on afterwards.
      await savedAndStillHangul(editor, path, saved, way.what);
    } finally {
      await editor.close();
    }
  });
}

// The input method keeping up, or still without the last keys when the click comes: it composes the
// syllable before them (져 of 가져옴), or nothing (the keys after the space).
const RENAMES = [
  ["", 0],
  [", the input method behind the last syllable", 3],
  [", the input method behind the last word", 7],
];

for (const [how, behind] of RENAMES)
  test(`a map renamed in the list and left by a click while the name composes takes the whole name${how}`, async () => {
    const { editor, win } = await imeEditor(ROOT);
    const docs = editor.dirs.docs;
    try {
      writeMapFile(docs, "메모", { layout: "mindMap", root: node("메모", "m") });
      const row = `document.querySelector('.map-row[data-map-id="메모"]')`;
      const at = await centre(editor, row, "the row of 메모");
      run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "3"]);
      const item = await centre(editor, menuItem("이름 바꾸기"), "이름 바꾸기");
      run("xdotool", ["mousemove", "--window", win, item[0], item[1], "click", "1"]);
      await focused(editor, css(".nav-rename"), "the name's field");
      // "마크다운 가져옴" over the selected name, then a click on the map.
      const keys = ["a", "k", "z", "m", "e", "k", "d", "n", "s", "space", "r", "k", "w", "u", "d", "h", "a"];
      await typeThenClick(editor, win, keys, await centre(editor, emptyMap, "an empty spot"), {
        behind,
      });
      await until(() => existsSync(join(docs, "마크다운 가져옴.bmap")), "the file renamed", 15000).catch(() =>
        assert.fail(`the folder holds ${readdirSync(docs).filter((f) => f.endsWith(".bmap"))}`),
      );
      await editor.waitFor(`return !!document.querySelector('.map-row[data-map-id="마크다운 가져옴"]');`, {
        message: "the list showing the whole name",
      });
      await editor.exec(`await window.__mm.whenSettled?.();`);
      assert.deepEqual(
        readdirSync(docs)
          .filter((f) => f.endsWith(".bmap"))
          .sort(),
        ["마크다운 가져옴.bmap", "회의.bmap"],
      );
      assert.deepEqual(
        await editor.exec(mapState.replace("return out;", "return Object.keys(out);")),
        Object.keys(TEXTS),
      );
      assert.equal(
        await editor.exec(`return JSON.stringify((() => { ${mapState} })());`),
        JSON.stringify(want()),
      );
    } finally {
      await editor.close();
    }
  });

test("the window's close button clicked while a topic's text composes closes at once and saves the whole text once", async () => {
  const { editor, win } = await imeEditor(ROOT);
  const path = join(editor.dirs.docs, "회의.bmap");
  try {
    await editTopic(editor, "a");
    // " 확인", then the close button.
    await typeThenClick(
      editor,
      win,
      ["space", "g", "h", "k", "r", "d", "l", "s"],
      await centre(editor, css(".win-btn.close"), "닫기"),
    );
    await editor.waitForEditorExit({ timeout: 15000 });
    const saved = readFileSync(path, "utf8");
    assert.match(saved, /"숙소 예약 확인"/);
    assert.equal(saved.split("확인").length - 1, 1, "the text saved once");
  } finally {
    await editor.close();
  }
});

test("a relation line's text box left by a click on the map while its text composes keeps the whole text", async () => {
  const a = {
    data: { text: "숙소 예약", uid: "a", associativeLineTargets: ["b"], associativeLineText: { b: "원인" } },
  };
  const { editor, win } = await imeEditor(node("여행", "r", [{ ...a, children: [] }, node("선크림", "b")]));
  const lineText = `return window.__mm.renderer.findNodeByUid("a").getData("associativeLineText");`;
  try {
    const at = await centre(
      editor,
      "window.__mm?.associativeLine?.lineList[0]?.text.node",
      "the line's text",
    );
    run("xdotool", ["mousemove", "--window", win, at[0], at[1], "click", "--repeat", "2", "1"]);
    await focused(editor, css(".associative-line-text-edit-warp"), "the line's text box");
    // " 결과", then a click on the map.
    await typeThenClick(
      editor,
      win,
      ["space", "r", "u", "f", "r", "h", "k"],
      await centre(editor, emptyMap, "an empty spot"),
    );
    await editor
      .waitFor(`return JSON.stringify((() => { ${lineText} })()) === '{"b":"원인 결과"}';`, {
        timeout: 10000,
      })
      .catch(async () => assert.fail(`the line's text is ${JSON.stringify(await editor.exec(lineText))}`));
    await editor.exec(`await window.__mm.whenSettled?.();`);
    assert.deepEqual(await editor.exec(lineText), { b: "원인 결과" });
    assert.deepEqual(
      await editor.exec(`return window.__mm.renderer.root.children.map((c) => c.getData("text"));`),
      ["숙소 예약", "선크림"],
    );
  } finally {
    await editor.close();
  }
});
