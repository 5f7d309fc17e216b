// The map in the shipped application, as main.tsx mounts it over the preview back end: how the
// surfaces around the map follow it (theme and layout changes, the outline view, the mini toolbar,
// the status bar, the context menus and the shortcut list).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  launchShippedApp,
  mapDoc,
  node,
  startWith,
  storedDocs,
  until,
  visibleState,
  planMap as plan,
  topicOf,
} from "./shippedApp.mjs";

let app;
let page;
before(async () => {
  app = await launchShippedApp();
  page = await app.newPage();
});
after(() => app?.close());

const topic = (text) => topicOf(page, text);
const statusButton = (label) => page.locator(`.status-bar button[aria-label^="${label}"]`);
const shown = (selector) => page.locator(selector).isVisible();

/** Every topic's text with the fill of its shape and the colour of its text, in drawing order. */
const drawnLook = () =>
  page.evaluate(() =>
    [...document.querySelectorAll(".mm-node")].map((g) =>
      [
        g.textContent.trim(),
        g.querySelector(".mm-node-shape")?.getAttribute("fill"),
        g.querySelector("text")?.getAttribute("fill"),
      ].join(" "),
    ),
  );

test("a theme or layout change draws every topic as reopening the map draws it", async () => {
  const cases = [
    { menu: "단청", item: '.rb-theme:has-text("밤하늘")', saved: (m) => m.bmapTheme?.id === "bamhaneul" },
    {
      menu: "마인드맵",
      item: '.rb-tile:has-text("조직도")',
      saved: (m) => m.layout === "catalogOrganization",
    },
  ];
  for (const { menu, item, saved } of cases) {
    await startWith(page, { docs: [plan()] });
    await page.click(".rb-tab[data-tab=format]");
    await page.click(`[data-menu-trigger] button:has-text("${menu}")`);
    await page.click(item);
    await page.keyboard.press("Escape");
    await until(
      `${item} saved`,
      () => storedDocs(page),
      (docs) => saved(docs.plan.mindMap),
    );
    const drawn = await drawnLook();
    // The saved map opened afresh is drawn whole in its look: the change must have drawn the same.
    await page.reload();
    const reopened = await until("the map reopened", drawnLook, (look) => look.length === drawn.length);
    assert.deepEqual(drawn, reopened, item);
  }
});

test("the outline view is a mode of its own: the map's overlays and keys rest under it", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 A").click();
  await until("the mini toolbar shows", () => shown(".minibar"));
  const outline = statusButton("개요 보기");
  await outline.click();
  await until("the outline shows", () => shown(".outline-view"));
  assert.equal(await outline.getAttribute("aria-pressed"), "true");
  assert.equal(await shown(".minibar"), false, "the mini toolbar floats over the outline");
  // With the focus on the page, keys meant for the map must not change the map that is hidden.
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("Delete");
  await page.keyboard.type("x");
  assert.equal(await shown("[contenteditable=true]"), false, "a hidden topic is being edited");
  await outline.click();
  await until("the map shows again", async () => !(await shown(".outline-view")));
  assert.equal(await outline.getAttribute("aria-pressed"), "false");
  assert.equal(await topic("가지 A").count(), 1, "the hidden map's topic was deleted");
  assert.match(JSON.stringify((await storedDocs(page)).plan), /가지 A/);

  // A map of only its root shows the ghost buttons, but not over the outline.
  await startWith(page, { docs: [mapDoc("one", "하나", node("r", "하나"))] });
  await until("the ghost buttons show", () => shown(".ghost-btn >> nth=0"));
  await statusButton("개요 보기").click();
  await until("the outline shows", () => shown(".outline-view"));
  assert.equal(await page.locator(".ghost-btn").count(), 0, "ghost buttons float over the outline");
});

