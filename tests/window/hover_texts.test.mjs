// Hover texts in the real window, with the real pointer through X: a pressed control's hover text
// (the page's own or a tooltip window of the desktop) goes and does not come back while the menu or
// dialog it opened is open, a template card's does not stay on the map after its dialog closed, a
// topic's note shown under its icon can be read in either interface theme and stays whole inside the
// smallest window near its edges, and a status message cut short there shows whole on hover.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { atBothSizes, startOnMap } from "./oneMap.mjs";
import { keys, makeSandbox, moveTo as movePointer, startEditor, until, writeMapFile } from "./webdriver.mjs";

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const xdo = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });
const ids = (out) => out.split(/\s+/).filter(Boolean);

// A hover text shows after the pointer rests about 0.6 s (a desktop tooltip after 0.5 s); one that
// has not come back after well over twice that rest is taken to stay away.
const REST_MS = 1500;

const centre = (editor, css, text = "") =>
  editor.exec(
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
     const r = el.getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    css,
    text,
  );

/** What hover text shows now: the page's, or a tooltip window of the editor's over the main one. */
async function shownHoverText(editor, main) {
  const page = await editor.exec(
    `const box = document.querySelector(".hover-text");
     return box && !box.hidden && box.getClientRects().length ? box.textContent : "";`,
  );
  if (page) return `page: ${page}`;
  let popups = [];
  try {
    popups = ids(xdo("search", "--onlyvisible", "--class", "kr.brellowmarsh.app")).filter((w) => w !== main);
  } catch {
    // xdotool exits with 1 when no window matches
  }
  return popups.length ? "a desktop tooltip window" : "";
}

/** Rests the pointer on a spot until a hover text shows there, nudging it now and then. */
async function restUntilShown(editor, win, main, [x, y], what) {
  let polls = 0;
  return until(async () => {
    if (polls++ % 40 === 0) {
      xdo("mousemove", "--window", win, x - 2, y);
      xdo("mousemove", "--window", win, x, y);
    }
    return shownHoverText(editor, main);
  }, `the hover text of ${what}`);
}

/**
 * Small moves over the spot, as a resting hand makes, then a rest; answers the first hover text
 * that showed meanwhile ("" for none).
 */
async function shownWhileResting(editor, win, main, [x, y]) {
  for (let i = 0; i < 6; i++) xdo("mousemove", "--window", win, x + (i % 3) - 1, y + (i % 2));
  const end = Date.now() + REST_MS;
  while (Date.now() < end) {
    const shown = await shownHoverText(editor, main);
    if (shown) return shown;
  }
  return "";
}

