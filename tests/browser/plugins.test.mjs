// The engine's plug-ins in Chromium with the editor's engine, a real mouse and the real clipboard:
// dragging branches, copy and paste between two engines, outline paste.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openEngine, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("editing-page");
  await env.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: env.url });
});
after(async () => {
  await env?.close();
});

/** Polls a check in the page until it holds (renders, history and drop checks are deferred). */
async function until(page, fn, arg, what) {
  try {
    await page.waitForFunction(fn, arg, { timeout: 30_000, polling: 10 });
  } catch {
    assert.fail(`timed out waiting for ${what}`);
  }
}

/** Every render, history step, drop check and paste of the engine has run. */
const settled = (page) => page.evaluate(() => window.mindMap.whenSettled());

const node = (text, children = []) => ({ data: { text, uid: `u-${text}` }, children });

/** Loads a map in the logical structure and waits until it is drawn and recorded. */
async function load(page, root, themeChange = null) {
  await page.evaluate(
    ([data, change]) => {
      const mm = window.mindMap;
      mm.setLayout("logicalStructure", true);
      if (change) {
        const cfg = structuredClone(mm.getCustomThemeConfig());
        for (const [k, v] of Object.entries(change)) cfg[k] = { ...cfg[k], ...v };
        mm.setThemeConfig(cfg, true);
      }
      mm.setData(data);
    },
    [root, themeChange],
  );
  await until(page, (uid) => window.mindMap.renderer.root?.uid === uid, root.data.uid, "the map drawn");
  await settled(page);
}

/** Client point in a node's box: fx, fy are fractions of its width and height. */
function pointIn(page, text, fx = 0.5, fy = 0.5) {
  return page.evaluate(
    ([t, fx, fy]) => {
      const list = [];
      const visit = (n) => {
        list.push(n);
        n.children.forEach(visit);
      };
      visit(window.mindMap.renderer.root);
      const b = list.find((n) => n.nodeData.data.text === t).getRect();
      const r = window.mindMap.el.getBoundingClientRect();
      return { x: r.left + b.left + b.width * fx, y: r.top + b.top + b.height * fy };
    },
    [text, fx, fy],
  );
}

const shape = (page) =>
  page.evaluate(() => {
    const visit = (r) => (r.children?.length ? [r.data.text, r.children.map(visit)] : r.data.text);
    return visit(window.mindMap.getData());
  });

const historyLength = (page) => page.evaluate(() => window.mindMap.command.history.length);

