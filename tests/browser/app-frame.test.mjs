// The frame around the map in the built page with the preview back end: map rows dragged with the
// pointer onto a folder and back out, one rename field for a map that is listed twice, one dialog at
// a time, what a dialog's actions report shown above the dialog, and the AI tab's rows.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, startWith } from "./shippedApp.mjs";

const doc = (id, title, mtime) => ({
  id,
  title,
  mtime,
  mindMap: { layout: "mindMap", root: { data: { text: title }, children: [] } },
});
const DOCS = {
  회의록: doc("회의록", "회의록", 3),
  여행: doc("여행", "여행 계획", 2),
  독서: doc("독서", "독서", 1),
};
// With a folder, every map is listed twice: under "최근 연 맵" and in a folder or "정리 안 된 맵".
const SETTINGS = { lastMap: "회의록", prefs: { onboarded: true, folders: [{ id: "f1", name: "업무" }] } };

let app;
before(async () => {
  app = await launchShippedApp();
});
after(() => app?.close());

/** A fresh page on the seeded storage, started and at rest; `errors` collects uncaught failures. */
async function open({ settings = SETTINGS, size = { width: 1280, height: 800 } } = {}) {
  const page = await app.newPage();
  await page.setViewportSize(size);
  await startWith(page, {
    docs: Object.values(DOCS),
    settings,
    asStored: true,
    storage: { "bmap.sections": JSON.stringify({ "f:f1": true }) },
  });
  await page.waitForFunction(() => window.__bmSettled?.() === true);
  return { page, errors: page.errors };
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-settings")));
const row = (page, section, id) => page.locator(`[data-section="${section}"] [data-map-id="${id}"]`);
const sectionHead = (page, section) => page.locator(`[data-section="${section}"] .nav-section-head`);
const statusText = (page) => page.textContent(".status-left");
// Two frames: a key press that was going to open something has been drawn by then.
const drawn = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/** A real pointer drag: press on the source, move in steps onto the target, release there. */
async function drag(page, from, to) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 12, a.y + a.height / 2 + 6, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 10 });
  await page.mouse.up();
}