test("under the outline the application's keys for the hidden map rest, and its other keys act", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 A").click();
  await statusButton("개요 보기").click();
  await until("the outline shows", () => shown(".outline-view"));
  // What the hidden map shows: its topics, their look, its view, and what is said about it.
  const mapSeen = async () => {
    await page.waitForFunction(() => window.__bmSettled?.() !== false);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const s = await visibleState(page);
    return {
      drawing: s.drawing,
      view: s.view,
      side: s.side,
      editing: s.editing,
      status: s.statusLeft,
      docs: s.docs,
    };
  };
  const before = await mapSeen();
  // Edit, bold, priority, summary, fold, level, zoom, sibling above, note: each acts on the map's
  // selection or view. The focus is on the page, not in a row, as after a click on the outline's head.
  for (const key of [
    "F2",
    "Control+b",
    "Control+Shift+1",
    "Control+]",
    "Space",
    "Alt+1",
    "Control+=",
    "Shift+Enter",
    "Control+t",
  ]) {
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press(key);
    assert.deepEqual(await mapSeen(), before, `${key} acted on the hidden map`);
  }
  // The application's own keys still act: the properties panel, and the outline's switch back.
  await page.keyboard.press("Control+e");
  await until("the properties panel opens", async () => (await visibleState(page)).side === "props");
  await page.keyboard.press("Control+e");
  await page.keyboard.press("Control+Shift+O");
  await until("the map shows again", async () => !(await shown(".outline-view")));
  assert.equal((await mapSeen()).drawing, before.drawing);
});

/**
 * Sends keys to the page in one go, as a fast typist's keys reach a busy page: each is queued before
 * the page has handled the one before it.
 */
async function keysInOneGo(keys) {
  const cdp = await page.context().newCDPSession(page);
  const named = { Tab: [9, "Tab"], Enter: [13, "Enter"], Delete: [46, "Delete"], "]": [221, "BracketRight"] };
  const modifierBits = { Control: 2, Shift: 8 };
  const events = keys.flatMap((press) => {
    const parts = press.split("+");
    const key = parts.pop();
    const [vk, code] = named[key] ?? [key.toUpperCase().charCodeAt(0), `Key${key.toUpperCase()}`];
    const modifiers = parts.reduce((bits, m) => bits | modifierBits[m], 0);
    const ids = { key, code, windowsVirtualKeyCode: vk, modifiers };
    const text = key === "Enter" ? "\r" : named[key] || modifiers & 2 ? undefined : key;
    return [
      { type: text ? "keyDown" : "rawKeyDown", ...ids, ...(text ? { text, unmodifiedText: text } : {}) },
      { type: "keyUp", ...ids },
    ];
  });
  await Promise.all(events.map((e) => cdp.send("Input.dispatchKeyEvent", e)));
  await cdp.detach();
}

/** A stored map's topics as one line of text: "root(child[its summary](grandchild), child)". */
const outline = (rec) =>
  rec.data.text +
  (rec.data.generalization?.length ? `[${rec.data.generalization.map((g) => g.text).join(", ")}]` : "") +
  (rec.children?.length ? `(${rec.children.map(outline).join(", ")})` : "");