/** Presses on a node, moves past the start distance, then to the target point. */
async function dragTo(page, from, to, { release = true } = {}) {
  const a = await pointIn(page, from);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 15, a.y + 15, { steps: 2 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  if (release) await page.mouse.up();
}

async function lastDragEnd(page) {
  return page.evaluate(() => window.lastDragEnd);
}

async function recordDragEnd(page) {
  await page.evaluate(() => window.mindMap.on("node_dragend", (e) => (window.lastDragEnd = e)));
}

test("a drop in the middle of a node makes the branch its last child, in one undo step", async () => {
  const page = await openEngine(env);
  await recordDragEnd(page);
  await load(page, node("root", [node("a", [node("a1")]), node("b"), node("c")]));
  const steps = await historyLength(page);
  await dragTo(page, "c", await pointIn(page, "a"));
  await until(page, () => window.lastDragEnd, undefined, "the drop");
  assert.deepEqual(await lastDragEnd(page), { overlapNodeUid: "u-a", prevNodeUid: "", nextNodeUid: "" });
  await settled(page);
  assert.deepEqual(await shape(page), ["root", [["a", ["a1", "c"]], "b"]]);
  assert.equal(await historyLength(page), steps + 1);
  await page.keyboard.press("Control+z");
  await until(page, () => window.mindMap.getData().children.length === 3, undefined, "undo");
  assert.deepEqual(await shape(page), ["root", [["a", ["a1"]], "b", "c"]]);
  await page.close();
});

test("a drop on the bottom quarter of a node with no gap to its next sibling places the branch after it", async () => {
  const page = await openEngine(env);
  // Siblings closer than the 10-pixel minimum: the node's own quarters decide.
  await load(page, node("root", [node("a"), node("b"), node("c")]), {
    second: { marginY: 0 },
    node: { marginY: 0 },
  });
  await dragTo(page, "c", await pointIn(page, "a", 0.5, 0.9));
  await settled(page);
  assert.deepEqual(await shape(page), ["root", ["a", "c", "b"]]);
  await page.close();
});

test("three selected nodes move together in tree order", async () => {
  const page = await openEngine(env);
  await load(page, node("root", [node("a"), node("b", [node("b1")]), node("c"), node("d")]));
  // Selected in another order than the tree's.
  for (const t of ["d", "a", "c"]) {
    const p = await pointIn(page, t);
    await page.keyboard.down("Control");
    await page.mouse.click(p.x, p.y);
    await page.keyboard.up("Control");
  }
  await until(page, () => window.mindMap.renderer.activeNodeList.length === 3, undefined, "three selected");
  await dragTo(page, "c", await pointIn(page, "b"));
  await settled(page);
  assert.deepEqual(await shape(page), ["root", [["b", ["b1", "a", "c", "d"]]]]);
  await page.close();
});

test("a branch is never dropped into its own subtree; a drop on empty canvas changes nothing", async () => {
  const page = await openEngine(env);
  await recordDragEnd(page);
  await load(page, node("root", [node("a", [node("a1", [node("a2")])]), node("b")]));
  const before = await shape(page);
  await dragTo(page, "a", await pointIn(page, "a2"));
  await until(page, () => window.lastDragEnd, undefined, "the drop");
  assert.deepEqual(await lastDragEnd(page), { overlapNodeUid: "", prevNodeUid: "", nextNodeUid: "" });
  await page.evaluate(() => (window.lastDragEnd = null));
  await dragTo(page, "b", { x: 1200, y: 700 });
  await until(page, () => window.lastDragEnd, undefined, "the second drop");
  assert.deepEqual(await lastDragEnd(page), { overlapNodeUid: "", prevNodeUid: "", nextNodeUid: "" });
  await settled(page);
  assert.deepEqual(await shape(page), before);
  await page.close();
});

test("a release right after reaching another node drops there, not where the last check was", async () => {
  const page = await openEngine(env);
  await load(page, node("root", [node("a"), node("b"), node("c")]));
  await dragTo(page, "c", await pointIn(page, "a"), { release: false });
  // The throttled check has decided for a.
  await until(page, () => window.mindMap.drag.target.overlapNode?.uid === "u-a", undefined, "a decided");
  const b = await pointIn(page, "b");
  await page.mouse.move(b.x, b.y);
  // Well within the 300 ms of the next check: the decision held is still the one for a.
  await page.mouse.up();
  await settled(page);
  assert.deepEqual(await shape(page), ["root", ["a", ["b", ["c"]]]]);
  await page.close();
});

test("loading another map during a drag cancels the drag", async () => {
  const page = await openEngine(env);
  await recordDragEnd(page);
  await load(page, node("root", [node("a"), node("b")]));
  await dragTo(page, "b", await pointIn(page, "a"), { release: false });
  await until(page, () => window.mindMap.drag.isDragging, undefined, "dragging");
  await load(page, node("other", [node("a"), node("b")]));
  const a = await pointIn(page, "a");
  await page.mouse.move(a.x, a.y);
  await page.mouse.up();
  await settled(page);
  assert.deepEqual(await shape(page), ["other", ["a", "b"]]);
  // The drag ends for its listeners (the relation lines show again), with no drop target.
  assert.deepEqual(await lastDragEnd(page), { overlapNodeUid: "", prevNodeUid: "", nextNodeUid: "" });
  assert.equal(await page.evaluate(() => document.querySelectorAll(".mm-drag-placeholder").length), 0);
  await page.close();
});

test("copied branches paste into another engine with new uids", async () => {
  const one = await openEngine(env);
  await load(one, node("root", [node("a", [node("a1")]), node("b")]));
  const a = await pointIn(one, "a");
  await one.mouse.click(a.x, a.y);
  await one.keyboard.press("Control+c");
  await until(
    one,
    () => navigator.clipboard.readText().then((t) => t.includes("tavrolin")),
    undefined,
    "copied",
  );

  const two = await openEngine(env);
  await load(two, node("root", [node("x")]));
  const x = await pointIn(two, "x");
  await two.mouse.click(x.x, x.y);
  await two.keyboard.press("Control+v");
  await until(two, () => window.mindMap.getData().children[0].children.length === 1, undefined, "pasted");
  await settled(two);
  assert.deepEqual(await shape(two), ["root", [["x", [["a", ["a1"]]]]]]);
  const uids = await two.evaluate(() => {
    const out = [];
    const visit = (r) => {
      out.push(r.data.uid);
      r.children.forEach(visit);
    };
    visit(window.mindMap.getData());
    return out;
  });
  assert.equal(new Set(uids).size, 4);
  assert.ok(!uids.includes("u-a") && !uids.includes("u-a1"), uids.join());
  await one.close();
  await two.close();
});

test("an outline on the clipboard pastes as one child per top item", async () => {
  const page = await openEngine(env);
  await load(page, node("root", [node("x")]));
  await page.evaluate(() => navigator.clipboard.writeText("- A\n- B"));
  const x = await pointIn(page, "x");
  await page.mouse.click(x.x, x.y);
  await page.keyboard.press("Control+v");
  await until(page, () => window.mindMap.getData().children[0].children.length === 2, undefined, "pasted");
  assert.deepEqual(await shape(page), ["root", [["x", ["A", "B"]]]]);
  await page.close();
});

/** The client point halfway along the first drawn relation line. */
const lineMiddle = (page) =>
  page.evaluate(() => {
    const path = document.querySelector(".mm-associative-line");
    const len = path.getTotalLength();
    const p = path.getPointAtLength(len / 2).matrixTransform(path.getScreenCTM());
    return { x: p.x, y: p.y };
  });

const sourceData = (page, uid) =>
  page.evaluate((u) => {
    const find = (r) => (r.data.uid === u ? r : r.children.map(find).find(Boolean));
    return find(window.mindMap.getData()).data;
  }, uid);

test("relation lines: create, text, bend kept through getData and setData, delete", async () => {
  const page = await openEngine(env);
  await load(page, node("root", [node("a"), node("b", [node("b1")]), node("c")]));
  const a = await pointIn(page, "a");
  await page.mouse.click(a.x, a.y);
  await until(page, () => window.mindMap.renderer.activeNodeList.length === 1, undefined, "a selected");
  await page.evaluate(() => window.mindMap.associativeLine.createLineFromActiveNode());
  // A click on the start node keeps waiting; a click on another node completes the line.
  await page.mouse.click(a.x, a.y);
  const b1 = await pointIn(page, "b1");
  await page.mouse.move(b1.x, b1.y, { steps: 3 });
  await page.mouse.click(b1.x, b1.y);
  await until(
    page,
    () => document.querySelectorAll(".mm-associative-line").length === 1,
    undefined,
    "line drawn",
  );
  assert.deepEqual((await sourceData(page, "u-a")).associativeLineTargets, ["u-b1"]);
  assert.equal(
    await page.evaluate(() =>
      document.querySelector(".mm-associative-line").getAttribute("stroke-dasharray"),
    ),
    "6,4",
  );
  // The same line again adds nothing.
  await page.evaluate(() => {
    const r = window.mindMap.renderer;
    window.mindMap.execCommand("ADD_ASSOCIATIVE_LINE", r.findNodeByUid("u-a"), r.findNodeByUid("u-b1"));
  });
  assert.deepEqual((await sourceData(page, "u-a")).associativeLineTargets, ["u-b1"]);

  // Selecting shows the default text; a double click edits it.
  let mid = await lineMiddle(page);
  await page.mouse.click(mid.x, mid.y);
  await until(
    page,
    () => document.querySelector(".mm-associative-line-text")?.textContent === "연결",
    undefined,
    "default text",
  );
  mid = await lineMiddle(page);
  await page.mouse.dblclick(mid.x, mid.y);
  await until(
    page,
    () => document.activeElement?.classList.contains("associative-line-text-edit-warp"),
    undefined,
    "text box",
  );
  await page.keyboard.type("원인");
  // A rich paste arrives as plain text only.
  await page.evaluate(() =>
    navigator.clipboard.write([
      new ClipboardItem({
        "text/html": new Blob(['<img src=x onerror="window.pwned=1"><b>굵게</b>'], { type: "text/html" }),
        "text/plain": new Blob([" 결과"], { type: "text/plain" }),
      }),
    ]),
  );
  await page.keyboard.press("Control+v");
  const boxNodes = await page.evaluate(() =>
    [...document.querySelector(".associative-line-text-edit-warp").childNodes].map((n) => n.nodeName),
  );
  assert.ok(
    boxNodes.every((n) => n === "#text" || n === "BR"),
    boxNodes.join(),
  );
  await page.keyboard.press("Enter");
  await until(
    page,
    () => !document.activeElement?.classList.contains("associative-line-text-edit-warp"),
    undefined,
    "box closed",
  );
  assert.deepEqual((await sourceData(page, "u-a")).associativeLineText, { "u-b1": "원인 결과" });
  assert.equal(await page.evaluate(() => window.pwned), undefined);

  // Bending the end at the target: the end stays on b1's box and the bend survives a reload.
  await until(
    page,
    () => document.querySelectorAll(".mm-associative-line-control").length === 2,
    undefined,
    "controls",
  );
  const control = await page.evaluate(() => {
    const r = document.querySelectorAll(".mm-associative-line-control")[1].getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.move(control.x, control.y);
  await page.mouse.down();
  await page.mouse.move(control.x + 40, control.y + 200, { steps: 5 });
  await page.mouse.up();
  await settled(page);
  const stored = await sourceData(page, "u-a");
  const end = stored.associativeLinePoint[0].endPoint;
  const box = await page.evaluate(() => {
    const n = window.mindMap.renderer.findNodeByUid("u-b1");
    return { left: n.left, top: n.top, right: n.left + n.width, bottom: n.top + n.height };
  });
  assert.ok(
    end.x >= box.left - 1e-6 &&
      end.x <= box.right + 1e-6 &&
      end.y >= box.top - 1e-6 &&
      end.y <= box.bottom + 1e-6,
    JSON.stringify({ end, box }),
  );
  const before = await page.evaluate(() => document.querySelector(".mm-associative-line").getAttribute("d"));
  await page.evaluate(() => {
    const full = JSON.parse(JSON.stringify(window.mindMap.getData(true)));
    window.mindMap.setData(full.root);
  });
  await settled(page);
  await until(
    page,
    () => document.querySelectorAll(".mm-associative-line").length === 1,
    undefined,
    "redrawn",
  );
  assert.equal(
    await page.evaluate(() => document.querySelector(".mm-associative-line").getAttribute("d")),
    before,
  );

  // Delete removes the selected line only.
  mid = await lineMiddle(page);
  await page.mouse.click(mid.x, mid.y);
  await until(page, () => window.mindMap.associativeLine.activeLine !== null, undefined, "line selected");
  await page.keyboard.press("Delete");
  await until(
    page,
    () => document.querySelectorAll(".mm-associative-line").length === 0,
    undefined,
    "line removed",
  );
  const after = await sourceData(page, "u-a");
  assert.deepEqual([after.associativeLineTargets, after.associativeLineText], [[], {}]);
  assert.deepEqual(await shape(page), ["root", ["a", ["b", ["b1"]], "c"]]);
  await page.close();
});
