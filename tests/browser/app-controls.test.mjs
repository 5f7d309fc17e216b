// Every control of the shipped application, activated once on a small open map the way a user does
// (a click, a right click and a menu item, a palette row, a key): each must have an effect the user
// can see, or be disabled. The controls are read from the running page's surfaces — the ribbon's
// tabs and menus, the title bar, the status bar, the navigation pane, every context menu, the
// palette and the shortcut list, which is drawn from the action table — and each must have a row in
// EXPECT below, so a new control or action without an expected effect fails here.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, mapDoc, node, startWith, visibleState } from "./shippedApp.mjs";

const MAP = node("r", "계획", {}, [
  node("a", "준비", {}, [node("a1", "예산", {}, [node("a1x", "견적")])]),
  node("b", "실행"),
]);
const MAP_NODES = 5;
const OTHER = node("r2", "다른 맵");
const SEED = {
  docs: [mapDoc("m", "계획", MAP), mapDoc("n", "다른 맵", OTHER)],
  settings: { prefs: { folders: [{ id: "f1", name: "업무" }], mapFolders: { n: "f1" } } },
};

// What a user sees change, by name; each answers whether `after` shows it against `before`.
const changed = (key) => (b, a) => a[key] !== b[key];
const EFFECTS = {
  map: (b, a) => a.drawing !== b.drawing,
  view: changed("view"),
  selection: changed("selected"),
  message: (b, a) => (a.statusLeft !== b.statusLeft && a.statusLeft !== "") || a.error !== b.error,
  download: (b, a) => a.downloads > b.downloads,
  dialog: (b, a, text) => a.dialogs !== b.dialogs && (!text || a.dialogs.includes(text)),
  menu: (b, a, id) => (id ? a.ribbonMenu === id : a.ribbonMenu !== ""),
  contextMenu: (b, a, kind) => a.contextMenu === kind,
  focus: (b, a, text) => a.focus !== b.focus && (!text || a.focus.includes(text)),
  editing: (b, a) => a.editing > b.editing,
  side: (b, a, kind) => a.side !== b.side && (!kind || a.side === kind),
  ribbon: (b, a) => a.strip !== b.strip || a.tab !== b.tab,
  nav: (b, a) => a.nav !== b.nav || a.navMode !== b.navMode,
  title: changed("title"),
  outline: (b, a) => a.overlays.includes("outline") !== b.overlays.includes("outline"),
  presenting: (b, a) => a.overlays.includes("presenting"),
  keytips: (b, a) => a.rootClass !== b.rootClass && a.rootClass.includes("keytips"),
  settings: changed("settings"),
  popup: (b, a) => a.popups > b.popups,
  fileChooser: (b, a) => a.fileChoosers > b.fileChoosers,
  closes: (b, a) => a.dialogs === "" && a.popups === 0,
  // A native window (file chooser, file manager) that only the desktop shell shows; the preview
  // answers as if it were cancelled, so here the control only has to run without an error.
  shell: () => true,
  // The control names what is already chosen and marks it so.
  current: () => true,
};

/**
 * Selects the drawn topic showing `text` with a click at its place, read once the page is at rest,
 * and again until it shows selected. A click on the topic's element itself waits for that element
 * to keep its box over two frames and to stay in the page: on a busy machine that wait once ran
 * out (30 s of "not stable" and "detached"). This needs only the page at rest and where the topic is.
 */
async function selectTopic(page, text) {
  const deadline = Date.now() + 30_000;
  // Among others when it was one of several selected: a click on one of them keeps them all.
  const selected = (text) =>
    [...document.querySelectorAll(".mm-node.active")].some((n) => n.textContent.includes(text));
  for (;;) {
    await page.waitForFunction(() => window.__bmSettled?.() !== false);
    const at = await page.evaluate((text) => {
      const el = [...document.querySelectorAll(".mm-node")]
        .filter((n) => n.textContent.includes(text))
        .at(-1);
      const r = el?.getBoundingClientRect();
      return r && r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
    }, text);
    if (at) {
      await page.mouse.click(at.x, at.y);
      const took = await page.waitForFunction(selected, text, { timeout: 5000 }).then(
        () => true,
        () => false,
      );
      if (took) return;
    }
    if (Date.now() > deadline) assert.fail(`the topic "${text}" never showed selected after a click on it`);
  }
}

