// The shipped application in the smallest window it allows, 800 × 520: every menu and drop-down
// stays inside the window with its last item in reach, every tab and command is reached by a plain
// click, key-tip badges are whole and stand out, and the ribbon's sticker drop-down is the sticker
// panel.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, mapDoc, node, startWith, storedDocs, topicOf, until } from "./shippedApp.mjs";

const W = 800;
const H = 520;
const MAP = mapDoc(
  "plan",
  "계획",
  node("r", "계획", {}, [node("a", "가지 A", {}, [node("a1", "잎 A1")]), node("b", "가지 B")]),
);
// Enough folders to make a map row's menu taller than the window.
const FOLDERS = Array.from({ length: 20 }, (_, i) => ({ id: `f${i}`, name: `폴더 ${i + 1}` }));

let app;
before(async () => {
  app = await launchShippedApp({ viewport: { width: W, height: H } });
});
after(() => app?.close());

async function start({ storage = {}, uiTheme = "light" } = {}) {
  const page = await app.newPage();
  await startWith(page, { docs: [MAP], settings: { uiTheme, prefs: { folders: FOLDERS } }, storage });
  return page;
}

const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(true))));

/**
 * The centre of `locator`'s control once a user can click it there: inside the window and not
 * covered. Where its row of tabs or commands does not fit, the row's edge button on its side is
 * clicked (a plain click at its centre) until it is; fails when no visible way leads to it.
 */
async function reach(page, locator, what) {
  for (let turns = 0; turns < 10; turns++) {
    const seen = await locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const inside = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      const hit = inside ? document.elementFromPoint(x, y) : null;
      if (hit && el.contains(hit)) return { x, y };
      const row = el.closest(".rb-tabs-frame, .rb-strip");
      const box = row?.getBoundingClientRect();
      const edge = box && row.querySelector(x > box.left + box.width / 2 ? ".rb-more.end" : ".rb-more.start");
      if (!edge) return { lost: hit ? hit.outerHTML.slice(0, 80) : `outside at ${x}, ${y}` };
      const b = edge.getBoundingClientRect();
      return { edge: edge.getAttribute("aria-label"), x: b.left + b.width / 2, y: b.top + b.height / 2 };
    });
    assert.ok(!seen.lost, `${what} is out of reach: ${seen.lost}`);
    if (!seen.edge) return seen;
    await page.mouse.click(seen.x, seen.y);
    await nextFrame(page);
  }
  assert.fail(`${what}: the edge buttons never brought it in`);
}

/** Opens a ribbon drop-down the way a user does: its tab, then its trigger, each by a plain click. */
const ribbonMenu = (tab, label) => async (page) => {
  const tabButton = page.locator(`.rb-tab[data-tab=${tab}]`);
  let at = await reach(page, tabButton, `the tab ${tab}`);
  await page.mouse.click(at.x, at.y);
  await page.locator(`.rb-strip[data-shown-tab=${tab}]`).waitFor();
  await topicOf(page, "가지 B").click();
  const trigger = page.locator(".rb-strip [data-menu-trigger] > button", { hasText: label });
  at = await reach(page, trigger, label);
  await page.mouse.click(at.x, at.y);
};

const savedB = async (page) => {
  const visit = (n) => (n.data.uid === "b" ? n.data : (n.children ?? []).map(visit).find(Boolean));
  return visit((await storedDocs(page)).plan.mindMap.root);
};

// Each menu: how it opens, and what its last item's click must bring about.
const MENUS = [
  {
    name: "the empty map's menu",
    open: async (page) => {
      const stage = await page.locator(".bm-stage").boundingBox();
      await page.mouse.click(stage.x + 20, stage.y + stage.height - 20, { button: "right" });
    },
    last: "이 맵에 대해 AI와 대화",
    done: (page) => page.locator("[data-side=chat]").isVisible(),
  },
  {
    name: "a map row's menu with many folders",
    open: (page) => page.locator(".nav-pane [data-map-id=plan]").first().click({ button: "right" }),
    last: "휴지통으로 이동",
    done: async (page) => !("plan" in (await storedDocs(page))),
  },
  {
    name: "삽입 › 템플릿",
    open: ribbonMenu("insert", "템플릿"),
    last: "모든 템플릿",
    done: (page) => page.locator("[role=dialog]").first().isVisible(),
  },
  {
    name: "서식 › 글자 색",
    open: ribbonMenu("format", "글자 색"),
    done: async (page) => (await savedB(page))?.color === "#EEF2FF",
  },
  {
    name: "서식 › 채우기",
    open: ribbonMenu("format", "채우기"),
    done: async (page) => (await savedB(page))?.fillColor === "transparent",
  },
  {
    name: "홈 › 스티커",
    open: ribbonMenu("home", "스티커"),
    done: async (page) => ((await savedB(page))?.icon ?? []).some((i) => i.startsWith("st_")),
  },
];

