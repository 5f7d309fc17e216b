// What the shipped application renders again when the open map changes. Every change of the map
// (an edit, an undo, an insert, a new selection) is told to the page; a surface that shows nothing
// of the change must not render for it, or each step pays for the whole page in the desktop window's
// slower script engine. React tells a developer-tools hook of every commit, in production builds
// too; the test stands in for that hook and reads which components rendered, by where they draw.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchShippedApp, mapDoc, node, startWith, until, planMap as plan, topicOf } from "./shippedApp.mjs";

let app;
let page;
before(async () => {
  app = await launchShippedApp();
  // Before the page's script: React looks for the hook once, when it loads.
  await app.context.addInitScript(() => {
    const regions = [
      ".rb-strip",
      ".rb-tabs",
      ".doc-controls",
      ".tab-row",
      ".nav-pane",
      ".status-bar",
      ".minibar",
      ".side-panel",
    ];
    // A component rendered in this commit when it is new or did work; a subtree whose children
    // are the previous commit's own was not visited at all.
    const rendered = (fiber) => !fiber.alternate || (fiber.flags & 1) !== 0;
    const isComponent = (fiber) => [0, 1, 11, 14, 15].includes(fiber.tag);
    const firstElement = (fiber) => {
      const stack = [fiber];
      while (stack.length) {
        const f = stack.pop();
        if (f.tag === 5 && f.stateNode instanceof Element) return f.stateNode;
        if (f.sibling && f !== fiber) stack.push(f.sibling);
        if (f.child) stack.push(f.child);
      }
      return null;
    };
    window.__renders = null;
    // A control by its accessible name (an icon by its button's), anything else by its class.
    const nameOf = (el) =>
      el.closest("button[aria-label]")?.getAttribute("aria-label") ??
      el.getAttribute("aria-label") ??
      el.getAttribute("class") ??
      el.tagName;
    // Per region, the name of the first element each rendered component draws.
    const walk = (fiber, into) => {
      for (let f = fiber; f; f = f.sibling) {
        if (isComponent(f) && rendered(f)) {
          const el = firstElement(f);
          const region = el?.isConnected ? (regions.find((r) => el.closest(r)) ?? "elsewhere") : null;
          if (region) (into[region] ??= []).push(nameOf(el));
        }
        if (f.child && f.child !== f.alternate?.child) walk(f.child, into);
      }
    };
    window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      supportsFiber: true,
      isDisabled: false,
      renderers: new Map(),
      inject: () => 1,
      checkDCE: () => {},
      onScheduleFiberRoot: () => {},
      onCommitFiberUnmount: () => {},
      onPostCommitFiberRoot: () => {},
      onCommitFiberRoot(_id, root) {
        if (window.__renders) walk(root.current.child, window.__renders);
      },
    };
  });
  page = await app.newPage();
});
after(() => app?.close());

const topic = (text) => topicOf(page, text);

const statusText = () => page.locator(".status-bar").innerText();
const saved = () => page.locator(".save-state.saved").isVisible();

/**
 * The components that rendered, by region, from `step` until the page shows `count` topics: the
 * step as the user sees it. The save it arms follows half a second later; the map list then shows
 * the map's new count and time, which is that row's own change.
 */
async function rendersOf(step, count) {
  await until("the map is saved", saved);
  await page.evaluate(() => (window.__renders = {}));
  await step();
  await until(`${count} topics counted`, statusText, (t) => t.includes(`주제 ${count}개`));
  return page.evaluate(() => {
    const seen = window.__renders;
    window.__renders = null;
    return seen;
  });
}

const ribbonButton = (label) => page.locator(`.rb-strip button[aria-label^="${label}"]`);

test("an insert, an undo and a redo render the surfaces that show them, not the ribbon, the title bar or the map list", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 B").click();
  await until("the mini toolbar shows", () => page.locator(".minibar").isVisible());
  // Delete is the one ribbon control that follows the map's changes: it waits for a selection. Of
  // the document controls, the save state follows the save each change arms.
  const quiet = {
    ".rb-strip": ["삭제"],
    ".rb-tabs": [],
    ".doc-controls": ["save-state"],
    ".tab-row": [],
    ".nav-pane": [],
  };
  for (const [label, count] of [
    ["하위 주제", 7],
    ["실행 취소", 6],
    ["다시 실행", 7],
  ]) {
    const seen = await rendersOf(() => ribbonButton(label).click(), count);
    // A new topic opens its text editor; closed before the next step, as a user closes it.
    if (await page.locator("[contenteditable=true]").isVisible()) {
      await page.keyboard.press("Enter");
      await until(
        "the text editor closes",
        async () => !(await page.locator("[contenteditable=true]").isVisible()),
      );
    }
    const what = `${label}: ${JSON.stringify(seen)}`;
    assert.ok(seen[".status-bar"]?.length > 0, `the status bar shows the new count (${what})`);
    for (const [region, allowed] of Object.entries(quiet)) {
      const others = (seen[region] ?? []).filter((name) => !allowed.some((a) => name.startsWith(a)));
      assert.deepEqual(others, [], `nothing else in ${region} renders (${what})`);
    }
  }
  assert.match(await page.locator(".status-bar").innerText(), /7/);
  assert.deepEqual(page.errors, []);
});

test("with nothing selected, moving the map renders none of the hidden mini toolbar's buttons", async () => {
  await startWith(page, { docs: [plan()] });
  await topic("가지 B").click();
  await until("the mini toolbar shows", () => page.locator(".minibar").isVisible());
  const stage = await page.locator(".stage").boundingBox();
  const x = stage.x + 12;
  const y = stage.y + stage.height - 12;
  await page.mouse.click(x, y);
  await until("the mini toolbar steps aside", async () => !(await page.locator(".minibar").isVisible()));
  await page.evaluate(() => (window.__renders = {}));
  const before = await topic("가지 B").boundingBox();
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(x + i * 8, y - i * 6);
  await page.mouse.up();
  await until("the map has moved", async () => (await topic("가지 B").boundingBox()).x !== before.x);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const seen = await page.evaluate(() => {
    const s = window.__renders;
    window.__renders = null;
    return s;
  });
  const buttons = (seen[".minibar"] ?? []).filter((name) => !name.startsWith("minibar"));
  assert.deepEqual(buttons, [], JSON.stringify(seen));
});
