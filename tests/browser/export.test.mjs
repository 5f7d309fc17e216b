// Exports in Chromium: PNG sizes from the file's header, Hangul drawn into the PNG, a canvas past the
// browser's limit failing instead of giving an empty file, PDF pages read by pdfinfo, and the HTML
// export opened as a page of its own.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { serveFolder } from "./chromium.mjs";
import { openEngine, startEnginePage } from "./enginePage.mjs";

let env;
before(async () => {
  env = await startEnginePage("export-page");
});
after(async () => {
  await env?.close();
});

const node = (text, children = [], data = {}) => ({ data: { text, ...data }, children });
const map = node("브렐로마시 내보내기", [node("첫째 가지", [node("손주")]), node("둘째 가지")]);

test("a PNG is the drawing plus padding at twice the size, read from its header", async () => {
  const page = await openEngine(env);
  const r = await page.evaluate((m) => window.exportApi.png(m), map);
  assert.deepEqual(r.size, { width: r.snap.width * 2, height: r.snap.height * 2 });
  assert.ok(r.snap.width > 200 && r.snap.height > 100, JSON.stringify(r.snap));
  await page.close();
});

test("Hangul texts are drawn into the PNG with the page's font embedded", async () => {
  const page = await openEngine(env);
  const ink = await page.evaluate((m) => window.exportApi.textInk(m), map);
  assert.ok(ink.colours > 3, `text area holds only ${ink.colours} colours: ${JSON.stringify(ink.box)}`);
  const faces = await page.evaluate((m) => window.exportApi.embeddedFonts(m), map);
  // Only the subsets the texts use, not the font's hundred-odd files.
  assert.ok(faces >= 1 && faces < 30, `embedded ${faces} font subsets`);
  await page.close();
});

test("a map in a Windows face is drawn into the PNG in the installed face that stands for it", async () => {
  const page = await openEngine(env);
  const serif = node("바탕 Brellow", [node("궁서 Map")]);
  const png = (family) => page.evaluate(([m, f]) => window.exportApi.pngIn(m, f), [serif, family]);
  const standIn = await png("'Noto Serif CJK KR'");
  assert.notEqual(await png("serif"), standIn, "the generic serif draws as the stand-in does");
  for (const family of ["'Batang', '바탕', serif", "'Gungsuh', '궁서', serif"])
    assert.ok((await png(family)) === standIn, `${family} is not drawn in the stand-in face`);
  await page.close();
});

test("a canvas past the browser's limit fails with the export error instead of an empty file", async () => {
  const page = await openEngine(env);
  const r = await page.evaluate(
    (m) => window.exportApi.png(m, { maxCanvasSize: 200000, minExportImgCanvasScale: 300 }),
    map,
  );
  assert.equal(r.url, undefined);
  const errors = await page.evaluate(() => window.exportApi.errors);
  assert.equal(errors.length, 1);
  assert.equal(errors[0][0], "export_error");
  await page.close();
});

test("a PDF is one page the size of the PNG, read by pdfinfo", async () => {
  const page = await openEngine(env);
  const r = await page.evaluate((m) => window.exportApi.pdf(m), map);
  const file = join(await mkdtemp(join(tmpdir(), "bm-pdf-")), "map.pdf");
  await writeFile(file, Buffer.from(r.pdf));
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  assert.match(info, /Pages:\s+1\n/);
  assert.match(info, new RegExp(`Page size:\\s+${r.png.width} x ${r.png.height} pts`));
  await page.close();
});

test("the HTML export runs no script from the map, zooms with the wheel, prints the list, and reads back", async () => {
  const page = await openEngine(env);
  const evil = node('<img src=x onerror="window.__pwned=1">', [
    node("링크", [], { hyperlink: "javascript:window.__pwned=2", hyperlinkTitle: "눌러 보기" }),
    node("웹", [], { hyperlink: "https://example.org/", note: "<script>window.__pwned=3</script>\n둘째 줄" }),
  ]);
  const r = await page.evaluate((m) => window.exportApi.html(m), evil);
  assert.equal(r.same, true);
  assert.equal(r.layout, "mindMap");
  assert.ok(r.theme && typeof r.theme.template === "string");
  await page.close();

  const dir = await mkdtemp(join(tmpdir(), "bm-html-"));
  await writeFile(join(dir, "index.html"), r.html);
  const site = await serveFolder(dir);
  const view = await env.context.newPage();
  // The page must work offline: its font style sheet is the only thing from outside, and it is refused.
  await view.route(
    (url) => !url.href.startsWith(site.url),
    (route) => route.abort(),
  );
  try {
    await view.goto(site.url);
    await view.waitForFunction(() => document.getElementById("stage").style.transform.includes("scale"));
    assert.equal(await view.evaluate(() => window.__pwned), undefined);
    const links = await view.evaluate(() =>
      [...document.querySelectorAll("#list .link")].map((a) => [
        a.tagName,
        a.getAttribute("href"),
        a.textContent,
      ]),
    );
    assert.deepEqual(links, [
      ["SPAN", null, "눌러 보기"],
      ["A", "https://example.org/", "https://example.org/"],
    ]);
    const scale = () =>
      view.evaluate(() =>
        Number(/scale\(([\d.]+)\)/.exec(document.getElementById("stage").style.transform)[1]),
      );
    const before = await scale();
    await view.mouse.move(640, 400);
    await view.mouse.wheel(0, -100);
    await view.waitForFunction((b) => {
      const s = Number(/scale\(([\d.]+)\)/.exec(document.getElementById("stage").style.transform)[1]);
      return Math.abs(s - b * 1.12) < 1e-6;
    }, before);
    await view.emulateMedia({ media: "print" });
    const printed = await view.evaluate(() => ({
      map: document.getElementById("map").getBoundingClientRect().height,
      list: document.getElementById("list").getBoundingClientRect().height,
      header: getComputedStyle(document.querySelector("header")).display,
    }));
    assert.equal(printed.map, 0);
    assert.ok(printed.list > 50, JSON.stringify(printed));
    assert.equal(printed.header, "none");
    // Printed while the map tab shows, the map's picture lays nowhere on the page, least of all over
    // the list: each row's centre is the row's own.
    const over = await view.evaluate(() => ({
      picture: document.getElementById("stage").getClientRects().length,
      rows: [...document.querySelectorAll("#list .row")].map((row) => {
        const r = row.getBoundingClientRect();
        return row.contains(document.elementFromPoint(r.left + 12, r.top + r.height / 2));
      }),
    }));
    assert.deepEqual(over, { picture: 0, rows: over.rows.map(() => true) });
    assert.ok(over.rows.length >= 3);
  } finally {
    await view.close();
    await site.close();
  }
});