for (const menu of MENUS) {
  test(`${menu.name} stays inside the window and its last item is reached by a click`, async () => {
    const page = await start();
    await menu.open(page);
    const panel = page.locator(".flyout").first();
    await panel.waitFor();
    const box = await panel.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return {
        left: r.left,
        top: r.top,
        right: r.right,
        bottom: r.bottom,
        scrolls: el.scrollHeight > el.clientHeight,
      };
    });
    assert.ok(
      box.left >= 0 && box.top >= 0 && box.right <= W && box.bottom <= H,
      `inside the window: ${JSON.stringify(box)}`,
    );
    const items = panel.locator("button:not(:disabled)");
    const last = menu.last ? items.filter({ hasText: menu.last }).last() : items.last();
    assert.equal(await last.count(), 1, "the last item");
    // A user scrolls the menu to its end, then clicks the item where it shows.
    await last.evaluate((el) => el.scrollIntoView({ block: "nearest" }));
    const at = await last.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      return { x, y, hit: el.contains(document.elementFromPoint(x, y)) };
    });
    assert.ok(at.hit && at.y < H, `the last item is uncovered at ${at.x}, ${at.y}`);
    await page.mouse.click(at.x, at.y);
    await until(`the last item of ${menu.name} acted`, () => menu.done(page));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// The desktop window puts its own buttons into the tab row; a wider navigation pane narrows the row