test("keys typed at once after a key that adds a topic or a summary go to its editor, never to the topic left", async () => {
  const cases = [
    { keys: ["Tab", "x", "y", "Enter"], saved: "계획(가지 A(잎 A1, 잎 A2, xy), 가지 B(잎 B1))" },
    { keys: ["Tab", "Enter"], saved: "계획(가지 A(잎 A1, 잎 A2, 새 주제), 가지 B(잎 B1))" },
    { keys: ["Enter", "x", "Enter"], saved: "계획(가지 A(잎 A1, 잎 A2), x, 가지 B(잎 B1))" },
    // The application's own key for a sibling above.
    {
      at: "가지 B",
      keys: ["Shift+Enter", "x", "Enter"],
      saved: "계획(가지 A(잎 A1, 잎 A2), x, 가지 B(잎 B1))",
    },
    // Above a first child the new topic is placed first before it is drawn.
    {
      at: "잎 A1",
      keys: ["Shift+Enter", "x", "y", "Enter"],
      saved: "계획(가지 A(xy, 잎 A1, 잎 A2), 가지 B(잎 B1))",
    },
    // A summary's editor opens a drawing later than a new topic's.
    { keys: ["Control+]", "x", "Enter"], saved: "계획(가지 A[x](잎 A1, 잎 A2), 가지 B(잎 B1))" },
  ];
  for (const { at = "가지 A", keys, saved } of cases) {
    await startWith(page, { docs: [plan()] });
    await topic(at).click();
    await until(`${at} selected`, async () => (await visibleState(page)).selected === at);
    await keysInOneGo(keys);
    await until(
      `${keys.join(" ")} saved as ${saved}, its editor closed`,
      async () => ({
        saved: outline((await storedDocs(page)).plan.mindMap.root),
        editing: (await visibleState(page)).editing,
      }),
      (now) => now.saved === saved && now.editing === 0,
    );
  }
});

test("an edit made at once after a map opened is undone by Ctrl+Z", async () => {
  const texts = async () => (await visibleState(page)).nodeTexts;
  await startWith(page, { docs: [plan(), mapDoc("other", "다른 맵", node("o", "다른 맵"))] });
  const opened = await texts();
  await page.locator(".map-row", { hasText: "다른 맵" }).first().click();
  await until("the other map open", async () => (await visibleState(page)).title === "다른 맵");
  await until("the page settled", () => page.evaluate(() => window.__bmSettled?.() === true));
  // Back to the map, and every topic deleted as soon as it shows (seen by a DOM observer: a poll
  // could let the moment pass), on a page as busy as a slow machine's, whose queued keys come
  // before the opened map's undo step is recorded.
  await page.keyboard.press("Control+Tab");
  await page.evaluate(
    () =>
      new Promise((drawn) => {
        const seen = () => document.querySelectorAll(".mm-node").length === 6 && (drawn(), true);
        if (!seen())
          new MutationObserver((_, o) => seen() && o.disconnect()).observe(document.body, {
            childList: true,
            subtree: true,
          });
      }),
  );
  const busy = page.evaluate(() => {
    for (const end = performance.now() + 300; performance.now() < end;);
  });
  await keysInOneGo(["Control+a", "Delete"]);
  await busy;
  await until("only the root left", texts, (now) => now === "계획");
  await page.keyboard.press("Control+z");
  await until("the deleted topics back", texts, (now) => now === opened);
});

test("undo and redo clicked while a new topic's editor is open take it away and bring it back", async () => {
  const texts = async () => (await visibleState(page)).nodeTexts;
  const ribbonButton = (label) => page.locator(`.rb-strip button[aria-label^="${label}"]`);
  const editing = () => page.locator("[contenteditable=true]").isVisible();
  await startWith(page, { docs: [plan()] });
  const opened = await texts();
  await topic("가지 B").click();
  await ribbonButton("하위 주제").click();
  await until("the new topic's editor open", editing);
  const inserted = await texts();
  assert.notEqual(inserted, opened);
  await ribbonButton("실행 취소").click();
  await until("the new topic gone", texts, (now) => now === opened);
  await ribbonButton("다시 실행").click();
  await until("the new topic back", texts, (now) => now === inserted);
  assert.deepEqual(page.errors, []);
});

test("the mini toolbar steps aside while a menu or a dialog is open", async () => {
  const cases = [
    { what: "the node menu", open: () => topic("가지 A").click({ button: "right" }) },
    {
      what: "a ribbon menu",
      open: async () => {
        await page.click(".rb-tab[data-tab=format]");
        await page.click('[data-menu-trigger] button:has-text("단청")');
      },
    },
    { what: "the shortcut list", open: () => page.keyboard.press("F1") },
  ];
  await startWith(page, { docs: [plan()] });
  for (const { what, open } of cases) {
    await topic("가지 A").click();
    await until(`the mini toolbar shows before ${what}`, () => shown(".minibar"));
    await open();
    await until(`the mini toolbar hides under ${what}`, async () => !(await shown(".minibar")));
    await page.keyboard.press("Escape");
    await until(`the mini toolbar is back after ${what}`, () => shown(".minibar"));
  }
});