// Preparations a row needs so that its control has something to act on.
const PREP = {
  /**
   * Something to undo: a child added (Tab, which opens its editor) and its text kept (Enter). Enter
   * waits for the editor, as a user who sees it does: pressed before it opens, Enter adds a sibling
   * and leaves that one's editor open, which then takes the row's keys.
   */
  edit: async (page) => {
    const editorShown = (shown) =>
      page.waitForFunction(
        (shown) =>
          [...document.querySelectorAll("[contenteditable=true]")].some(
            (e) => e.getBoundingClientRect().width > 0,
          ) === shown,
        shown,
      );
    await page.keyboard.press("Tab");
    await editorShown(true);
    await page.keyboard.press("Enter");
    await editorShown(false);
  },
  /**
   * Something to redo. Waits for the undo to be drawn: the page can look settled for a moment
   * before the key's undo has run, and a redo judged against the drawing before the undo would
   * show no change.
   */
  undone: async (page) => {
    await PREP.edit(page);
    const count = () => page.evaluate(() => document.querySelectorAll(".mm-node").length);
    const added = await count();
    // The keys reach the map again only once the closed editor has given back the focus (to the
    // page, or to the editor standing by for the selection).
    await page.waitForFunction(
      () => !document.activeElement?.closest("[contenteditable=true]:not([data-key-sink])"),
    );
    await page.keyboard.press("Control+z");
    await page.waitForFunction((n) => document.querySelectorAll(".mm-node").length < n, added);
  },
  /** A copied topic. */
  copied: (page) => page.keyboard.press("Control+c"),
  /** The copied topic pasted on the selection. */
  paste: (page) => page.keyboard.press("Control+v"),
  /**
   * A style copied from another topic (예산, its text made larger first so that the copy differs
   * from what the target has), then the row's topic selected again.
   */
  styleCopied: async (page, select) => {
    await selectTopic(page, "예산");
    await page.keyboard.press("Control+Shift+Period");
    await page.keyboard.press("Control+Shift+C");
    await selectTopic(page, select);
    await page.mouse.move(1, 1);
  },
  /** The selected topic's branch folded. */
  folded: (page) => page.keyboard.press("Space"),
  /** A filter on. */
  filtered: async (page) => {
    await page.click(".rb-tab[data-tab=view]");
    await page.click(".rb-strip [data-menu-trigger] button[aria-label='조건에 맞는 주제만 또렷하게']");
    await page.locator(".rb-flyout button", { hasText: "우선순위 있는 주제" }).click();
  },
  /** The view moved off the fitted one. */
  zoomed: (page) => page.keyboard.press("Control+="),
  /** The map scrolled so that the selection is off centre. */
  panned: async (page) => {
    await page.keyboard.press("Control+=");
    await page.keyboard.press("Control+=");
  },
  /** A topic with a style of its own. */
  styled: (page) => page.keyboard.press("Control+b"),
  /** The ribbon folded to its tab names. */
  collapsed: (page) => page.click(".rb-collapse"),
  /** A relation line being made, given up by a click on empty canvas (it would take the next rows' clicks). */
  lineGivenUp: (page) => page.mouse.click(1200, 740),
  /** The list's sections folded. */
  sectionsClosed: async (page) => {
    for (const head of await page.locator("button.nav-section-head").all()) await head.click();
  },
  /** Another map was open before this one. */
  visitedOther: async (page) => {
    await page.locator(".map-row", { hasText: "다른 맵" }).first().click();
    await page.waitForFunction(() => document.getElementById("bm-title")?.textContent === "다른 맵");
    await page.locator(".map-row", { hasText: "계획" }).first().click();
    await page.waitForFunction(() => document.getElementById("bm-title")?.textContent === "계획");
    await selectTopic(page, "준비");
  },
  /** The progress mark on the selected topic. */
  filterOn: (page) => PREP.filtered(page),
};

/*
 * The table: "surface › control" (a string, or a pattern for a family of like controls) and the
 * effect a user sees: "kind" or "kind:detail" from EFFECTS, or "disabled: reason" for a control that
 * is shown disabled on purpose; "a|b" accepts either. Options: `select` the topic to select first
 * (else 준비), `prep` a PREP step before and `then` one after the control, `fresh` the map as
 * stored at the start, `todo` a known fault still open.
 */