test("a map row dragged with the pointer onto a folder is filed there, and onto '정리 안 된 맵' is unfiled", async () => {
  const { page, errors } = await open();
  try {
    await drag(page, row(page, "all", "여행"), sectionHead(page, "f:f1"));
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("bmap-mock-settings")).prefs.mapFolders?.여행 === "f1",
    );
    await row(page, "f:f1", "여행").waitFor();
    assert.match(await statusText(page), /'업무' 폴더로 옮겼습니다/);
    assert.equal(await row(page, "all", "여행").count(), 0);

    await drag(page, row(page, "f:f1", "여행"), sectionHead(page, "all"));
    await row(page, "all", "여행").waitFor();
    assert.deepEqual((await stored(page)).prefs.mapFolders, {});
    assert.match(await statusText(page), /폴더에서 뺐습니다/);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test("renaming a map listed twice opens one field, in the row acted on, and the new title is stored", async () => {
  const ways = [
    {
      how: "the unfiled row's menu › 이름 바꾸기",
      section: "all",
      start: async (page) => {
        await row(page, "all", "독서").click({ button: "right" });
        await page.locator(".flyout-item", { hasText: "이름 바꾸기" }).click();
      },
    },
    {
      how: "F2 on the recent row",
      section: "recent",
      start: async (page) => {
        await row(page, "recent", "독서").focus();
        await page.keyboard.press("F2");
      },
    },
  ];
  for (const { how, section, start } of ways) {
    const { page, errors } = await open();
    try {
      await start(page);
      await page.locator(".nav-rename").first().waitFor();
      assert.equal(await page.locator(".nav-rename").count(), 1, how);
      assert.equal(await page.locator(`[data-section="${section}"] .nav-rename`).count(), 1, how);
      assert.equal(await page.evaluate(() => document.activeElement?.className), "nav-rename", how);
      await page.keyboard.type("독서 노트");
      await page.keyboard.press("Enter");
      await page.waitForFunction(
        () => JSON.parse(localStorage.getItem("bmap-mock-docs")).독서?.title === "독서 노트",
      );
      // The list shows the stored title a moment later: waited for, both rows, before judging.
      const titles = () =>
        page.$$eval('[data-map-id="독서"] .map-title', (els) => els.map((e) => e.textContent));
      await page
        .waitForFunction(() => {
          const shown = [...document.querySelectorAll('[data-map-id="독서"] .map-title')];
          return shown.length === 2 && shown.every((e) => e.textContent === "독서 노트");
        })
        .catch(async () => assert.deepEqual(await titles(), ["독서 노트", "독서 노트"], how));
      assert.deepEqual(errors, [], how);
    } finally {
      await page.close();
    }
  }
});

const openDialogs = (page) =>
  page.$$eval('[role="dialog"]', (els) => els.map((e) => e.getAttribute("aria-label")));
const waitForDialogs = (page, labels, timeout = 30_000) =>
  page.waitForFunction(
    (want) =>
      JSON.stringify(
        [...document.querySelectorAll('[role="dialog"]')].map((e) => e.getAttribute("aria-label")),
      ) === JSON.stringify(want),
    labels,
    { timeout },
  );

test("one dialog at a time: Ctrl+K does not open over another dialog, and a dialog opened from one replaces it", async () => {
  // Each step acts, then names the dialogs that must be open once it has been drawn.
  const steps = [
    ["the nav pane's 설정", (p) => p.click('.nav-foot [aria-label="설정"]'), ["설정"]],
    ["Ctrl+K over the settings page", (p) => p.keyboard.press("Control+KeyK"), ["설정"]],
    ["Escape", (p) => p.keyboard.press("Escape"), []],
    ["Ctrl+Shift+N", (p) => p.keyboard.press("Control+Shift+KeyN"), ["새 맵 만들기"]],
    ["Ctrl+K over the gallery", (p) => p.keyboard.press("Control+KeyK"), ["새 맵 만들기"]],
    ["Escape", (p) => p.keyboard.press("Escape"), []],
    ["Ctrl+K", (p) => p.keyboard.press("Control+KeyK"), ["명령 찾기"]],
    [
      "the palette's 휴지통",
      async (p) => {
        await p.keyboard.type("휴지통");
        await p.keyboard.press("Enter");
      },
      ["휴지통"],
    ],
    ["Escape", (p) => p.keyboard.press("Escape"), []],
    ["Ctrl+J", (p) => p.keyboard.press("Control+KeyJ"), ["AI로 맵 만들기"]],
    ["Escape", (p) => p.keyboard.press("Escape"), []],
  ];
  const { page, errors } = await open();
  try {
    for (const [what, act, want] of steps) {
      await act(page);
      await waitForDialogs(page, want).catch(() => undefined);
      await drawn(page);
      assert.deepEqual(await openDialogs(page), want, what);
    }
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test("the onboarding keeps Ctrl+K and Escape from opening or closing anything over it", async () => {
  const { page } = await open({ settings: { lastMap: "회의록" } });
  try {
    await waitForDialogs(page, ["브렐로마시 시작하기"]);
    for (const key of ["Control+KeyK", "Escape", "Control+Shift+KeyN"]) {
      await page.keyboard.press(key);
      await drawn(page);
      assert.deepEqual(await openDialogs(page), ["브렐로마시 시작하기"], key);
    }
  } finally {
    await page.close();
  }
});

/** Makes every settings write of the preview back end fail, as a full disk would. */
const failSettingsWrites = (page) =>
  page.evaluate(() => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "bmap-mock-settings") throw new Error("디스크가 가득 찼습니다");
      return setItem.call(this, key, value);
    };
  });

/** Opens the settings page on a section by its own buttons. */
async function openSettingsSection(page, section) {
  await page.click('.nav-foot [aria-label="설정"]');
  await page.click(`.settings-tab[data-section="${section}"]`);
}

/** The dialog message holding `text`, once it shows; answers whether it is uncovered at its centre. */
const messageOnTop = (page, text) =>
  page.waitForFunction((text) => {
    const el = [...document.querySelectorAll(".dialog-message")].find((e) => e.textContent.includes(text));
    if (!el) return false;
    const r = el.getBoundingClientRect();
    return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  }, text);

test("a failed settings write in the AI tab and in the update switch is shown above the settings page", async () => {
  const cases = [
    {
      what: "an OpenAI key",
      section: "ai",
      act: async (page) => {
        await page.click('[data-provider="openai"] .ai-provider-head');
        await page.fill('[data-provider="openai"] input[aria-label="API 키"]', "sk-test");
        await page.press('[data-provider="openai"] input[aria-label="API 키"]', "Enter");
      },
      after: async (page) =>
        // The field shows what is stored, not the key that was not saved.
        page.waitForFunction(
          () => document.querySelector('[data-provider="openai"] input[aria-label="API 키"]')?.value === "",
        ),
    },
    {
      what: "the start-up update switch",
      section: "about",
      act: (page) => page.click('input[aria-label="시작할 때 새 버전 알림"]'),
      after: async (page) =>
        assert.equal(await page.isChecked('input[aria-label="시작할 때 새 버전 알림"]'), true),
    },
  ];
  for (const { what, section, act, after } of cases) {
    const { page, errors } = await open();
    try {
      await openSettingsSection(page, section);
      await failSettingsWrites(page);
      await act(page);
      await messageOnTop(page, "디스크가 가득 찼습니다");
      await after(page);
      assert.deepEqual(await openDialogs(page), ["설정"], what);
      assert.deepEqual(errors, [], what);
    } finally {
      await page.close();
    }
  }
});

test("a message raised before a dialog opened stays in the status bar, not over the dialog", async () => {
  const { page } = await open();
  try {
    await drag(page, row(page, "all", "여행"), sectionHead(page, "f:f1"));
    await page.waitForFunction(() =>
      document.querySelector(".status-left")?.textContent.includes("옮겼습니다"),
    );
    await page.keyboard.press("Control+Shift+KeyN");
    await waitForDialogs(page, ["새 맵 만들기"]);
    await drawn(page);
    assert.equal(await page.locator(".dialog-message").count(), 0);
  } finally {
    await page.close();
  }
});

test("되돌리기 of a deleted map whose trash was emptied says it cannot come back", async () => {
  const { page, errors } = await open();
  try {
    await row(page, "all", "여행").click({ button: "right" });
    await page.locator(".flyout button", { hasText: "휴지통으로 이동" }).click();
    await page.waitForFunction(() =>
      document.querySelector(".status-left")?.textContent.includes("'여행 계획' 맵을 휴지통으로 옮겼습니다"),
    );
    // Emptied behind the message's back, as the trash dialog's 휴지통 비우기 does: the message
    // stays 8 s, and the dialog's steps could outlast it on a busy machine.
    await page.evaluate(() => localStorage.setItem("bmap-mock-trash", "{}"));
    await page.locator(".status-left .link-btn", { hasText: "되돌리기" }).click();
    await page
      .locator(".error-bar")
      .waitFor({ timeout: 10_000 })
      .catch(async () => assert.fail(`nothing said; the status bar: ${await statusText(page)}`));
    assert.equal(
      (await page.textContent(".error-bar .error-text"))?.trim(),
      "'여행 계획' 맵은 휴지통에서 영구 삭제되어 되살릴 수 없습니다",
    );
    assert.ok(!("여행" in (await page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-docs"))))));
    assert.equal(await row(page, "all", "여행").count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test("a signed-in agent tool's row can be tried and chosen like every other row", async () => {
  const { page, errors } = await open();
  try {
    await openSettingsSection(page, "ai");
    const codeRow = page.locator('[data-provider="claude-code"]');
    await codeRow.locator(".ai-provider-head").click();
    await codeRow.getByRole("button", { name: "이 AI 쓰기" }).click();
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("bmap-mock-settings")).prefs.ai?.use === "claude-code",
    );
    await codeRow.getByRole("button", { name: "이 AI 사용 중" }).waitFor();
    await codeRow.getByRole("button", { name: "연결 시험" }).click();
    await codeRow.locator(".ai-result").waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});