test("the mini toolbar is placed over its node with one write, and a redraw that leaves it there writes nothing", async () => {
  await startWith(page, { docs: [plan()] });
  // Every change of the toolbar's style attribute, with the value it had before.
  await page.evaluate(() => {
    window.__barStyles = [];
    new MutationObserver((list) => {
      for (const m of list)
        if (m.target.classList?.contains("minibar")) window.__barStyles.push(m.oldValue ?? "");
    }).observe(document.body, {
      subtree: true,
      attributes: true,
      attributeFilter: ["style"],
      attributeOldValue: true,
    });
  });
  const frames = () =>
    page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await topic("가지 B").click();
  await until("the mini toolbar shows", () => shown(".minibar"));
  await frames();
  const [bar, node] = [await page.locator(".minibar").boundingBox(), await topic("가지 B").boundingBox()];
  assert.ok(Math.abs(bar.x + bar.width / 2 - (node.x + node.width / 2)) <= 1, "centred over its node");
  assert.ok(bar.y + bar.height <= node.y, "above its node");
  assert.deepEqual(await page.evaluate(() => window.__barStyles), [""], "placed with one write");
  // A redraw that moves nothing: the window told of a resize to the same size.
  await page.evaluate(() => window.dispatchEvent(new Event("resize")));
  await frames();
  assert.equal((await page.evaluate(() => window.__barStyles)).length, 1, "rewritten in place");
});

// Taking the toolbar out of the layout when the selection goes (an undo, a click on the canvas) and
// putting it back had WebKit lay out and repaint the whole stage with the map in that frame.
test("a selection that goes leaves the mini toolbar in the layout, unseen and out of reach", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 B").click();
  await until("the mini toolbar shows", () => shown(".minibar"));
  const bar = await page.$(".minibar");
  const where = await bar.boundingBox();
  const stage = await page.locator(".stage").boundingBox();
  await page.mouse.click(stage.x + 12, stage.y + stage.height - 12);
  await until("the selection is gone", async () => !(await shown(".minibar")));
  const after = await bar.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
    return { connected: el.isConnected, display: getComputedStyle(el).display, reached: el.contains(hit) };
  });
  assert.deepEqual(after, { connected: true, display: "flex", reached: false });
  await topic("가지 A").click();
  await until("the mini toolbar shows again", () => shown(".minibar"));
  assert.ok(await bar.evaluate((el) => el.isConnected && el === document.querySelector(".minibar")));
  assert.notDeepEqual(await bar.boundingBox(), where, "placed over the new selection");
});

test("a pop-up of the mini toolbar goes with it when the toolbar steps aside", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 A").click();
  await until("the mini toolbar shows", () => shown(".minibar"));
  await page.click(".minibar [data-mini=color]");
  await until("the colour pop-up shows", () => shown(".mini-popup"));
  await topic("가지 A").click({ button: "right" });
  await until("the toolbar steps aside", async () => !(await shown(".minibar")));
  assert.equal(await shown(".mini-popup"), false, "the pop-up floats on without its toolbar");
  await page.keyboard.press("Escape");
});