const EXPECT = [
  // The ribbon's tab row in the title bar.
  [/^tabs › (홈|삽입|서식|보기|AI|파일)$/, "ribbon", { prep: "collapsed" }],
  ["tabs › 리본 접기 (Ctrl+F1)", "ribbon"],
  // The document controls beside the window buttons.
  ["doc › 맵에서 찾기 (Ctrl+F)", "focus:find"],
  ["doc › AI 대화 (Ctrl+Shift+J)", "side:chat"],
  ["doc › 속성 패널 (Ctrl+E)", "side:props"],

  ["ribbon home › 실행 취소", "map", { prep: "edit" }],
  ["ribbon home › 다시 실행", "map", { prep: "undone" }],
  [/^ribbon (home|insert) › (하위 주제|같은 단계)$/, "map"],
  ["ribbon insert › 상위 주제", "map"],
  ["ribbon home › 위로", "map", { select: "실행" }],
  ["ribbon home › 아래로", "map", { fresh: true }],
  ["ribbon home › 잘라내기", "map"],
  ["ribbon home › 복사", "map", { then: "paste" }],
  ["ribbon home › 붙여넣기", "map", { prep: "copied" }],
  ["ribbon home › 서식 복사", "message"],
  [/^ribbon (home|insert) › 메모$/, "side:props"],
  ["ribbon home › 삭제", "map"],
  ["ribbon home › 찾기", "focus:find"],
  ["ribbon home › 바꾸기", "dialog:찾아 바꾸기"],
  [/^ribbon \w+ › .+ ▾$/, "menu"],
  [/^ribbon menu prio › /, "map"],
  [/^ribbon menu progress › /, "map"],
  [/^ribbon menu sticker › /, "map"],
  [/^ribbon menu tpl › 모든 템플릿/, "dialog"],
  [/^ribbon menu tpl › /, "title"],
  ["ribbon insert › 요약", "map"],
  ["ribbon insert › 관계선", "message", { then: "lineGivenUp" }],
  ["ribbon insert › 링크", "side:props"],
  ["ribbon insert › 태그", "side:props"],
  ["ribbon insert › 그림", "fileChooser"],
  // The current layout, line and font are marked; choosing them again changes nothing.
  [/^ribbon menu (layout › 마인드맵|line › 곡선|font › 프리텐다드)$/, "closes"],
  ["ribbon menu theme › 단청또렷한 전통 오방색", "current: the map's theme, marked; the menu stays open"],
  // 교차 타임라인 draws like 타임라인 until a second first-level topic has children (실행 has none):
  // it is chosen from the map's stored 마인드맵.
  ["ribbon menu layout › 교차 타임라인", "map", { fresh: true }],
  [/^ribbon menu (layout|theme|line|font|textColor|fill|shape) › /, "map"],
  ["ribbon format › 굵게", "map"],
  ["ribbon format › 기울임", "map"],
  ["ribbon format › 밑줄", "map"],
  ["ribbon format › 크게", "map"],
  ["ribbon format › 작게", "map"],
  ["ribbon format › 서식 붙이기", "map", { prep: "styleCopied", select: "실행" }],
  ["ribbon format › 서식 지우기", "map", { prep: "styled" }],
  ["ribbon view › 모두 펼치기", "map", { prep: "folded" }],
  ["ribbon view › 모두 접기", "map"],
  [/^ribbon menu level › [12]/, "map"],
  [/^ribbon menu level › [34]/, "map", { prep: "folded" }],
  ["ribbon view › 가지만 보기", "message"],
  [/^ribbon menu filter › /, "map|message"],
  ["ribbon view › 화면 맞춤", "view", { prep: "zoomed" }],
  ["ribbon view › 확대", "view"],
  ["ribbon view › 축소", "view"],
  ["ribbon view › 개요 보기", "outline"],
  ["ribbon view › 발표", "presenting"],
  ["ribbon view › 속성 패널", "side:props"],
  ["ribbon view › 탐색 창", "nav"],
  ["ribbon ai › AI 대화", "side:chat"],
  ["ribbon ai › AI로 새 맵", "dialog"],
  ["ribbon ai › 맵 다시 정리", "dialog"],
  [/^ribbon ai › (넓히기|예시|질문|짧게)$/, "message"],
  ["ribbon ai › AI 앱 연결", "dialog"],
  ["ribbon ai › API 키", "dialog"],
  ["ribbon file › 새 맵", "title"],
  ["ribbon file › 템플릿", "dialog"],
  ["ribbon file › 가져오기", "shell: the file chooser"],
  [/^ribbon file › (PNG|PDF|Word|HTML)$/, "download"],
  [/^ribbon menu export › /, "download"],
  ["ribbon file › 인쇄", "focus:print-frame|message"],
  ["ribbon file › 버전 기록", "dialog"],
  ["ribbon file › 템플릿 저장", "dialog"],
  ["ribbon file › 휴지통", "dialog"],
  ["ribbon file › 문서 폴더", "shell: the file manager"],
  ["ribbon file › 설정", "dialog"],

  // Key tips: Alt shows the tab letters, a letter opens its tab, a number clicks a command.
  ["keytips › Alt", "keytips"],
  [/^keytips › Alt [HNOWAF]$/, "ribbon", { prep: "collapsed" }],
  ["keytips › Alt N 1", "map"],

  ["status › 레이아웃 바꾸기", "menu:layout"],
  ["status › 개요 보기 (Ctrl+Shift+O)", "outline"],
  ["status › 축소 (Ctrl+-)", "view"],
  ["status › 확대·축소", "view"],
  ["status › 확대 (Ctrl+=)", "view"],
  ["status › 100%로 보기", "view", { prep: "zoomed" }],
  ["status › 화면에 맞추기 (Ctrl+0)", "view", { prep: "zoomed" }],

  ["nav › 탐색 창 접기 (Ctrl+\\)", "nav"],
  ["nav › 새 맵 · 빈 맵 Ctrl+N · 템플릿 Ctrl+Shift+N", "dialog:새 맵 만들기"],
  ["nav › 새 폴더 · 맵을 끌어다 넣어 정리", "nav"],
  ["nav › 맵 검색 (초성 가능)", "focus:input"],
  ["nav › AI 앱 연결", "dialog"],
  ["nav › 가져오기 (Markdown·XMind·텍스트)", "shell: the file chooser"],
  ["nav › 휴지통 (지운 맵 되살리기)", "dialog:휴지통"],
  ["nav › 설정", "dialog"],
  [/^nav › section (즐겨찾기|최근 연 맵|업무|정리 안 된 맵)$/, "nav"],
  ["nav › row 다른 맵", "title"],
  ["nav › star 다른 맵", "nav"],
  // The narrow pane (rail).
  ["rail › 탐색 창 펼치기 (Ctrl+\\)", "nav"],
  ["rail › 새 맵", "dialog:새 맵 만들기"],
  ["rail › AI로 만들기 (Ctrl+J)", "dialog"],
  ["rail › 맵·명령 찾기 (Ctrl+K)", "dialog:명령 찾기"],
  ["rail › AI 앱 연결", "dialog"],
  ["rail › map 다른 맵", "title"],
  ["rail › 설정", "dialog"],

  ["menu node › 하위 주제 추가", "map"],
  ["menu node › 같은 단계 주제 추가", "map"],
  ["menu node › 상위 주제 추가", "map"],
  ["menu node › 편집", "editing"],
  ["menu node › 메모·속성", "side:props"],
  ["menu node › AI로 넓히기", "message"],
  ["menu node › 이 가지만 보기", "message"],
  ["menu node › 잘라내기", "map"],
  ["menu node › 복사", "map", { then: "paste" }],
  ["menu node › 붙여넣기", "map", { prep: "copied" }],
  ["menu node › 서식 복사", "message"],
  ["menu node › 서식 붙여넣기", "map", { prep: "styleCopied" }],
  ["menu node › 하위 모두 펼치기", "map", { prep: "folded" }],
  ["menu node › 이 주제만 삭제", "map"],
  ["menu node › 삭제", "map"],

  ["menu canvas › 실행 취소", "map", { prep: "edit" }],
  ["menu canvas › 다시 실행", "map", { prep: "undone" }],
  ["menu canvas › 중심 주제에 가지 추가", "map"],
  ["menu canvas › 붙여넣기", "map", { prep: "copied" }],
  ["menu canvas › 모든 주제 선택", "selection"],
  ["menu canvas › 모두 펼치기", "map", { prep: "folded" }],
  ["menu canvas › 모두 접기", "map"],
  ["menu canvas › 화면에 맞추기", "view", { prep: "zoomed" }],
  ["menu canvas › 개요 보기", "outline"],
  ["menu canvas › 레이아웃 바꾸기…", "menu:layout"],
  ["menu canvas › 테마 바꾸기…", "menu:theme"],
  ["menu canvas › 그림(PNG)으로 내보내기", "download"],
  ["menu canvas › HTML 한 파일로 공유", "download"],
  ["menu canvas › 인쇄", "focus:print-frame|message"],
  ["menu canvas › AI로 다시 정리…", "dialog"],
  // That it keeps an open chat open is app-map.test.mjs's to show: here it must open one.
  ["menu canvas › 이 맵에 대해 AI와 대화", "side:chat"],

  ["menu ribbon › 리본 접기 (탭 이름만)", "ribbon"],
  ["menu ribbon › 명령 찾기", "dialog:명령 찾기"],
  ["menu ribbon › 키 팁 보기 (Alt 를 눌러도 돼요)", "keytips"],
  ["menu ribbon › 탐색 창 접기", "nav"],
  ["menu ribbon › 속성 패널", "side:props"],
  ["menu ribbon › AI 대화", "side:chat"],
  ["menu ribbon › 단축키 모아 보기", "dialog:단축키"],
  ["menu ribbon › 단축키 바꾸기…", "dialog"],
  ["menu ribbon › 설정", "dialog"],

  ["menu status › 화면에 맞추기", "view", { prep: "zoomed" }],
  ["menu status › 100%로 보기", "view", { prep: "zoomed" }],
  ["menu status › 선택한 주제로 이동", "view", { select: "예산" }],
  ["menu status › 개요 보기", "outline"],
  ["menu status › 레이아웃 바꾸기…", "menu:layout"],
  ["menu status › 발표 모드", "presenting"],
  ["menu status › 버전 기록", "dialog"],

  ["menu nav › 빈 맵 만들기", "title"],
  ["menu nav › 템플릿으로 만들기…", "dialog"],
  ["menu nav › AI로 맵 만들기…", "dialog"],
  ["menu nav › 파일 가져오기…", "shell: the file chooser"],
  ["menu nav › 새 폴더", "nav"],
  ["menu nav › 목록 모두 펼치기", "nav", { prep: "sectionsClosed" }],
  ["menu nav › 목록 모두 접기", "nav"],
  ["menu nav › 맵·명령 찾기", "dialog:명령 찾기"],
  ["menu nav › 문서 폴더 열기", "shell: the file manager"],
  ["menu nav › 휴지통 (지운 맵 되살리기)", "dialog:휴지통"],
  ["menu nav › 탐색 창 접기", "nav"],

  ["menu map › 열기", "title"],
  ["menu map › 이름 바꾸기", "focus:input"],
  ["menu map › 사본 만들기", "nav"],
  [/^menu map › 즐겨찾기(에 추가| 해제)$/, "nav"],
  ["menu map › 맵 링크 복사", "message"],
  ["menu map › 파일 위치 열기", "shell: the file manager"],
  // The folder the map is in is marked; moving it there again changes nothing.
  ["menu map › 업무 ✓", "closes"],
  [/^menu map › 업무/, "nav"],
  ["menu map › 새 폴더 만들어 넣기", "nav"],
  ["menu map › 폴더에서 빼기", "nav"],
  ["menu map › 휴지통으로 이동", "nav"],

  ["menu folder › 이 폴더에 새 맵", "title"],
  ["menu folder › 이름 바꾸기", "focus:input"],
  ["menu folder › 새 폴더", "nav"],
  ["menu folder › 폴더 지우기 (맵은 그대로)", "nav"],

  // The palette's rows.
  ["palette › 새 맵 (템플릿 선택)", "dialog"],
  ["palette › 빈 맵 바로 만들기", "title"],
  ["palette › AI로 맵 만들기", "dialog"],
  ["palette › 맵에서 찾기", "focus:find"],
  ["palette › 찾아 바꾸기", "dialog:찾아 바꾸기"],
  ["palette › 개요 보기 ↔ 맵 보기", "outline"],
  ["palette › 선택한 가지만 보기", "message"],
  ["palette › 파일 가져오기", "shell: the file chooser"],
  [/^palette › .*(내보내기|HTML 한 파일)/, "download"],
  ["palette › 인쇄", "focus:print-frame|message"],
  ["palette › 버전 기록", "dialog"],
  ["palette › 내 템플릿으로 저장", "dialog"],
  ["palette › 휴지통", "dialog:휴지통"],
  ["palette › 모두 펼치기", "map", { prep: "folded" }],
  ["palette › 모두 접기", "map"],
  ["palette › 화면에 맞추기", "view", { prep: "zoomed" }],
  ["palette › 발표 모드", "presenting"],
  ["palette › 리본 접기·펼치기", "ribbon"],
  ["palette › 속성 패널 열기·닫기", "side:props"],
  ["palette › 탐색 창 접기·펼치기", "nav"],
  ["palette › 레이아웃 · 마인드맵", "closes"],
  ["palette › 테마 · 단청", "current: the map's theme"],
  ["palette › 레이아웃 · 교차 타임라인", "map", { fresh: true }],
  [/^palette › (레이아웃|테마|스티커) · /, "map"],
  [/^palette › 설정/, "dialog"],
  ["palette › 단축키 안내", "dialog:단축키"],
  ["palette › 처음 안내 다시 보기", "dialog"],
  ["palette › 다른 맵", "title"],
  ["palette › 계획", "closes"],

  // The shortcut list: every action of the table, by its keys on the map.
  ["shortcuts › 단축키 바꾸기", "dialog"],
  ["keys › 같은 단계 주제 추가", "map"],
  ["keys › 위에 같은 단계 주제 추가", "map"],
  ["keys › 하위 주제 추가 (Insert 도 가능)", "map"],
  ["keys › 상위 주제 추가", "map"],
  ["keys › 주제 편집 (글자를 바로 입력해도 됨)", "editing"],
  ["keys › 위로 이동", "map", { select: "실행" }],
  ["keys › 아래로 이동", "map", { fresh: true }],
  ["keys › 삭제 (하위 포함)", "map"],
  ["keys › 이 주제만 삭제 (하위는 남김)", "map"],
  ["keys › 요약 추가", "map"],
  ["keys › 관계선", "message", { then: "lineGivenUp" }],
  ["keys › 메모", "side:props"],
  ["keys › 링크", "side:props"],
  ["keys › 모두 선택", "selection"],
  ["keys › 복사", "map", { then: "paste" }],
  ["keys › 잘라내기", "map"],
  ["keys › 붙여넣기 (여러 줄은 주제로 나눔)", "map", { prep: "copied" }],
  ["keys › 실행 취소", "map", { prep: "edit" }],
  ["keys › 다시 실행", "map", { prep: "undone" }],
  ["keys › 다시 실행 (Ctrl+Shift+Z)", "map", { prep: "undone" }],
  [/^keys › (우선순위|진행률) /, "map"],
  [/^keys › (굵게|기울임|밑줄|글자 크게|글자 작게)$/, "map"],
  ["keys › 서식 복사", "message"],
  ["keys › 서식 붙여넣기", "map", { prep: "styleCopied", select: "실행" }],
  ["keys › 선택한 주제 펼치기·접기", "map"],
  [/^keys › [12]단계까지 보기$/, "map"],
  ["keys › 3단계까지 보기", "map", { prep: "folded" }],
  ["keys › 모두 펼치기", "map", { prep: "folded" }],
  ["keys › 선택한 가지만 보기", "message"],
  ["keys › 화면에 맞추기", "view", { prep: "zoomed" }],
  ["keys › 선택한 주제로 이동", "view", { select: "예산" }],
  ["keys › 확대 (Ctrl+휠도 가능)", "view"],
  ["keys › 축소", "view"],
  ["keys › 발표 모드", "presenting"],
  ["keys › 개요 보기 ↔ 맵 보기", "outline"],
  ["keys › 리본 접기·펼치기", "ribbon"],
  ["keys › 속성 패널", "side:props"],
  ["keys › 탐색 창 접기·펼치기", "nav"],
  ["keys › 빈 맵 만들기", "title"],
  ["keys › 템플릿으로 새 맵", "dialog"],
  ["keys › 맵 열기 (찾아서)", "dialog:명령 찾기"],
  ["keys › 직전에 보던 맵으로", "title", { prep: "visitedOther" }],
  ["keys › 맵 닫기 (시작 화면)", "title"],
  ["keys › 저장하고 버전 남기기", "message"],
  ["keys › 내보내기", "menu:export"],
  ["keys › 인쇄", "focus:print-frame|message"],
  ["keys › 명령 찾기", "dialog:명령 찾기"],
  ["keys › AI로 맵 만들기", "dialog"],
  ["keys › AI 대화창 열기·닫기", "side:chat"],
  ["keys › 맵에서 찾기", "focus:find"],
  ["keys › 찾아 바꾸기", "dialog:찾아 바꾸기"],
  ["keys › 리본 키 팁 (Alt 뒤 글자)", "keytips"],
  ["keys › 단축키 안내", "dialog:단축키"],
];