test("a pressed control's hover text stays away while its menu or dialog is open, and a template card's goes with its dialog", async () => {
  const sandbox = makeSandbox();
  const { docs, appConfig } = sandbox.dirs;
  writeMapFile(docs, "계획", {
    layout: "mindMap",
    root: node("계획", "r", [node("가지 A", "a"), node("가지 B", "b")]),
  });
  writeMapFile(docs, "다른 맵", { layout: "mindMap", root: node("다른 맵", "r2") });
  writeFileSync(
    join(appConfig, "settings.json"),
    JSON.stringify({ lastMap: "계획", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.setWindowSize(1280, 800);
    await editor.settled();
    const [win] = ids(xdo("search", "--onlyvisible", "--name", "계획 - 브렐로마시"));
    const shown = {};

    // The ribbon's export drop-down.
    await editor.click(Object.values(await editor.find('.rb-tab[data-tab="file"]'))[0]);
    const exportAt = await centre(editor, ".rb-menu .rb-btn", "다른 형식");
    assert.ok(await restUntilShown(editor, win, win, exportAt, "다른 형식"));
    xdo("click", "1");
    await editor.waitFor(`return !!document.querySelector('[data-ribbon-menu="export"]');`);
    shown["over the export menu's button with the menu open"] = await shownWhileResting(
      editor,
      win,
      win,
      exportAt,
    );
    xdo("key", "Escape");
    await editor.waitFor(`return !document.querySelector('[data-ribbon-menu]');`);

    // The map list's right-click menu.
    const rowAt = await centre(editor, '[data-map-row][data-map-id="다른 맵"]');
    assert.ok(await restUntilShown(editor, win, win, rowAt, "a map row"));
    xdo("click", "3");
    await editor.waitFor(`return !!document.querySelector("[data-context-menu]");`);
    shown["over a map row with its right-click menu open"] = await shownWhileResting(editor, win, win, rowAt);
    xdo("key", "Escape");
    await editor.waitFor(`return !document.querySelector("[data-context-menu]");`);

    // The 새 맵 button, its dialog, and a template card picked in it.
    const newAt = await centre(editor, ".nav-new");
    assert.ok(await restUntilShown(editor, win, win, newAt, "새 맵"));
    xdo("click", "1");
    await editor.waitFor(`return !!document.querySelector(".modal .template-card");`);
    shown["over the dialog the 새 맵 button opened"] = await shownWhileResting(editor, win, win, newAt);
    const cardAt = await centre(editor, ".modal .template-card");
    assert.ok(await restUntilShown(editor, win, win, cardAt, "a template card"));
    xdo("click", "1");
    await editor.waitFor(`return !document.querySelector(".modal");`);
    shown["over the map once the template dialog closed"] = await shownWhileResting(editor, win, win, cardAt);
    assert.deepEqual(shown, {
      "over the export menu's button with the menu open": "",
      "over a map row with its right-click menu open": "",
      "over the dialog the 새 맵 button opened": "",
      "over the map once the template dialog closed": "",
    });
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`a ribbon drop-down opened after its hover text showed opens uncovered (${uiTheme})`, async () => {
    const editor = await startOnMap(
      "계획",
      { layout: "mindMap", root: node("계획", "r", [node("가지 A", "a")]) },
      { uiTheme },
    );
    try {
      await atBothSizes(editor, async (width, height) => {
        const [win] = ids(xdo("search", "--onlyvisible", "--name", "계획 - 브렐로마시"));
        // The tab chosen and the button brought into the ribbon's row, as a narrow window needs.
        await editor.exec(`document.querySelector('.rb-tab[data-tab="file"]').click();`);
        await editor.waitFor(`return !!document.querySelector('.rb-menu [aria-label^="내보내기"]');`);
        await editor.exec(
          `document.querySelector('.rb-menu [aria-label^="내보내기"]').scrollIntoView({ inline: "nearest" });`,
        );
        const at = await centre(editor, ".rb-menu .rb-btn", "다른 형식");
        // From the map onto the button: one pressed stays without a hover text until left, and
        // the page sees only the last of quick moves.
        const away = [Math.round(width / 2), Math.round(height / 2)];
        await editor.exec(
          `addEventListener("pointermove", (e) => (window.__at = [e.clientX, e.clientY]), true);`,
        );
        xdo("mousemove", "--window", win, ...away);
        await editor.waitFor(`return String(window.__at) === "${away}";`);
        assert.equal(
          await restUntilShown(editor, win, win, at, "다른 형식"),
          "page: 내보내기 (Ctrl+Shift+E)",
        );
        await editor.screenshot(`hover-text-${uiTheme}-${width}x${height}.png`);
        xdo("click", "1");
        await editor.waitFor(`return !!document.querySelector('[data-ribbon-menu="export"]');`);
        assert.equal(await shownWhileResting(editor, win, win, at), "");
        await editor.screenshot(`hover-text-menu-${uiTheme}-${width}x${height}.png`);
        xdo("key", "Escape");
        await editor.waitFor(`return !document.querySelector("[data-ribbon-menu]");`);
      });
    } finally {
      await editor.close();
    }
  });
}

/** WCAG's contrast ratio of two CSS colours as getComputedStyle gives them ("rgb(…)" or "rgba(…)"). */
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const NOTE = "금요일까지 초안을 공유합니다.\n둘째 줄";

// The note box was white with the page's text colour, white in the dark interface: an empty box.
for (const [uiTheme, mapTheme] of [
  ["light", "bamhaneul"],
  ["dark", "dancheong"],
]) {
  test(`a topic's note shown on hover is readable (${uiTheme} interface, ${mapTheme} map)`, async () => {
    const editor = await startOnMap(
      "메모",
      {
        layout: "mindMap",
        bmapTheme: { id: mapTheme },
        root: node("메모", "r", [{ data: { text: "보고서", uid: "a", note: NOTE }, children: [] }]),
      },
      { uiTheme },
    );
    const moveTo = ([x, y]) => movePointer(editor, { x, y });
    try {
      await atBothSizes(editor, async (width, height) => {
        // From an empty spot of the map onto the icon, so the pointer enters it at this size too.
        await moveTo([Math.round(width / 2), height - 60]);
        await moveTo(await centre(editor, ".mm-node-note"));
        const box = await editor.waitFor(
          `const box = [...document.body.children].find((e) => e.textContent === ${JSON.stringify(NOTE)});
           if (!box || !box.getClientRects().length) return null;
           const r = box.getBoundingClientRect();
           const style = getComputedStyle(box);
           return {
             text: box.textContent,
             color: style.color,
             background: style.backgroundColor,
             // Seen through when not opaque: its contrast would not be the one read.
             opaque: style.backgroundColor.startsWith("rgb("),
             inView: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
             onTop: box.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)),
           };`,
          { message: "the note shown" },
        );
        const ratio = contrast(box.color, box.background);
        assert.deepEqual(
          {
            text: box.text,
            inView: box.inView,
            onTop: box.onTop,
            opaque: box.opaque,
            readable: ratio >= 4.5,
          },
          { text: NOTE, inView: true, onTop: true, opaque: true, readable: true },
          `text ${box.color} on ${box.background}: contrast ${ratio.toFixed(2)}`,
        );
        await editor.screenshot(`note-hover-${uiTheme}-${width}x${height}.png`);
      });
    } finally {
      await editor.close();
    }
  });
}

// The relation line's text box is white, as the note's was, and took the page's text colour too.
for (const uiTheme of ["light", "dark"]) {
  test(`a relation line's text box opened by a double click is readable (${uiTheme} interface)`, async () => {
    const a = {
      data: { text: "A", uid: "a", associativeLineTargets: ["b"], associativeLineText: { b: "원인" } },
    };
    const editor = await startOnMap(
      "선",
      { layout: "mindMap", root: node("선", "r", [{ ...a, children: [] }, node("B", "b")]) },
      { uiTheme },
    );
    try {
      const [x, y] = await editor.waitFor(
        `const text = window.__mm?.associativeLine?.lineList[0]?.text.node;
         if (!text) return null;
         const r = text.getBoundingClientRect();
         return r.width ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null;`,
        { message: "the line's text drawn" },
      );
      const click = [
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
      ];
      await editor.actions([
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [{ type: "pointerMove", x, y, origin: "viewport" }, ...click, ...click],
        },
      ]);
      const box = await editor.waitFor(
        `const box = document.querySelector(".associative-line-text-edit-warp");
         if (!box || !box.getClientRects().length) return null;
         const style = getComputedStyle(box);
         return { text: box.textContent, color: style.color, background: style.backgroundColor };`,
        { message: "the line's text box" },
      );
      const ratio = contrast(box.color, box.background);
      assert.equal(box.text, "원인");
      assert.ok(ratio >= 4.5, `text ${box.color} on ${box.background}: contrast ${ratio.toFixed(2)}`);
      await editor.screenshot(`relation-line-text-${uiTheme}.png`);
    } finally {
      await editor.close();
    }
  });
}

/** A note of `count` lines, each of them a few words. */
const noteOf = (count) =>
  Array.from({ length: count }, (_, i) => `${i + 1}. 금요일까지 초안을 공유합니다`).join("\n");

const TEN_LINES = noteOf(10);
const SIXTY_LINES = noteOf(60);

// Where the icon is put in the 800×520 window, and what the box must do there. Near the right edge
// the box was squeezed to a word or two a line and ran out at the right and the bottom; near the
// bottom it ran out below; a note taller than the window could not be read to its end.
const NOTE_SPOTS = [
  { what: "in the open", uid: "a", note: TEN_LINES, at: [360, 140], atItsPlace: true },
  { what: "near the right edge", uid: "a", note: TEN_LINES, at: [770, 250], atItsPlace: false },
  { what: "near the bottom edge", uid: "a", note: TEN_LINES, at: [360, 455], atItsPlace: false },
  { what: "taller than the window", uid: "b", note: SIXTY_LINES, at: [360, 140], atItsPlace: false },
];

for (const uiTheme of ["light", "dark"]) {
  test(`a topic's note shown near the window's edge stays whole inside the smallest window, and a long one scrolls (${uiTheme})`, async () => {
    const editor = await startOnMap(
      "메모",
      {
        layout: "mindMap",
        root: node("메모", "r", [
          { data: { text: "보고서", uid: "a", note: TEN_LINES }, children: [] },
          { data: { text: "회의록", uid: "b", note: SIXTY_LINES }, children: [] },
        ]),
      },
      { uiTheme },
    );
    const moveTo = ([x, y]) => movePointer(editor, { x, y });
    const iconOf = (uid) =>
      `window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)}).group.node.querySelector(".mm-node-note")`;
    const shownBox = (note) =>
      `return [...document.body.children].find(
         (e) => e.textContent === ${JSON.stringify(note)} && e.getClientRects().length,
       ) ?? null;`;
    try {
      await editor.setWindowSize(800, 520);
      await editor.waitFor(`return innerWidth === 800 && innerHeight === 520;`);
      await editor.settled();
      const seen = {};
      for (const spot of NOTE_SPOTS) {
        // Off the icon (onto the status bar's node count), the last box gone, then the view moved
        // so that the icon's top left corner is at the spot.
        await moveTo(await centre(editor, ".status-count"));
        await editor.waitFor(`return !(() => { ${shownBox(spot.note)} })();`, { message: "no note shown" });
        await editor.exec(
          `const r = ${iconOf(spot.uid)}.getBoundingClientRect();
           window.__mm.view.translateXY(arguments[0] - r.left, arguments[1] - r.top);`,
          ...spot.at,
        );
        const [x, y] = spot.at;
        const icon = await editor.waitFor(
          `const r = ${iconOf(spot.uid)}.getBoundingClientRect();
           return Math.abs(r.left - ${x}) < 1 && Math.abs(r.top - ${y}) < 1
             ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;`,
          { message: `the note icon ${spot.what}` },
        );
        await moveTo([icon.left + icon.width / 2, icon.top + icon.height / 2]);
        const box = await editor.waitFor(
          `const box = (() => { ${shownBox(spot.note)} })();
           if (!box) return null;
           const r = box.getBoundingClientRect();
           return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
                    scrollable: box.scrollHeight > box.clientHeight };`,
          { message: `the note shown ${spot.what}` },
        );
        const tall = spot.note === SIXTY_LINES;
        let scrolled = false;
        if (tall) {
          // Onto the box (the middle of what the window shows of it) and a turn of the wheel there:
          // the box stays and its text moves on.
          const mid = [(box.left + box.right) / 2, (Math.max(box.top, 0) + Math.min(box.bottom, 520)) / 2];
          await moveTo(mid);
          await editor.actions([
            {
              type: "wheel",
              id: "wheel",
              actions: [
                {
                  type: "scroll",
                  x: Math.round(mid[0]),
                  y: Math.round(mid[1]),
                  deltaX: 0,
                  deltaY: 240,
                  origin: "viewport",
                },
              ],
            },
          ]);
          scrolled = await editor
            .waitFor(`const box = (() => { ${shownBox(spot.note)} })(); return !!box && box.scrollTop > 0;`, {
              timeout: 5000,
              message: "the long note scrolled",
            })
            .catch(() => false);
        }
        seen[spot.what] = {
          inside: box.left >= 0 && box.top >= 0 && box.right <= 800 && box.bottom <= 520,
          readableWidth: box.width >= 160,
          // Where it fits, the box's left is at the icon's and its top one icon height below.
          atItsPlace: Math.abs(box.left - icon.left) < 1 && Math.abs(box.top - (icon.top + icon.height)) < 1,
          scrolls: tall ? box.scrollable && scrolled : "short",
        };
        await editor.screenshot(`note-edge-${uiTheme}-${spot.what.replaceAll(" ", "-")}.png`);
      }
      const expected = Object.fromEntries(
        NOTE_SPOTS.map((s) => [
          s.what,
          {
            inside: true,
            readableWidth: true,
            atItsPlace: s.atItsPlace,
            scrolls: s.note === SIXTY_LINES ? true : "short",
          },
        ]),
      );
      assert.deepEqual(seen, expected);
    } finally {
      await editor.close();
    }
  });
}

/** Serves `content` as the X clipboard's only form `target` until the answer is called. */
function putOnClipboard(content, target) {
  const xclip = spawn("xclip", ["-selection", "clipboard", "-quiet", "-t", target], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  xclip.stdin.end(content);
  return () => xclip.kill("SIGTERM");
}

const clipboardOffers = (target) => {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", "TARGETS"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
      timeout: 5000,
    }).includes(target);
  } catch {
    return false;
  }
};