// as much in the browser.
for (const [name, storage] of [
  ["", {}],
  [" with a wide navigation pane", { "bmap.navW": "440" }],
]) {
  test(`every tab and every command of the home tab is reached by a plain click${name}`, async () => {
    const page = await start({ storage });
    const tabs = await page.$$eval(".rb-tab", (els) => els.map((e) => e.dataset.tab));
    assert.equal(tabs.length, 6);
    for (const tab of tabs) {
      const at = await reach(page, page.locator(`.rb-tab[data-tab=${tab}]`), `the tab ${tab}`);
      await page.mouse.click(at.x, at.y);
      await page.locator(`.rb-strip[data-shown-tab=${tab}]`).waitFor();
    }
    await reach(page, page.locator(".rb-collapse"), "the collapse button");
    const home = await reach(page, page.locator(".rb-tab[data-tab=home]"), "the tab home");
    await page.mouse.click(home.x, home.y);
    await page.locator(".rb-strip[data-shown-tab=home]").waitFor();
    const commands = page.locator(".rb-strip button[data-keytip-command]");
    const count = await commands.count();
    assert.ok(count >= 17, `the home tab's commands: ${count}`);
    for (let i = 0; i < count; i++)
      await reach(page, commands.nth(i), await commands.nth(i).getAttribute("aria-label"));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test("the export shortcut opens its drop-down beside its trigger, both in view", async () => {
  // A narrow strip, whose export trigger lies past its edge.
  const page = await start({ storage: { "bmap.navW": "440" } });
  await page.keyboard.press("Control+Shift+E");
  const panel = page.locator("[data-ribbon-menu=export]");
  await panel.waitFor();
  const trigger = page.locator(".rb-strip [data-menu-trigger] > button[aria-pressed=true]");
  // The whole trigger shows: neither end of it lies past the strip or under its edge buttons.
  const uncovered = await trigger.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const y = r.top + r.height / 2;
    return [r.left + 2, r.right - 2].every((x) => el.contains(document.elementFromPoint(x, y)));
  });
  assert.ok(uncovered, "the trigger in view");
  const [t, p] = [await trigger.boundingBox(), await panel.boundingBox()];
  assert.ok(
    p.x >= 0 && p.x + p.width <= W && p.y + p.height <= H,
    `the drop-down inside: ${JSON.stringify(p)}`,
  );
  assert.ok(p.x <= t.x + t.width && p.x + p.width >= t.x, "the drop-down under its trigger");
  await page.close();
});

/** The WCAG contrast ratio of two "rgb(...)" colours. */
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map((v) => {
        const s = Number(v) / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

for (const uiTheme of ["light", "dark"]) {
  test(`Alt shows each tab's letter whole, clear of its label and standing out (${uiTheme})`, async () => {
    const page = await start({ uiTheme });
    await page.keyboard.press("Alt");
    await page.waitForSelector("#root.keytips-1");
    const badges = await page.$$eval(".rb-tab", (tabs) => {
      const row = document.querySelector(".rb-tabs").getBoundingClientRect();
      // The colour behind the tab row: the first ancestor that paints one.
      let back = "";
      for (let el = document.querySelector(".rb-tabs"); el && !back; el = el.parentElement) {
        const c = getComputedStyle(el).backgroundColor;
        if (!/rgba\(.*, 0\)$|transparent/.test(c)) back = c;
      }
      return tabs.map((tab) => {
        const badge = tab.querySelector(".rb-tab-tip");
        if (!badge) return { tab: tab.dataset.tab, missing: true };
        const b = badge.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(tab.firstChild);
        const label = range.getBoundingClientRect();
        return {
          tab: tab.dataset.tab,
          text: badge.textContent,
          whole: b.top >= row.top && b.bottom <= row.bottom && b.height >= 12,
          clear: label.bottom <= b.top,
          badge: getComputedStyle(badge).backgroundColor,
          ink: getComputedStyle(badge).color,
          back,
        };
      });
    });
    assert.deepEqual(
      badges.map((b) => b.text),
      ["H", "N", "O", "W", "A", "F"],
    );
    for (const b of badges) {
      assert.ok(b.whole, `${b.tab}: the badge lies inside the tab row`);
      assert.ok(b.clear, `${b.tab}: the badge leaves the label readable`);
      assert.ok(contrast(b.badge, b.back) >= 3, `${b.tab}: the badge ${b.badge} on ${b.back}`);
      assert.ok(contrast(b.badge, b.ink) >= 4.5, `${b.tab}: the letter ${b.ink} on ${b.badge}`);
    }
    await page.close();
  });
}

/**
 * The key-tip badges drawn in the row of tabs (state 1) or of commands (state 2): each one's key, and
 * whether it lies whole in sight — inside the window, and at both its ends over its own tab or
 * command (not past the row's edge nor under an edge button).
 */
const drawnBadges = (page, state) =>
  page.evaluate((state) => {
    const badges =
      state === 1
        ? [...document.querySelectorAll(".rb-tab-tip")]
            .filter((b) => b.getClientRects().length > 0)
            .map((b) => ({ owner: b.closest(".rb-tab"), box: b.getBoundingClientRect(), key: b.textContent }))
        : [...document.querySelectorAll(".rb-strip button[data-keytip]")]
            .filter((b) => getComputedStyle(b, "::after").display !== "none")
            .map((b) => {
              const r = b.getBoundingClientRect();
              const half = parseFloat(getComputedStyle(b, "::after").width) / 2;
              const middle = r.left + r.width / 2;
              const box = { left: middle - half, right: middle + half, top: r.top, bottom: r.bottom };
              return { owner: b, box, key: b.dataset.keytip };
            });
    return badges.map(({ owner, box, key }) => {
      const y = (box.top + box.bottom) / 2;
      const over = (x) => owner.contains(document.elementFromPoint(x, y));
      const inside = box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight;
      return { key, whole: inside && over(box.left + 1) && over(box.right - 1) };
    });
  }, state);

for (const [name, storage] of [
  ["", {}],
  [" with a wide navigation pane", { "bmap.navW": "440" }],
]) {
  test(`key tips: every badge drawn lies whole in sight, and the arrows turn the rows to every other${name}`, async () => {
    const page = await start({ storage });
    /** Every key whose badge is drawn whole, the row turned by → until its end is in sight. */
    const keysInSight = async (state) => {
      const seen = new Set();
      for (let turns = 0; ; turns++) {
        await nextFrame(page);
        await nextFrame(page);
        const badges = await drawnBadges(page, state);
        for (const b of badges) {
          assert.ok(b.whole, `${b.key}: the badge whole in sight`);
          seen.add(b.key);
        }
        const row = state === 1 ? ".rb-tabs-frame" : ".rb-strip";
        if (!(await page.$(`${row} .rb-more.end`))) return [...seen].sort();
        assert.ok(turns < 10, "the row never reached its end");
        await page.keyboard.press("ArrowRight");
        assert.ok(await page.$(`#root.keytips-${state}`), "the arrow keeps the key tips");
      }
    };
    await page.keyboard.press("Alt");
    await page.waitForSelector("#root.keytips-1");
    assert.deepEqual(await keysInSight(1), ["A", "F", "H", "N", "O", "W"]);
    await page.keyboard.press("H");
    await page.waitForSelector(".rb-strip[data-shown-tab=home] [data-keytip]");
    const all = await page.$$eval(".rb-strip button[data-keytip]", (bs) =>
      bs.map((b) => b.dataset.keytip).sort(),
    );
    assert.ok(all.length >= 17, `the home tab's command keys: ${all.length}`);
    assert.deepEqual(await keysInSight(2), all);
    // A key read off a turned row acts: the last command (the strip turned to its end).
    const last = page.locator(".rb-strip button[data-keytip]").last();
    const key = await last.getAttribute("data-keytip");
    await last.evaluate((b) => b.addEventListener("click", () => (window.__pressed = true)));
    await page.keyboard.press(key);
    await page.waitForFunction(() => window.__pressed === true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test("the ribbon's sticker drop-down is the sticker panel, with its hint, and a second pick takes it off", async () => {
  const page = await start();
  await ribbonMenu("insert", "스티커")(page);
  const panel = page.locator("[data-ribbon-menu=sticker] [data-testid=sticker-panel]");
  await panel.waitFor();
  const hint = panel.locator(".sticker-hint");
  assert.equal(await hint.textContent(), "한 번 더 누르면 빠집니다");
  await hint.evaluate((el) => el.scrollIntoView({ block: "nearest" }));
  assert.ok(await hint.isVisible());
  const first = panel.locator(".sticker-btn").first();
  const key = await first.getAttribute("data-sticker");
  await first.click();
  await until("the sticker is on", async () => ((await savedB(page))?.icon ?? []).includes(`st_${key}`));
  await first.click();
  await until("the sticker is off", async () => !((await savedB(page))?.icon ?? []).includes(`st_${key}`));
  await page.close();
});