// ---- The surfaces: how to find each control on the running page and how a user activates it ----

/** Key text of the shortcut list ("Ctrl+Shift+.") as the keyboard presses it. */
function pressable(keys) {
  const names = { Ctrl: "Control", "↑": "ArrowUp", "↓": "ArrowDown" };
  const parts = keys === "Ctrl++" ? ["Ctrl", "+"] : keys.split("+");
  return parts.map((k) => names[k] ?? k).join("+");
}

/** A control's visible name: its label, else its accessible name, without the keys beside it. */
const NAME_OF = `(el) => {
  const own = el.querySelector(".rb-label, .flyout-label, .palette-label, .map-title, .nav-section-title");
  const name = (own ?? el).textContent.replace(/\\s+/g, " ").trim();
  return (own ? name : el.getAttribute("aria-label") || el.getAttribute("title") || el.getAttribute("placeholder") || name);
}`;

/** The names (and disabled flags) of the controls matching `selector`, in document order. */
async function namesOf(page, selector) {
  return page.$$eval(
    selector,
    (els, nameOf) => {
      const f = eval(nameOf);
      return els.map((el) => ({
        name: f(el),
        disabled: !!el.disabled,
        menu: !!el.closest("[data-menu-trigger]"),
      }));
    },
    NAME_OF,
  );
}

