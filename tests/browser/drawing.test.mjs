// Where the drawn pieces land on screen: expand-button faces on their node's side, centred on its
// middle; the pieces of a rich node in one row, left to right, inside the node and level.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openEngine, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("drawing-page");
});
after(async () => {
  await env?.close();
});

const near = (a, b, tolerance, what) =>
  assert.ok(Math.abs(a - b) <= tolerance, `${what}: ${a.toFixed(2)} against ${b.toFixed(2)}`);

for (const layout of ["logicalStructure", "mindMap"]) {
  test(`expand buttons sit on their node's side, faces centred on its middle (${layout})`, async () => {
    const page = await openEngine(env);
    await page.evaluate((l) => window.drawFixture(l, "straight", false), layout);
    const buttons = await page.evaluate(() => {
      const box = (el) => {
        const r = el.getBoundingClientRect();
        return { left: r.left, right: r.right, cx: (r.left + r.right) / 2, cy: (r.top + r.bottom) / 2 };
      };
      return [...document.querySelectorAll(".mm-expand-btn")].map((btn) => {
        const node = btn.closest(".mm-node");
        return {
          node: box(node.querySelector(".mm-node-shape")),
          disc: box(btn.querySelector("circle")),
          faces: [...btn.querySelectorAll("text, line")].map(box),
          number: btn.querySelector(".mm-expand-btn-text")?.textContent ?? null,
        };
      });
    });
    // The collapsed node with its number, and the selected open node with its minus face.
    assert.deepEqual(buttons.map((b) => b.number).sort(), ["4", null]);
    for (const b of buttons) {
      const right = b.disc.cx > b.node.cx;
      near(right ? b.disc.left : b.disc.right, right ? b.node.right : b.node.left, 1.5, "disc at the side");
      near(b.disc.cy, b.node.cy, 0.5, "disc on the middle");
      for (const f of b.faces) near(f.cx, b.disc.cx, 1, "face centred on the disc");
    }
    await page.close();
  });
}

test("a rich node's pieces stand in one row inside the node, level and apart", async () => {
  const page = await openEngine(env);
  await page.evaluate(() => window.drawFixture("logicalStructure", "straight", false));
  const { shape, pieces } = await page.evaluate(() => {
    const group = window.mindMap.renderer.findNodeByUid("rich").group.node;
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, cy: (r.top + r.bottom) / 2 };
    };
    const row = group.querySelector(":scope > g");
    return { shape: box(group.querySelector(".mm-node-shape")), pieces: [...row.children].map(box) };
  });
  // Two icons, the text, the tag group.
  assert.equal(pieces.length, 4);
  for (let i = 0; i < pieces.length; i++) {
    const p = pieces[i];
    assert.ok(p.left >= shape.left && p.right <= shape.right, `piece ${i} inside the node`);
    if (i > 0) assert.ok(p.left >= pieces[i - 1].right, `piece ${i} after piece ${i - 1}`);
    // A text's box is its font's line box, which sits a little lower than its measured height.
    near(p.cy, shape.cy, 4, `piece ${i} level with the node's middle`);
  }
  await page.close();
});