test("on a stage narrower than the mini toolbar, the toolbar stays within the stage", async () => {
  await page.setViewportSize({ width: 800, height: 520 });
  try {
    await startWith(page, { docs: [plan()] });
    await topic("가지 B").click();
    await page.keyboard.press("Control+e");
    await until("the properties panel shows", () => shown(".side-panel [data-side=props]"));
    await until("the mini toolbar shows", () => shown(".minibar"));
    const box = (sel) => page.locator(sel).boundingBox();
    const [bar, stage] = [await box(".minibar"), await box(".stage")];
    assert.ok(
      bar.x >= stage.x && bar.x + bar.width <= stage.x + stage.width,
      `toolbar ${bar.x}…${bar.x + bar.width} out of the stage ${stage.x}…${stage.x + stage.width}`,
    );
    // Every button can be pressed: none lies under the panel.
    const hidden = await page.$$eval(".minibar button", (els) =>
      els
        .map((e) => [e, e.getBoundingClientRect()])
        .filter(([e, r]) => !e.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)))
        .map(([e]) => e.getAttribute("aria-label") ?? e.title),
    );
    assert.deepEqual(hidden, []);
  } finally {
    await page.setViewportSize({ width: 1280, height: 800 });
  }
});

test("the status bar follows the key map, branch focus and the selected topic's text", async () => {
  await startWith(page, {
    docs: [plan()],
    settings: { prefs: { keymap: { help: "F9", outline: "Ctrl+Shift+L", focus: "F6" } } },
  });
  await until(
    "the hint names the user's help key",
    () => page.textContent(".status-left"),
    (t) => t.includes("F9 단축키"),
  );
  assert.ok(await statusButton("개요 보기 (Ctrl+Shift+L)").isVisible(), "outline hover text");

  await topic("가지 A").click();
  await page.keyboard.press("F6");
  const chip = page.locator(".status-bar .chip", { hasText: "가지만 보는 중 ✕" });
  await until("the branch-focus chip shows", () => chip.isVisible());
  assert.equal(await chip.getAttribute("title"), "모든 가지 보기 (F6)");
  await until(
    "only the branch shows",
    () => topic("잎 B1").count(),
    (n) => n === 0,
  );
  await chip.click();
  await until(
    "every branch shows again",
    () => topic("잎 B1").count(),
    (n) => n === 1,
  );
  assert.equal(await chip.count(), 0);

  await topic("가지 A").click();
  await page.keyboard.press("F2");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("Draft v1");
  await page.keyboard.press("Enter");
  await until(
    "the selection text follows the edit",
    () => page.textContent(".status-left"),
    (t) => t.includes("선택: Draft v1"),
  );
});

test("the context menus open what they name and follow the navigation pane's mode", async () => {
  await startWith(page, { docs: [plan()], storage: { "bmap.nav": JSON.stringify("compact") } });
  const ribbonMenu = async () => {
    await page.locator(".rb-group-label").first().click({ button: "right" });
    await until("the ribbon menu opens", () => shown("[data-context-menu=ribbon]"));
  };
  const item = (label) => page.locator(".flyout-item", { hasText: label });

  // Compact mode: the menu offers to widen the pane and the view tab's button is not marked.
  await ribbonMenu();
  assert.equal(await item("탐색 창 펼치기").count(), 1);
  await page.keyboard.press("Escape");
  await page.click(".rb-tab[data-tab=view]");
  const navButton = page.locator('.rb-btn:has-text("탐색 창")');
  assert.equal(await navButton.getAttribute("aria-pressed"), "false");
  await navButton.click();
  await until(
    "the view tab marks the full pane",
    () => navButton.getAttribute("aria-pressed"),
    (v) => v === "true",
  );
  await ribbonMenu();
  assert.equal(await item("탐색 창 접기").count(), 1);

  // The shortcut list from the ribbon's menu, and from it the key settings.
  await item("단축키 모아 보기").click();
  const list = page.locator('[role=dialog][aria-label="단축키"]');
  await until("the shortcut list opens", () => list.isVisible());
  await list.locator('button:has-text("단축키 바꾸기")').click();
  await until("the key settings open", () => shown('.settings-tab.on[data-section="keys"]'));
  assert.equal(await list.count(), 0, "the shortcut list stays under the settings");
  await page.keyboard.press("Escape");

  // Asking the AI about the map opens the chat, and leaves it open when it already is.
  for (const round of [1, 2]) {
    await page.click(".bm-stage", { button: "right", position: { x: 60, y: 60 } });
    await until("the map's menu opens", () => shown("[data-context-menu=canvas]"));
    await item("이 맵에 대해 AI와 대화").click();
    await until(`the chat shows (round ${round})`, () => shown('[data-testid=side-panel][data-side="chat"]'));
  }
});