/** Thrown when the control to activate is shown disabled. */
class Disabled extends Error {}

/** Clicks the `index`-th control among those of `selector` bearing `name`. */
async function clickNamed(page, selector, name, { button = "left", index = 0 } = {}) {
  const all = await namesOf(page, selector);
  const at = all.map((c, i) => (c.name === name ? i : -1)).filter((i) => i >= 0)[index];
  assert.ok(at !== undefined, `no control "${name}" in ${selector}`);
  if (all[at].disabled) throw new Disabled(name);
  const loc = page.locator(selector).nth(at);
  if ((await loc.evaluate((el) => el.tagName)) === "INPUT" && (await loc.getAttribute("type")) === "range") {
    await loc.focus();
    await page.keyboard.press("ArrowRight");
  } else await loc.click({ button });
}

const STAGE_EMPTY = async (page) => {
  const box = await page.locator(".bm-stage").boundingBox();
  return { x: box.x + box.width - 60, y: box.y + box.height - 60 };
};

// Where each context menu opens.
const MENU_AT = {
  node: (page) => page.locator(".mm-node", { hasText: "준비" }).last().click({ button: "right" }),
  canvas: async (page) => {
    const { x, y } = await STAGE_EMPTY(page);
    await page.mouse.click(x, y, { button: "right" });
  },
  ribbon: async (page) => {
    const box = await page.locator(".rb-strip").boundingBox();
    await page.mouse.click(box.x + box.width - 20, box.y + box.height / 2, { button: "right" });
  },
  status: (page) => page.locator(".status-count").click({ button: "right" }),
  nav: async (page) => {
    const box = await page.locator(".nav-scroll").boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height - 10, { button: "right" });
  },
  map: (page) => page.locator(".map-row", { hasText: "다른 맵" }).first().click({ button: "right" }),
  folder: (page) => page.locator("button.nav-section-head", { hasText: "업무" }).click({ button: "right" }),
};

