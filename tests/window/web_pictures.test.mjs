// Pictures given by a web address in the real window: the page loads nothing from the web, so such a
// picture is drawn as a placeholder with its address in the picture's place, the user is told once,
// and an SVG export carries the placeholder and names the picture it left out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const ADDRESS = "https://example.com/photos/harbour.png";

test("a web picture is a placeholder with its address, told once, and named by the SVG export", async () => {
  const sandbox = makeSandbox();
  const root = {
    data: { text: "여행", uid: "r" },
    children: [
      {
        data: { text: "항구", uid: "a", image: ADDRESS, imageSize: { width: 200, height: 100 } },
        children: [],
      },
    ],
  };
  writeMapFile(sandbox.dirs.docs, "여행", { layout: "logicalStructure", root });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "여행", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.setWindowSize(1280, 800);
    await editor.settled();
    await editor.waitFor(`return !!document.querySelector(".bm-web-picture");`, { timeout: 20_000 });
    const drawn = await editor.exec(`
      const box = document.querySelector(".bm-web-picture");
      const rect = box.querySelector("rect").getBBox();
      const node = box.parentElement.getBoundingClientRect();
      const shown = box.getBoundingClientRect();
      return {
        size: [rect.width, rect.height],
        lines: [...box.querySelectorAll("text")].map((t) => t.textContent),
        title: box.querySelector("title")?.textContent,
        inside: shown.left >= node.left && shown.right <= node.right && shown.top >= node.top && shown.bottom <= node.bottom,
        webImages: [...document.querySelectorAll("image")].filter((i) => /^https?:/i.test(i.getAttribute("href") ?? "")).length,
        error: document.querySelector(".error-bar")?.textContent ?? null,
      };
    `);
    assert.deepEqual(drawn.size, [200, 100]);
    // The address as far as the box is wide, and whole in its tooltip.
    assert.equal(drawn.lines[0], "웹 그림 · 불러오지 않음");
    assert.match(drawn.lines[1], /^https:\/\/example\.com\/.{4,}…$/);
    assert.ok(ADDRESS.startsWith(drawn.lines[1].slice(0, -1)));
    assert.equal(drawn.title, ADDRESS);
    assert.equal(drawn.inside, true);
    assert.equal(drawn.webImages, 0);
    assert.equal(drawn.error, "웹 주소의 그림은 불러오지 않습니다 · 그 자리에 그림의 주소를 보여 줍니다");
    await editor.screenshot("web-picture-placeholder.png");

    await editor.exec(`return window.__bmTransfer.exportMap("svg");`);
    const svg = readFileSync(join(editor.dirs.docs, "e2e-export.svg"), "utf8");
    assert.ok(svg.includes(ADDRESS), "the placeholder's address is in the SVG");
    assert.ok(!/<image[^>]*href="https?:/i.test(svg), "no picture in the SVG points at the web");
    await editor.waitFor(
      `return document.querySelector(".error-bar")?.textContent === ${JSON.stringify(`웹 주소의 그림 1개는 넣지 않았습니다: ${ADDRESS}`)};`,
    );
  } finally {
    await editor.close();
  }
});