test("Enter in the find box steps 1 → 2 → 3 → 1 through the matches, however fast it is pressed", async () => {
  const reports = mapDoc(
    "rep",
    "보고서",
    node("r", "계획", {}, [node("x", "주간 보고"), node("y", "월간 보고"), node("z", "연간 보고")]),
  );
  const order = ["주간 보고", "월간 보고", "연간 보고", "주간 보고"];
  const selected = () => page.evaluate(() => document.querySelector(".mm-node.active")?.textContent.trim());
  // The first Enter comes while the map's last change still waits for its history entry: at once
  // after the map opened, or after an edit made just before (bold on the root, then Ctrl+F and
  // Enter in one go). That entry, taken after the first step, is no change under the search.
  // The pause after each step is the typist's pace.
  for (const { before, pace } of [
    { before: "open", pace: 0 },
    { before: "open", pace: 250 },
    { before: "edit", pace: 0 },
    { before: "edit", pace: 250 },
  ]) {
    await startWith(page, { docs: [reports] });
    await page.fill(".find-input", "보고");
    if (before === "edit") {
      await topic("계획").click();
      await keysInOneGo(["Control+b", "Control+f", "Enter"]);
    } else await page.press(".find-input", "Enter");
    const seen = [];
    for (let i = 0; i < order.length; i++) {
      if (i > 0) await page.press(".find-input", "Enter");
      await until(
        `Enter ${i + 1} selects a match (${before}, ${pace} ms)`,
        selected,
        (t) => t && t !== seen.at(-1),
      );
      seen.push(await selected());
      if (pace) await new Promise((r) => setTimeout(r, pace));
    }
    assert.deepEqual(seen, order, `${before}, ${pace} ms`);
  }
});

test("while the outline shows, the ribbon's topic commands rest and say why; the map's return brings them back", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 A").click();
  await statusButton("개요 보기").click();
  await until("the outline shows", () => shown(".outline-view"));
  await page.locator('.outline-field[data-uid="b1"]').click();
  const button = (label) =>
    page.locator(`.rb-strip button.rb-btn:has(.rb-label:text-is("${label}"))`).first();
  const cases = [
    ["home", "하위 주제"],
    ["home", "삭제"],
    ["home", "잘라내기"],
    ["insert", "요약"],
    ["insert", "스티커"],
    ["format", "굵게"],
    ["format", "채우기"],
  ];
  for (const [tab, label] of cases) {
    await page.click(`.rb-tab[data-tab=${tab}]`);
    const b = button(label);
    assert.equal(await b.isDisabled(), true, `${tab} › ${label} acts on the hidden map`);
    assert.match(await b.getAttribute("title"), /개요 보기에서는 쓸 수 없습니다/, `${tab} › ${label}`);
  }
  // Undo works on the whole map, which the outline shows too.
  await page.click(".rb-tab[data-tab=home]");
  assert.equal(await button("실행 취소").isDisabled(), false);
  await page.keyboard.press("Control+Shift+O");
  await until("the map shows again", async () => !(await shown(".outline-view")));
  await page.click(".rb-tab[data-tab=insert]");
  await button("하위 주제").click();
  await until(
    "하위 주제 adds a child to the map's selection once the map shows",
    () => storedDocs(page),
    (docs) => docs.plan.mindMap.root.children[0].children.length === 3,
  );
});