const openContextMenu = async (page, kind) => {
  await MENU_AT[kind](page);
  await page.waitForSelector(`[data-context-menu=${kind}]`);
};

const openPalette = async (page) => {
  await page.keyboard.press("Control+k");
  await page.waitForSelector(".palette input");
};

const openShortcutList = async (page) => {
  await page.keyboard.press("F1");
  await page.waitForSelector(".shortcut-list");
};

const RAIL = { storage: { "bmap.nav": '"compact"' } };

/** The controls that `sel` finds, each clicked by its name, keyed "`label` › name". */
const clickables = async (page, label, sel) =>
  (await namesOf(page, sel)).map((c) => ({
    key: `${label} › ${c.name}`,
    disabled: c.disabled,
    act: (p) => clickNamed(p, sel, c.name),
  }));

/**
 * Each surface: `seed` overrides (a surface of its own start), and `list(page)` answering its
 * controls as { key, disabled, act(page) } on a freshly started page.
 */
const SURFACES = [
  {
    name: "tabs",
    async list(page) {
      return clickables(page, "tabs", ".rb-tabs button");
    },
  },
  {
    name: "doc",
    async list(page) {
      return clickables(page, "doc", ".doc-controls button, .doc-controls input");
    },
  },
  {
    name: "ribbon",
    async list(page) {
      const out = [];
      const sel = ".rb-strip button[data-keytip-command]";
      for (const tab of await page.$$eval(".rb-tab", (els) => els.map((e) => e.dataset.tab))) {
        const showTab = (p) => p.click(`.rb-tab[data-tab=${tab}]`);
        await showTab(page);
        const triggers = ".rb-strip [data-menu-trigger] > button";
        let trigger = 0;
        for (const c of await namesOf(page, sel)) {
          // A menu's trigger may be named after the current choice: find it by its place.
          const nth = trigger;
          const openIt = async (p) => {
            await showTab(p);
            if (c.menu) {
              const button = p.locator(triggers).nth(nth);
              if (await button.isDisabled()) throw new Disabled(c.name);
              await button.click();
            } else await clickNamed(p, sel, c.name);
          };
          out.push({
            key: `ribbon ${tab} › ${c.name}${c.menu ? " ▾" : ""}`,
            disabled: c.disabled,
            act: openIt,
          });
          if (!c.menu) continue;
          trigger++;
          if (c.disabled) continue;
          await openIt(page);
          const id = await page.$eval("[data-ribbon-menu]", (e) => e.dataset.ribbonMenu);
          const items = ".rb-flyout button";
          for (const item of await namesOf(page, items))
            out.push({
              key: `ribbon menu ${id} › ${item.name}`,
              disabled: item.disabled,
              act: async (p) => {
                await openIt(p);
                await clickNamed(p, items, item.name);
              },
            });
          await page.keyboard.press("Escape");
          if (await page.$("[data-ribbon-menu]")) await page.locator(triggers).nth(nth).click();
        }
      }
      // The sticker menu is the same on two tabs.
      return dedupe(out);
    },
  },
  {
    name: "keytips",
    async list() {
      const seqs = [["Alt"], ...["H", "N", "O", "W", "A", "F"].map((l) => ["Alt", l]), ["Alt", "N", "1"]];
      return seqs.map((seq) => ({
        key: `keytips › ${seq.join(" ")}`,
        disabled: false,
        act: async (p) => {
          for (const k of seq) {
            await p.keyboard.press(k);
            await nextFrame(p);
          }
        },
      }));
    },
  },
  {
    name: "status",
    async list(page) {
      return clickables(page, "status", ".status-bar button, .status-bar input");
    },
  },
  {
    name: "nav",
    async list(page) {
      const out = await clickables(page, "nav", ".nav-head button, .nav-search input, .nav-foot button");
      for (const c of await namesOf(page, "button.nav-section-head"))
        out.push({
          key: `nav › section ${c.name}`,
          disabled: c.disabled,
          act: (p) => clickNamed(p, "button.nav-section-head", c.name),
        });
      for (const c of await namesOf(page, ".map-row:not(.on)")) {
        out.push({
          key: `nav › row ${c.name}`,
          disabled: c.disabled,
          act: (p) => p.locator(".map-row", { hasText: c.name }).first().click(),
        });
        out.push({
          key: `nav › star ${c.name}`,
          disabled: false,
          act: (p) => p.locator(".map-row", { hasText: c.name }).first().locator(".map-star").click(),
        });
      }
      return dedupe(out);
    },
  },
  {
    name: "rail",
    seed: RAIL,
    async list(page) {
      const out = await clickables(page, "rail", ".nav-rail button:not(.rail-map)");
      for (const c of await namesOf(page, ".nav-rail .rail-map:not(.on)"))
        out.push({
          key: `rail › map ${c.name}`,
          disabled: c.disabled,
          act: (p) => clickNamed(p, ".nav-rail .rail-map", c.name),
        });
      return out;
    },
  },
  ...["node", "canvas", "ribbon", "status", "nav", "map", "folder"].map((kind) => ({
    name: `menu ${kind}`,
    async list(page) {
      await openContextMenu(page, kind);
      const sel = `[data-context-menu=${kind}] button`;
      const items = await namesOf(page, sel);
      await page.keyboard.press("Escape");
      return items.map((c) => ({
        key: `menu ${kind} › ${c.name}`,
        disabled: c.disabled,
        act: async (p) => {
          await openContextMenu(p, kind);
          await clickNamed(p, sel, c.name);
        },
      }));
    },
  })),
  {
    name: "palette",
    async list(page) {
      await openPalette(page);
      const rows = await namesOf(page, ".palette-row");
      await page.keyboard.press("Escape");
      return dedupe(
        rows.map((c) => ({
          key: `palette › ${c.name}`,
          disabled: c.disabled,
          act: async (p) => {
            await openPalette(p);
            await p.fill(".palette input", c.name);
            await clickNamed(p, ".palette-row", c.name);
          },
        })),
      );
    },
  },
  {
    name: "shortcuts",
    async list(page) {
      await openShortcutList(page);
      const rows = await page.$$eval(".shortcut-row", (els) =>
        els.map((e) => ({
          name: e.querySelector("span").textContent,
          keys: e.querySelector("kbd")?.textContent ?? "",
        })),
      );
      const buttons = await namesOf(page, ".shortcut-list button:not(.modal-close)");
      await page.keyboard.press("Escape");
      const byKeys = (name, keys) => ({
        key: `keys › ${name}`,
        disabled: keys === "",
        act: (p) => p.keyboard.press(pressable(keys)),
      });
      return [
        ...buttons.map((c) => ({
          key: `shortcuts › ${c.name}`,
          disabled: c.disabled,
          act: async (p) => {
            await openShortcutList(p);
            await clickNamed(p, ".shortcut-list button:not(.modal-close)", c.name);
          },
        })),
        ...rows.map((r) => byKeys(r.name, r.keys)),
        // Keys the list does not show beside their action but a Linux user expects.
        byKeys("다시 실행 (Ctrl+Shift+Z)", "Ctrl+Shift+Z"),
      ];
    },
  },
];