// The status bar's message slot was about 30 px wide beside 되돌리기 in the smallest window, and a
// cut message could not be read whole anywhere.
for (const uiTheme of ["light", "dark"]) {
  test(`a status message in the smallest window has room beside every status control, and a cut one shows whole on hover (${uiTheme})`, async () => {
    const editor = await startOnMap(
      "계획",
      { layout: "mindMap", root: node("계획", "r", [node("가지 A", "a"), node("가지 B", "b")]) },
      { uiTheme },
    );
    const select = (uid) =>
      editor.exec(
        `const r = window.__mm.renderer; const n = r.findNodeByUid(arguments[0]); r.clearActiveNodeList();
         r.addNodeToActiveList(n); r.emitNodeActiveEvent(n); document.activeElement?.blur?.();`,
        uid,
      );
    const message = (text) =>
      editor.waitFor(
        `const el = document.querySelector(".status-left .status-text");
         if (el?.textContent !== ${JSON.stringify(text)}) return null;
         return { width: el.getBoundingClientRect().width, cut: el.scrollWidth > el.clientWidth,
                  title: el.getAttribute("title") };`,
        { message: `the message ${text}` },
      );
    // Each control at the bar's right: inside the window and the one thing under its own middle.
    const controls = () =>
      editor.exec(
        `return [...document.querySelectorAll(".status-right button, .status-right input")].map((el) => {
           const r = el.getBoundingClientRect();
           const x = r.left + r.width / 2, y = r.top + r.height / 2;
           const inside = r.width > 0 && r.left >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
           return (el.title || el.getAttribute("aria-label") || el.textContent) + ": " +
             (inside && el.contains(document.elementFromPoint(x, y)) ? "in reach" : "out of reach");
         });`,
      );
    const release = putOnClipboard("\x00\x01", "application/octet-stream");
    try {
      await editor.setWindowSize(800, 520);
      await editor.waitFor(`return innerWidth === 800 && innerHeight === 520;`);
      await editor.settled();
      const [win] = ids(xdo("search", "--onlyvisible", "--name", "계획 - 브렐로마시"));
      const before = await controls();

      // A deletion by key: its message with the undo beside it.
      const deleted = "주제 1개를 지웠습니다";
      await select("a");
      await editor.press("\uE017");
      const withUndo = await message(deleted);
      const undoShown = await editor.exec(
        `const b = document.querySelector(".status-left .link-btn"); const r = b?.getBoundingClientRect();
         return !!r && r.right <= document.querySelector(".status-left").getBoundingClientRect().right;`,
      );
      await editor.screenshot(`status-message-undo-${uiTheme}.png`);

      // A paste the map cannot take: a message longer than the bar has room for.
      const refused = "클립보드에 붙여 넣을 수 있는 글이나 그림이 없습니다";
      await until(() => clipboardOffers("application/octet-stream"), "the clipboard's bytes");
      await select("b");
      await editor.press([keys.control, "v"]);
      const long = await message(refused);
      const during = await controls();
      const hover = await restUntilShown(
        editor,
        win,
        win,
        await centre(editor, ".status-left .status-text"),
        "the cut message",
      ).catch(() => "none");
      await editor.screenshot(`status-message-hover-${uiTheme}.png`);
      assert.deepEqual(
        {
          deletedWhole: !withUndo.cut,
          undoShown,
          refusedSlotWide: long.width >= 150,
          refusedHoverText: long.cut ? hover : "not cut",
          controls: during,
        },
        {
          deletedWhole: true,
          undoShown: true,
          refusedSlotWide: true,
          refusedHoverText: long.cut ? `page: ${refused}` : "not cut",
          controls: before.map((c) => c.replace("out of reach", "in reach")),
        },
        `slots: ${withUndo.width} px beside 되돌리기, ${long.width} px alone`,
      );
    } finally {
      release();
      await editor.close();
    }
  });
}
