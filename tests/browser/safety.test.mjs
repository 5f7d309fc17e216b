// The built page over the preview back end, against what a damaged or hostile file could do to it: a
// settings store that cannot be read, and a map with one node of a megabyte of text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import JSZip from "jszip";
import { launchShippedApp } from "./shippedApp.mjs";

const root = resolve(import.meta.dirname, "../..");
const resultsDir = join(root, "test-results");

async function withPage(run) {
  const app = await launchShippedApp();
  try {
    const page = await app.newPage();
    await run(page);
    assert.deepEqual(page.errors, []);
  } finally {
    await app.close();
  }
}

const mapDoc = (id, child) => ({
  id,
  title: id,
  mtime: 1,
  mindMap: {
    layout: "logicalStructure",
    root: { data: { text: id }, children: [{ data: { text: child }, children: [] }] },
  },
});

async function store(page, settings, docs) {
  await page.evaluate(
    ({ settings, docs }) => {
      localStorage.clear();
      localStorage.setItem("bmap-mock-settings", settings);
      localStorage.setItem("bmap-mock-docs", JSON.stringify(docs));
    },
    { settings, docs },
  );
}

test("a settings store that cannot be read is kept, and the page says so once", async () => {
  await withPage(async (page) => {
    const damaged = '{"apiKey":"sk-ant-키","pinned":["계획"';
    await store(page, damaged, { 계획: mapDoc("계획", "가지") });
    await page.reload();
    await page.waitForSelector(".error-bar");
    assert.match(await page.textContent(".error-text"), /^설정 파일을 다 읽지 못해 읽은 설정만 씁니다/);
    mkdirSync(resultsDir, { recursive: true });
    await page.screenshot({ path: join(resultsDir, "damaged-settings.png") });
    // The first map opened is remembered: that write keeps the damaged text aside first.
    await page.waitForFunction(() => localStorage.getItem("bmap-mock-settings.damaged") !== null);
    assert.equal(await page.evaluate(() => localStorage.getItem("bmap-mock-settings.damaged")), damaged);
    assert.equal(
      await page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-settings")).lastMap),
      "계획",
    );
    // The store is sound now: the next start has nothing to say.
    await page.reload();
    await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "계획");
    assert.equal(await page.$(".error-bar"), null);
  });
});

// How fast it opens beside a short node is a benchmark figure (bench/long_text_open.mjs), not a
// bound here: a loaded machine stretches any time.
test("a node of a megabyte of text opens, showing its beginning and keeping its whole text", async () => {
  await withPage(async (page) => {
    const long = "가나다라마바사아자차카타파하 ".repeat(70_000); // 1,050,000 units
    await store(page, JSON.stringify({ lastMap: "긴 글", prefs: { onboarded: true } }), {
      "긴 글": mapDoc("긴 글", long),
    });
    await page.reload();
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll(".mm-text-node-wrap")].some((t) => t.textContent.startsWith("가나다")),
      null,
      { polling: 50, timeout: 60_000 },
    );
    const shown = await page.evaluate(() =>
      [...document.querySelectorAll(".mm-text-node-wrap")].map((t) => t.textContent).join(""),
    );
    assert.ok(shown.endsWith("…"), shown.slice(-20));
    assert.ok(shown.length < 4000, `${shown.length} units drawn`);
    // The whole text is still the map's.
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem("bmap-mock-docs"))["긴 글"]);
    assert.equal(kept.mindMap.root.children[0].data.text, long);
    await page.screenshot({ path: join(resultsDir, "long-text.png") });
  });
});

// A workbook of a few kilobytes whose thirty topics all show one 20 MB picture: read naively, a map
// of 800 MB that hangs the page.
async function pictureBomb() {
  const image = { src: "xap:resources/big.png", width: 400, height: 300 };
  const attached = Array.from({ length: 30 }, (_, i) => ({ title: `주제 ${i}`, image }));
  const zip = new JSZip();
  zip.file("content.json", JSON.stringify([{ rootTopic: { title: "그림 폭탄", children: { attached } } }]));
  zip.file("resources/big.png", new Uint8Array(20 * 1024 * 1024).fill(7));
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

test("an XMind file of thirty topics sharing a 20 MB picture imports as a small map and says why", async () => {
  await withPage(async (page) => {
    await store(page, JSON.stringify({ prefs: { onboarded: true } }), {});
    await page.reload();
    const buffer = await pictureBomb();
    assert.ok(buffer.length < 100_000, `${buffer.length} bytes`);
    const chooser = page.waitForEvent("filechooser");
    await page.click('button[aria-label="가져오기 (Markdown·XMind·텍스트)"]');
    await (await chooser).setFiles({ name: "폭탄.xmind", mimeType: "application/zip", buffer });
    await page.waitForSelector(".error-bar");
    assert.equal(await page.textContent(".error-text"), "그림이 너무 커서 가져오지 않았습니다 (최대 10 MB)");
    await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "그림 폭탄");
    const stored = await page.evaluate(() => localStorage.getItem("bmap-mock-docs"));
    assert.ok(stored.length < 20_000, `${stored.length} units stored`);
    assert.equal(JSON.parse(stored)["그림 폭탄"].mindMap.root.children.length, 30);
  });
});

test("a long import shows its progress in the status bar and stops, creating nothing, when cancelled", async () => {
  await withPage(async (page) => {
    await store(page, JSON.stringify({ prefs: { onboarded: true } }), {});
    await page.reload();
    // Two hundred different pictures of 1 MB: seconds of reading.
    const zip = new JSZip();
    const attached = Array.from({ length: 200 }, (_, i) => ({
      title: `${i}`,
      image: { src: `xap:resources/p${i}.png`, width: 10, height: 10 },
    }));
    zip.file("content.json", JSON.stringify([{ rootTopic: { title: "큰 책", children: { attached } } }]));
    for (let i = 0; i < 200; i++) zip.file(`resources/p${i}.png`, new Uint8Array(1024 * 1024).fill(i));
    const buffer = await zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
    const chooser = page.waitForEvent("filechooser");
    await page.click('button[aria-label="가져오기 (Markdown·XMind·텍스트)"]');
    await (await chooser).setFiles({ name: "큰 책.xmind", mimeType: "application/zip", buffer });
    await page.waitForFunction(() =>
      /^가져오는 중 · 그림 \d+\/200$/.test(
        document.querySelector(".status-left .status-text")?.textContent ?? "",
      ),
    );
    await page.screenshot({ path: join(resultsDir, "import-progress.png") });
    await page.click(".status-left .link-btn");
    await page.waitForFunction(
      () => document.querySelector(".status-left .status-text")?.textContent === "가져오기를 취소했습니다",
    );
    assert.equal(await page.evaluate(() => localStorage.getItem("bmap-mock-docs")), "{}");
    assert.equal(await page.$(".error-bar"), null);
  });
});