function dedupe(controls) {
  const seen = new Set();
  return controls.filter((c) => !seen.has(c.key) && seen.add(c.key));
}

const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(true))));

/** The table row of a control: the first whose pattern matches its key. */
function rowOf(key) {
  return EXPECT.find(([pattern]) => (typeof pattern === "string" ? pattern === key : pattern.test(key)));
}

// ---- The runner -----------------------------------------------------------------------------------

let app;
let page;
/** Every control's key seen on the page, for the last test. */
const found = new Set();
let downloads = 0;
let fileChoosers = 0;
/** The seed the page was last started with, and what it showed then. */
let startedWith = null;
let pristine = null;

before(async () => {
  app = await launchShippedApp();
  page = await app.newPage();
  page.on("download", () => downloads++);
  page.on("filechooser", () => fileChoosers++);
  // A reload while a save is pending asks first; the row is over, let it go.
  page.on("dialog", (d) => void (d.type() === "beforeunload" ? d.accept() : d.dismiss()));
});
after(async () => {
  await app?.close();
});

const state = async () => ({ ...(await visibleState(page)), downloads, fileChoosers });

/** The parts of the seen state that must be back as they started before the next row runs. */
const RESTING = [
  "title",
  "dialogs",
  "ribbonMenu",
  "contextMenu",
  "popups",
  "strip",
  "side",
  "overlays",
  "rootClass",
  "editing",
  "navMode",
  "theme",
  "chips",
];

const DEBUG = process.env.BM_DEBUG_ROWS === "1";
async function restart(seed) {
  if (DEBUG) console.log("restart");
  await startWith(page, { ...SEED, ...seed, settings: SEED.settings, storage: seed?.storage ?? {} });
  startedWith = seed;
  pristine = await state();
}

const mapIntact = (s) =>
  ["준비", "실행", "예산"].every((t) => s.nodeTexts.includes(t)) && s.nodeTexts === pristine.nodeTexts;
const unrested = (s) => RESTING.filter((k) => s[k] !== pristine[k]);

/** Opens a map by its title through the palette, as a user who knows its name does. */
async function openByPalette(title) {
  await openPalette(page);
  await page.fill(".palette input", title);
  await clickNamed(page, ".palette-row", title);
  await page.waitForFunction((t) => document.getElementById("bm-title")?.textContent === t, title);
}

/** The first map back as it was stored at the start: away to the other map, then back. */
async function reopenPristineMap() {
  await openByPalette("다른 맵");
  await page.evaluate((doc) => {
    const docs = JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}");
    localStorage.setItem("bmap-mock-docs", JSON.stringify({ ...docs, [doc.id]: doc }));
  }, SEED.docs[0]);
  await openByPalette("계획");
  // Kept short on purpose: a map not back by then is left to the full restart that follows.
  await page.waitForFunction((n) => document.querySelectorAll(".mm-node").length === n, MAP_NODES, {
    timeout: 5000,
  });
}

