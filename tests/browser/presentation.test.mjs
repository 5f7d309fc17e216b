// A presentation in Chromium with the editor's engine: it steps node by node, Escape puts the
// expansion and the view back, and a change made while presenting survives.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openEngine, settled, startEnginePage, until } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("editing-page");
});
after(async () => {
  await env?.close();
});

const map = {
  data: { text: "R", uid: "R" },
  children: [
    { data: { text: "A", uid: "A" }, children: [{ data: { text: "A1", uid: "A1" }, children: [] }] },
    {
      data: { text: "B", uid: "B", expand: false },
      children: [{ data: { text: "B1", uid: "B1" }, children: [] }],
    },
  ],
};

test("steps, Escape restores expansion and view, and a change made meanwhile survives", async () => {
  const page = await openEngine(env);
  await page.evaluate((data) => {
    window.mindMap.setData(data);
    window.jumps = [];
    window.exits = 0;
    window.mindMap.on("demonstrate_jump", (i, n) => window.jumps.push([i, n]));
    window.mindMap.on("exit_demonstrate", () => window.exits++);
  }, map);
  await settled(page);
  await page.evaluate(() => window.mindMap.view.translateXY(37, 11));
  await settled(page);
  const before = await page.evaluate(() => ({
    view: window.mindMap.view.getTransformData().state,
    expand: window.mindMap.getData().children.map((c) => c.data.expand),
  }));
  const changesBefore = await page.evaluate(() => window.dataChanges);

  // Started from a script, without a user gesture, full screen is refused: it presents in the window.
  await page.evaluate(() => window.mindMap.demonstrate.enter());
  await until(page, () => page.evaluate(() => window.jumps.length === 1), "the first step");
  assert.equal(await page.evaluate(() => !!document.querySelector(".bm-demonstrate-highlight")), true);

  const current = () =>
    page.evaluate(() => {
      const d = window.mindMap.demonstrate;
      const s = d.stepList[d.currentStepIndex];
      return `${s.type} ${s.uid}`;
    });
  const shown = [await current()];
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press("ArrowRight");
    await settled(page);
    shown.push(await current());
  }
  // Right past the last step does nothing.
  assert.deepEqual(shown, ["node R", "children R", "node A", "node A1", "node B", "node B1"]);
  await page.keyboard.press("ArrowRight");
  await settled(page);
  assert.equal(await current(), "node B1");

  // Engine keys are off while presenting: Delete does not remove the selected node.
  await page.keyboard.press("Delete");
  await settled(page);
  assert.ok(await page.evaluate(() => !!window.mindMap.renderer.findNodeByUid("B1")));

  // Another writer changes the map during the presentation.
  await page.evaluate(() => {
    const d = window.mindMap.getData();
    d.children[0].data.text = "A changed";
    window.mindMap.updateData(d);
  });
  await settled(page);

  await page.keyboard.press("Escape");
  await until(page, () => page.evaluate(() => window.exits === 1), "the end of the presentation");
  const afterExit = await page.evaluate(() => ({
    view: window.mindMap.view.getTransformData().state,
    expand: window.mindMap.getData().children.map((c) => c.data.expand),
    text: window.mindMap.getData().children[0].data.text,
    highlight: !!document.querySelector(".bm-demonstrate-highlight"),
    presenting: window.mindMap.demonstrating,
  }));
  assert.deepEqual(afterExit, { ...before, text: "A changed", highlight: false, presenting: false });
  // The change is recorded (and so saved) once the presentation is over, as one undo step.
  assert.ok((await page.evaluate(() => window.dataChanges)) > changesBefore);
  await page.keyboard.press("Control+z");
  await settled(page);
  assert.equal(await page.evaluate(() => window.mindMap.getData().children[0].data.text), "A");
  await page.close();
});

test("a map switch ends the presentation first and leaves the new map as it came", async () => {
  const page = await openEngine(env);
  await page.evaluate((data) => {
    window.mindMap.setData(data);
    window.jumps = 0;
    window.mindMap.on("demonstrate_jump", () => window.jumps++);
  }, map);
  await settled(page);
  await page.evaluate(() => window.mindMap.demonstrate.enter());
  await until(page, () => page.evaluate(() => window.jumps > 0), "the first step");
  const other = {
    data: { text: "X", uid: "X" },
    children: [
      {
        data: { text: "Y", uid: "Y", expand: false },
        children: [{ data: { text: "Z", uid: "Z" }, children: [] }],
      },
    ],
  };
  await page.evaluate((data) => window.mindMap.setData(data), other);
  await settled(page);
  const state = await page.evaluate(() => ({
    presenting: window.mindMap.demonstrating,
    root: window.mindMap.getData().data.text,
    y: window.mindMap.getData().children[0].data.expand,
  }));
  assert.deepEqual(state, { presenting: false, root: "X", y: false });
  await page.close();
});
