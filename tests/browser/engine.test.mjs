// The engine in Chromium: a generated map drawn in both layouts, panning by dragging the root,
// zooming with Control and the wheel, and getData giving back what setData was given.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { openEngine, repoRoot, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage();
});
after(async () => {
  await env?.close();
});

const transform = (page) => page.evaluate(() => window.mindMap.view.getTransformData().state);

test("draws a generated 200-node map in both layouts", async () => {
  const page = await openEngine(env);
  const artifacts = join(repoRoot, "test-results");
  await mkdir(artifacts, { recursive: true });
  for (const layout of ["logicalStructure", "mindMap"]) {
    const result = await page.evaluate((l) => window.drawGenerated(200, l), layout);
    assert.equal(result.nodes, 200);
    assert.equal(result.measured, 200);
    const shape = await page.evaluate(() => {
      const r = window.mindMap.renderer.root;
      const sides = new Set(r.children.map((c) => Math.sign(c.left - r.left)));
      const lines = document.querySelectorAll("svg path[d]").length;
      const texts = [...document.querySelectorAll(".mm-text-node-wrap")].map((t) => t.textContent);
      const drawnWidth = r.group.node.querySelector(".mm-text-node-wrap").getComputedTextLength();
      return { sides: [...sides].sort(), lines, first: texts[0], measured: r.content.text.width, drawnWidth };
    });
    assert.ok(shape.lines >= 199, `lines drawn: ${shape.lines}`);
    assert.equal(shape.first, "브렐로마시 지도");
    assert.deepEqual(shape.sides, layout === "mindMap" ? [-1, 1] : [1]);
    // The measured root is as wide as what the browser drew (text measured with the loaded font).
    assert.ok(Math.abs(shape.drawnWidth - shape.measured) <= 1, JSON.stringify(shape));
    await page.screenshot({ path: join(artifacts, `engine-200-${layout}.png`) });
  }
  await page.close();
});

test("dragging the root pans, Control+wheel zooms about the pointer", async () => {
  const page = await openEngine(env);
  await page.evaluate(() => window.drawGenerated(200, "mindMap"));
  const start = await transform(page);
  const box = await page.evaluate(() => {
    const r = window.mindMap.renderer.root.getRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  await page.mouse.move(box.x + 60, box.y + 30, { steps: 5 });
  await page.mouse.up();
  const panned = await transform(page);
  assert.deepEqual([panned.x - start.x, panned.y - start.y], [60, 30]);
  assert.equal(panned.scale, 1);

  const point = { x: 300, y: 200 };
  await page.mouse.move(point.x, point.y);
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, -100);
  await page.keyboard.up("Control");
  await page.waitForFunction(() => window.mindMap.view.scale !== 1);
  const zoomed = await transform(page);
  assert.equal(zoomed.scale, 1.2);
  // The map point under the pointer stays under it.
  assert.ok(Math.abs((point.x - zoomed.x) / 1.2 - (point.x - panned.x)) < 1e-6);
  assert.ok(Math.abs((point.y - zoomed.y) / 1.2 - (point.y - panned.y)) < 1e-6);
  const drawn = await page.evaluate(() => document.querySelector("svg > g").getAttribute("transform"));
  assert.equal(drawn, `matrix(1.2,0,0,1.2,${zoomed.x},${zoomed.y})`);

  // A plain wheel turn pans by 100 px and never zooms.
  await page.mouse.wheel(0, 100);
  await page.waitForFunction((y) => window.mindMap.view.y !== y, zoomed.y);
  const moved = await transform(page);
  assert.deepEqual([moved.scale, moved.y - zoomed.y], [1.2, -100]);
  await page.close();
});

test("getData gives back what setData was given", async () => {
  const page = await openEngine(env);
  const same = await page.evaluate(async () => {
    const data = window.generate(200);
    data.children[0].data.expand = false;
    data.children[1].data.note = "메모 <img src=x onerror=window.hacked=1>";
    data.children[2].data.text = "<b>굵게</b>";
    data.children[3].data.hyperlink = "javascript:window.hacked=1";
    data.children[4].data.tag = ["중요", { text: "태그", style: { fill: "#f00" } }];
    Object.assign(data.children[5].data, {
      text: '<img src=x onerror="window.hacked=2"><p>본문</p>',
      richText: true,
    });
    const done = window.renderEnd();
    window.mindMap.setData(data);
    await done;
    const back = window.mindMap.getData();
    const links = [...document.querySelectorAll("a")].map((a) => a.getAttribute("href"));
    return {
      back,
      data,
      version: back.engineVersion,
      hacked: window.hacked,
      imgs: document.querySelectorAll("svg img, svg foreignObject").length,
      shownBold: [...document.querySelectorAll(".mm-text-node-wrap")].some(
        (t) => t.textContent === "<b>굵게</b>",
      ),
      shownRich: [...document.querySelectorAll(".mm-text-node-wrap")].some((t) => t.textContent === "본문"),
      links,
    };
  });
  const { back, data, ...rest } = same;
  // Live nodes make `expand` and `isActive` explicit; everything else comes back as given.
  const norm = (r) => ({
    data: { ...r.data, expand: r.data.expand !== false, isActive: false },
    children: (r.children ?? []).map(norm),
  });
  assert.deepEqual(norm(back), norm(data));
  assert.deepEqual(rest, {
    version: "1.0.0",
    hacked: undefined,
    imgs: 0,
    shownBold: true,
    shownRich: true,
    links: [],
  });
  await page.close();
});

test("a collapsed node's button shows its hidden count and expands it on click", async () => {
  const page = await openEngine(env);
  const before = await page.evaluate(async () => {
    const data = window.generate(40);
    data.children[0].data.expand = false;
    const done = window.renderEnd();
    window.mindMap.setData(data);
    await done;
    window.mindMap.renderer.moveNodeToCenter(window.mindMap.renderer.findNodeByUid("n1"));
    return document.querySelectorAll(".mm-node").length;
  });
  const button = page.locator(".mm-expand-btn").first();
  assert.equal(await page.locator(".mm-expand-btn-text").first().textContent(), "10");
  // The history step of opening the map comes first; the click's step expands the node.
  const changed = page.evaluate(
    () =>
      new Promise((resolve) =>
        window.mindMap.on("data_change", (d) => {
          if (d.children[0].data.expand) resolve(true);
        }),
      ),
  );
  await button.click();
  assert.equal(await changed, true);
  const after = await page.evaluate(() => document.querySelectorAll(".mm-node").length);
  assert.equal(after - before, 10);
  await page.close();
});