/**
 * Back to the surface's start, as cheaply as it goes: Escape out of what is open, the first tab
 * again, the map reopened as stored; the whole page started again only when that is not enough.
 */
async function settle(seed, select, fresh = false) {
  if (fresh && startedWith === seed && pristine) await reopenPristineMap().catch(() => {});
  if (startedWith === seed && pristine) {
    // The node editor stays open on Escape; Enter ends it.
    if ((await state()).editing) await page.keyboard.press("Enter");
    for (let i = 0; i < 2 && unrested(await state()).length; i++) await page.keyboard.press("Escape");
    let now = await state();
    // What Escape leaves open, closed the way it was opened.
    if (now.side === "props") await page.keyboard.press("Control+e");
    if (now.side === "chat") await page.keyboard.press("Control+Shift+J");
    if (now.overlays.includes("outline")) await page.keyboard.press("Control+Shift+O");
    // An error left by the row before: the same error raised again would change nothing to see.
    if (now.error) await page.click(".error-bar button[aria-label=닫기]").catch(() => {});
    now = await state();
    if (now.tab !== pristine.tab || now.strip !== pristine.strip) {
      // A tab row hidden (a presentation still running) leaves this to the restart below, so the
      // click gives up soon.
      const tab = (p) => p.click(`.rb-tab[data-tab=${pristine.tab}]`, { timeout: 3000 }).catch(() => {});
      await tab(page);
      if ((await state()).strip !== pristine.strip) await tab(page);
      now = await state();
    }
    const onlyMap = unrested(now).every((k) => k === "title" || k === "theme");
    if (onlyMap && (!mapIntact(now) || now.title !== pristine.title || now.theme !== pristine.theme)) {
      await reopenPristineMap().catch(() => {});
      now = await state();
    }
    if (DEBUG && (unrested(now).length || !mapIntact(now)))
      console.log(
        "unsettled:",
        unrested(now)
          .map((k) => `${k}: ${pristine[k]} → ${now[k]}`)
          .join("; "),
        now.nodeTexts,
      );
    if (unrested(now).length || !mapIntact(now)) await restart(seed);
  } else await restart(seed);
  if (select) await selectTopic(page, select);
  await page.mouse.move(1, 1);
}

/** Polls until the effect shows; answers the last state seen. */
async function waitForEffect(before, seen, ms = 30_000) {
  const deadline = Date.now() + ms;
  let now;
  do {
    now = await state();
    if (seen(before, now)) return { ok: true, now };
    await nextFrame(page);
  } while (Date.now() < deadline);
  return { ok: false, now };
}

/** The first difference between two seen states, for failure messages. */
function seenDiff(b, a) {
  const keys = Object.keys(a).filter(
    (k) => a[k] !== b[k] && !["body", "docs", "drawing", "nodes"].includes(k),
  );
  return keys
    .map((k) => `${k}: ${JSON.stringify(b[k]).slice(0, 80)} → ${JSON.stringify(a[k]).slice(0, 80)}`)
    .join("; ");
}

for (const surface of SURFACES) {
  test(`every control of "${surface.name}" has its effect`, async (t) => {
    await restart(surface.seed);
    const controls = await surface.list(page);
    for (const c of controls) found.add(c.key);
    for (const c of controls) {
      const row = rowOf(c.key);
      if (!row) continue;
      const [, expect, options = {}] = row;
      await t.test(c.key, options.todo ? { todo: options.todo } : {}, async () => {
        const effects = expect.split("|").map((e) => e.split(/:(.*)/s));
        for (const [effect] of effects)
          assert.ok(effect === "disabled" || EFFECTS[effect], `unknown effect ${effect}`);
        const t0 = Date.now();
        await settle(surface.seed, options.select ?? "준비", options.fresh);
        const t1 = Date.now();
        if (options.prep) {
          await PREP[options.prep](page, options.select ?? "준비");
          // The control is judged against the map as the preparation left it, redrawn.
          await page.waitForFunction(() => window.__bmSettled?.() !== false);
        }
        const b = await state();
        const errors = page.errors.length;
        const t2 = Date.now();
        let disabled = false;
        try {
          await c.act(page);
        } catch (e) {
          if (!(e instanceof Disabled)) throw e;
          disabled = true;
        }
        if (expect.startsWith("disabled:")) {
          assert.ok(disabled, `${c.key} is not disabled`);
          return;
        }
        assert.ok(!disabled, `${c.key} is disabled`);
        if (options.then) await PREP[options.then](page);
        const t3 = Date.now();
        const seen = (b, a) => effects.some(([effect, detail]) => EFFECTS[effect](b, a, detail));
        const { ok, now } = await waitForEffect(b, seen);
        if (DEBUG) console.log(c.key, t1 - t0, t2 - t1, t3 - t2, Date.now() - t3);
        assert.deepEqual(page.errors.slice(errors), [], "page errors");
        assert.ok(ok, `${c.key}: expected ${expect}; saw ${seenDiff(b, now) || "no change"}`);
      });
    }
  });
}

test("every control seen has a row, and every row a control", () => {
  const missing = [...found].filter((k) => !rowOf(k));
  const stale = EXPECT.filter(
    ([p, , o]) => !o?.todo && ![...found].some((k) => (typeof p === "string" ? p === k : p.test(k))),
  );
  assert.deepEqual(missing, [], "controls without an expected effect");
  assert.deepEqual(
    stale.map(([p]) => String(p)),
    [],
    "rows whose control is not on the page",
  );
});