test("a new map made while the outline shows opens on the map, its root's editor in sight taking the title", async () => {
  await startWith(page, { docs: [plan()] });
  await statusButton("개요 보기").click();
  await until("the outline shows", () => shown(".outline-view"));
  await page.keyboard.press("Control+n");
  const opened = await until(
    "the new map shows with its root's editor open",
    () => visibleState(page),
    (s) => s.editing === 1 && s.overlays === "" && s.title === "중심 주제",
  );
  assert.match(opened.focus, /mm-node-edit-wrap/);
  await page.keyboard.type("계획표");
  await page.keyboard.press("Enter");
  const docs = await until(
    "the new map saved under the typed title",
    () => storedDocs(page),
    (d) => Object.values(d).some((m) => m.title === "계획표"),
  );
  const made = Object.values(docs).find((m) => m.title === "계획표");
  assert.equal(made.mindMap.root.data.text, "계획표");
  assert.equal(await topic("계획표").isVisible(), true);
});

test("a paste refused at a limit says why, and leaves the map as it was", async () => {
  const cases = [
    {
      what: "10,001 topics",
      clip: () =>
        JSON.stringify({
          tavrolin: true,
          data: Array.from({ length: 10001 }, (_, i) => ({ data: { text: `t${i}` }, children: [] })),
        }),
      says: "붙여 넣지 않았습니다: 한 번에 붙여 넣을 수 있는 주제는 10,000개까지입니다",
    },
    {
      what: "a branch 101 levels deep",
      clip: () => {
        let rec = { data: { text: "끝" }, children: [] };
        for (let i = 0; i < 100; i++) rec = { data: { text: `단계 ${i}` }, children: [rec] };
        return JSON.stringify({ tavrolin: true, data: [rec] });
      },
      says: "붙여 넣지 않았습니다: 100단계보다 깊은 가지는 붙여 넣을 수 없습니다",
    },
    {
      // Over 32 MB in UTF-8 with a third as many characters: the limit counts bytes.
      what: "Korean text over 32 MB",
      clip: () => "가".repeat(Math.floor((32 * 1024 * 1024) / 3) + 1),
      says: "붙여 넣지 않았습니다: 붙여 넣을 내용이 32MB를 넘습니다",
    },
  ];
  for (const { what, clip, says } of cases) {
    await startWith(page, { docs: [plan()] });
    await page.evaluate((text) => navigator.clipboard.writeText(text), clip());
    await topic("가지 B").click();
    const before = (await storedDocs(page)).plan.mindMap.root;
    await page.keyboard.press("Control+v");
    await until(
      `the refusal of ${what} is told`,
      async () => (await visibleState(page)).statusLeft,
      (s) => s.includes(says),
    );
    assert.equal(await page.locator(".mm-node").count(), 6, what);
    assert.deepEqual((await storedDocs(page)).plan.mindMap.root, before, what);
  }
});

test("a new paste's outcome replaces the message of a refused one", async () => {
  await startWith(page, { docs: [plan()] });
  const paste = async (text) => {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.keyboard.press("Control+v");
  };
  await topic("가지 B").click();
  await paste(Array.from({ length: 10001 }, (_, i) => `- 줄 ${i}`).join("\n"));
  const refusal = "붙여 넣지 않았습니다: 한 번에 붙여 넣을 수 있는 주제는 10,000개까지입니다";
  await until(
    "the refusal is told",
    async () => (await visibleState(page)).statusLeft,
    (s) => s.includes(refusal),
  );
  const told = Date.now();
  await paste("- 첫째\n- 둘째");
  await until(
    "the two lines are pasted as two topics",
    () => page.locator(".mm-node").count(),
    (n) => n === 8,
  );
  const shown = (await visibleState(page)).statusLeft;
  // A message stays 5 seconds of its own: only a check before then tells the paste took it away.
  assert.ok(Date.now() - told < 4500, "the second paste came too late to tell");
  assert.ok(!shown.includes("붙여 넣지 않았습니다"), shown);
  assert.deepEqual(
    (await page.locator(".mm-node").allTextContents()).filter((t) => ["첫째", "둘째"].includes(t.trim()))
      .length,
    2,
  );
});
