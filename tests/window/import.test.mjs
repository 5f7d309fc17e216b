// Imports in the real window: each refusal says in Korean what is wrong with the file, a file over
// the limit is refused unread, and the reading runs in the import worker, so the window keeps
// answering while a large file is unpacked and a cancel ends the worker.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import JSZip from "jszip";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

const MB = 1024 * 1024;

async function openEditor() {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "회의록", {
    layout: "mindMap",
    root: { data: { text: "회의록" }, children: [] },
  });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "회의록", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  await editor.setWindowSize(1280, 800);
  await editor.settled();
  await editor.waitFor(`return window.__bmTransfer && window.__bmDocs.snapshot.openMap?.id === "회의록";`);
  // Records every worker the page starts, and whether it was ended.
  await editor.exec(`
    const Real = window.Worker;
    window.__workers = [];
    window.Worker = class extends Real {
      constructor(url, options) {
        super(url, options);
        const rec = { url: String(url), terminated: false };
        window.__workers.push(rec);
        const end = this.terminate.bind(this);
        this.terminate = () => { rec.terminated = true; end(); };
      }
    };
  `);
  return editor;
}

async function zipOf(entries, compression = "DEFLATE") {
  const zip = new JSZip();
  for (const [name, content] of Object.entries(entries)) zip.file(name, content);
  return zip.generateAsync({ type: "nodebuffer", compression });
}

/** A workbook whose one topic chain is `levels` deep, written without recursion. */
function deepWorkbook(levels) {
  const open = '{"title":"t","children":{"attached":[';
  return "[{" + '"rootTopic":' + open.repeat(levels) + '{"title":"끝"}' + "]}}".repeat(levels) + "}]";
}

/** Starts an import without waiting for it; the page reports the outcome. */
const startImport = (editor, path) =>
  editor.exec(`window.__bmTransfer.importPath(arguments[0]); return true;`, path);

const errorText = (editor) =>
  editor.exec(`return document.querySelector(".error-bar")?.textContent ?? null;`);

test("each refused import says in Korean what is wrong with the file, and no map is made", async () => {
  const editor = await openEditor();
  const dir = editor.dirs.root;
  const docs = editor.dirs.docs;
  try {
    const files = [
      [
        "garbage.xmind",
        Buffer.from("\x00\x01 이것은 압축 파일이 아닙니다"),
        "가져오기 실패: XMind 파일이 아닙니다 (zip 압축 파일이 아님)",
      ],
      [
        "deep.xmind",
        await zipOf({ "content.json": deepWorkbook(20_000) }),
        "가져오기 실패: 가져올 맵이 너무 깊습니다 (최대 1023단계)",
      ],
      [
        "broken.xmind",
        await zipOf({ "content.json": "[{" }),
        "가져오기 실패: XMind 파일이 손상되어 내용을 읽을 수 없습니다",
      ],
      // 5,000 levels of two-space indents: a file of 25 MB.
      [
        "deep.md",
        Buffer.from(
          "# deep\n" + Array.from({ length: 5000 }, (_, i) => " ".repeat(2 * i) + "- " + i).join("\n"),
        ),
        "가져오기 실패: 개요가 너무 깊어 맵을 만들 수 없습니다 (최대 1022단계)",
      ],
      ["big.md", Buffer.alloc(50 * MB + 100, "a"), "가져오기 실패: 파일이 너무 큽니다 (최대 50 MB)"],
    ];
    const before = readdirSync(docs).sort();
    for (const [name, bytes, message] of files) {
      writeFileSync(join(dir, name), bytes);
      await startImport(editor, join(dir, name));
      const shown = `return document.querySelector(".error-bar")?.textContent === ${JSON.stringify(message)};`;
      await editor.waitFor(shown, { timeout: 60_000 }).catch(async (e) => {
        throw new Error(`${name}: wanted ${message}, shown ${await errorText(editor)}`, { cause: e });
      });
      assert.deepEqual(readdirSync(docs).sort(), before, name);
    }
  } finally {
    await editor.close();
  }
});

test("a workbook that unpacks past the limit is read in the worker, the window answering, and refused", async (t) => {
  const editor = await openEditor();
  const docs = editor.dirs.docs;
  try {
    // 200 MB of content in a file of a few hundred kilobytes.
    const bomb = join(editor.dirs.root, "bomb.xmind");
    writeFileSync(bomb, await zipOf({ "content.json": Buffer.alloc(200 * MB, " ") }));
    const before = readdirSync(docs).sort();
    // The longest wait between two timer turns of the page while the import runs.
    await editor.exec(`
      window.__gap = 0;
      let last = performance.now();
      window.__beat = setInterval(() => {
        const now = performance.now();
        window.__gap = Math.max(window.__gap, now - last);
        last = now;
      }, 10);
    `);
    await startImport(editor, bomb);
    const message = "가져오기 실패: XMind 파일의 압축을 풀면 너무 큽니다 (최대 50 MB)";
    await editor.waitFor(
      `return document.querySelector(".error-bar")?.textContent === ${JSON.stringify(message)};`,
      {
        timeout: 120_000,
      },
    );
    const { gap, workers } = await editor.exec(
      `clearInterval(window.__beat); return { gap: window.__gap, workers: window.__workers };`,
    );
    t.diagnostic(`longest pause of the page's timer while importing: ${Math.round(gap)} ms`);
    assert.equal(workers.length, 1);
    assert.match(workers[0].url, /importWorker/);
    // Generous: without the worker the page stood still for seconds.
    assert.ok(gap < 1000, `the page stood still for ${Math.round(gap)} ms`);
    assert.deepEqual(readdirSync(docs).sort(), before);
  } finally {
    await editor.close();
  }
});

test("cancelling while the worker reads pictures ends the worker and makes no map", async () => {
  const editor = await openEditor();
  const docs = editor.dirs.docs;
  try {
    const count = 3000;
    const attached = Array.from({ length: count }, (_, i) => ({
      title: `${i}`,
      image: { src: `xap:resources/p${i}.png`, width: 1, height: 1 },
    }));
    const entries = {
      "content.json": JSON.stringify([{ rootTopic: { title: "그림들", children: { attached } } }]),
    };
    for (let i = 0; i < count; i++) entries[`resources/p${i}.png`] = Buffer.alloc(2000, i % 251);
    const file = join(editor.dirs.root, "pictures.xmind");
    writeFileSync(file, await zipOf(entries));
    const before = readdirSync(docs).sort();
    // Cancels the moment the first picture is reported: the worker has thousands still to read.
    await editor.exec(`
      const bar = document.querySelector(".status-bar");
      const watch = new MutationObserver(() => {
        if (!/그림 1\\//.test(bar.textContent)) return;
        watch.disconnect();
        [...bar.querySelectorAll("button")].find((b) => b.textContent === "취소").click();
      });
      watch.observe(bar, { subtree: true, childList: true, characterData: true });
    `);
    await startImport(editor, file);
    await editor.waitFor(
      `return document.querySelector(".status-bar")?.textContent.includes("가져오기를 취소했습니다");`,
      {
        timeout: 60_000,
      },
    );
    const workers = await editor.exec(`return window.__workers;`);
    assert.deepEqual(
      workers.map((w) => w.terminated),
      [true],
    );
    assert.deepEqual(readdirSync(docs).sort(), before);
  } finally {
    await editor.close();
  }
});
