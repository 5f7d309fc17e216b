// Import, export and printing from the real window in automation mode: every export kind lands as
// e2e-export.<ext> in the documents folder and opens in a real reader, the PNG carries the Hangul
// text, .bmap and HTML exports come back as the same map, and the export menu is shown light and dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import JSZip from "jszip";
import { editorBinary, endGroup, keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const SHIFT = "\uE008";
const node = (text, uid, children = [], extra = {}) => ({ data: { text, uid, ...extra }, children });
const root = node("회의록", "r", [
  node("안건 정리", "a", [node("예산 검토", "a1", [], { note: "첫 줄\n둘째 줄" })]),
  node("결정 사항", "b", [], { icon: ["priority_2"], hyperlink: "https://example.org/" }),
]);
const bmapTheme = { id: "bada", font: "pretendard", line: "straight" };

function sandboxWithMap(uiTheme = "light") {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, "회의록", { layout: "logicalStructure", root, bmapTheme });
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ uiTheme, lastMap: "회의록", prefs: { onboarded: true } }),
  );
  return sandbox;
}

async function openEditor(uiTheme) {
  const editor = await startEditor({ sandbox: sandboxWithMap(uiTheme) });
  await editor.setWindowSize(1280, 800);
  await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
  await editor.settled();
  await editor.waitFor(`return window.__bmTransfer && window.__bmDocs.snapshot.openMap?.id === "회의록";`);
  return editor;
}

const exported = (editor, ext) => join(editor.dirs.docs, `e2e-export.${ext}`);

/** Exports through the page and waits for the file; answers its bytes. */
async function exportKind(editor, kind, ext) {
  const file = exported(editor, ext);
  const r = await editor.exec(`return window.__bmTransfer.exportMap(arguments[0]);`, kind);
  assert.equal(r?.error, undefined);
  assert.ok(existsSync(file), `no ${file}`);
  const bytes = readFileSync(file);
  assert.ok(bytes.length > 0, `${file} is empty`);
  return bytes;
}

const pngSize = (b) => ({ width: b.readUInt32BE(16), height: b.readUInt32BE(20) });

/** The first page of a PDF as pixels at 30 dpi: its size, and the [r, g, b] at a point. */
function pdfPixels(pdf) {
  const ppm = execFileSync("pdftoppm", ["-r", "30", "-singlefile", pdf]);
  // A binary PPM: "P6", width, height, 255, each after one whitespace, then the pixels.
  const [, width, height] = ppm.toString("latin1", 0, 40).split(/\s+/).map(Number);
  let at = 0;
  for (let fields = 0; fields < 4; at++) if (/\s/.test(String.fromCharCode(ppm[at]))) fields++;
  const pixels = ppm.subarray(at);
  return { width, height, at: (x, y) => [...pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

test("every export kind lands in the documents folder and opens in a real reader", async () => {
  const editor = await openEditor("light");
  try {
    const png = await exportKind(editor, "png", "png");
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const size = pngSize(png);
    assert.ok(size.width > 200 && size.height > 80, JSON.stringify(size));

    // The Hangul root text is drawn: the picture has ink of several colours where the text sits.
    const ink = await editor.exec(
      `const mm = window.__mm;
       const img = new Image();
       img.src = "data:image/png;base64," + arguments[0];
       await img.decode();
       const pad = { x: mm.opt.exportPaddingX, y: mm.opt.exportPaddingY };
       const snap = mm.getSvgData({ paddingX: pad.x, paddingY: pad.y });
       const scale = img.naturalWidth / snap.width;
       const text = mm.renderer.root.group.node.querySelector("text");
       const tb = text.getBBox();
       const draw = mm.draw.node.getBBox();
       const m = mm.draw.node.getCTM().inverse().multiply(text.getCTM());
       const x = (m.e + tb.x - draw.x + pad.x) * scale, y = (m.f + tb.y - draw.y + pad.y) * scale;
       const c = document.createElement("canvas");
       c.width = img.naturalWidth; c.height = img.naturalHeight;
       const ctx = c.getContext("2d");
       ctx.drawImage(img, 0, 0);
       const px = ctx.getImageData(x, y, Math.max(1, tb.width * scale), Math.max(1, tb.height * scale)).data;
       const colours = new Set();
       for (let i = 0; i < px.length; i += 4) colours.add((px[i] >> 4) + "," + (px[i + 1] >> 4) + "," + (px[i + 2] >> 4));
       return colours.size;`,
      png.toString("base64"),
    );
    assert.ok(ink > 3, `the root text area holds only ${ink} colours`);

    await exportKind(editor, "pdf", "pdf");
    const info = execFileSync("pdfinfo", [exported(editor, "pdf")], { encoding: "utf8" });
    assert.match(info, /Pages:\s+1\n/);
    assert.match(info, new RegExp(`Page size:\\s+${size.width} x ${size.height} pts`));

    const svg = (await exportKind(editor, "svg", "svg")).toString("utf8");
    assert.match(svg, /<svg[\s>]/);
    assert.ok(svg.includes("<title>회의록</title>"));

    await exportKind(editor, "docx", "docx");
    const text = execFileSync("pandoc", ["-f", "docx", "-t", "plain", exported(editor, "docx")], {
      encoding: "utf8",
    });
    const lines = text
      .split("\n")
      .map((l) => l.trim())
      .filter(Boolean);
    // The title paragraph becomes the document's title, which plain text leaves out.
    const meta = execFileSync("pandoc", ["-f", "docx", "-t", "markdown", "-s", exported(editor, "docx")], {
      encoding: "utf8",
    });
    assert.match(meta, /^title: 회의록$/m);
    assert.deepEqual(lines, [
      "안건 정리",
      "예산 검토",
      "첫 줄",
      "둘째 줄",
      "결정 사항 (우선순위 2)",
      "https://example.org/",
    ]);

    const zip = await JSZip.loadAsync(await exportKind(editor, "xmind", "xmind"));
    const content = JSON.parse(await zip.file("content.json").async("string"));
    const topic = content[0].rootTopic;
    assert.equal(topic.title, "회의록");
    assert.deepEqual(
      topic.children.attached.map((t) => t.title),
      ["안건 정리", "결정 사항"],
    );

    const md = (await exportKind(editor, "md", "md")).toString("utf8");
    assert.ok(md.includes("회의록") && md.includes("- 예산 검토"), md);

    const html = (await exportKind(editor, "html", "html")).toString("utf8");
    assert.ok(html.startsWith("<!DOCTYPE html>") && html.includes('<div id="stage"><svg'));

    const bmap = (await exportKind(editor, "json", "bmap")).toString("utf8");
    const wrapper = JSON.parse(bmap);
    assert.deepEqual(Object.keys(wrapper), ["format", "version", "title", "mindMap"]);
    assert.deepEqual(wrapper.mindMap.bmapTheme, bmapTheme);

    // Ctrl+P puts the map's picture alone into a frame of its own (the dialog is skipped here).
    await editor.exec(`document.activeElement?.blur?.(); return null;`);
    await editor.press([keys.control, "p"]);
    const printed = await editor.waitFor(`return window.__bmPrinted?.[0];`);
    assert.match(printed, /<title>회의록<\/title>/);
    assert.match(printed, /<body><img src="data:image\/png;base64,[^"]+" alt=""><\/body>/);
  } finally {
    await editor.close();
  }
});

const saved = (docs, id) => JSON.parse(readFileSync(join(docs, `${id}.bmap`), "utf8"));

for (const ext of ["bmap", "html"]) {
  test(`a ${ext} export imported again gives the same tree, layout and theme`, async () => {
    const editor = await openEditor("light");
    const docs = editor.dirs.docs;
    try {
      // The map as the engine hands it out: the .bmap export, which the HTML page carries too.
      const original = JSON.parse((await exportKind(editor, "json", "bmap")).toString("utf8")).mindMap;
      if (ext === "html") await exportKind(editor, "html", "html");
      await editor.exec(`return window.__bmTransfer.importPath(arguments[0]);`, exported(editor, ext));
      await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "회의록 (2)";`);
      await editor.settled();
      const copy = saved(docs, "회의록 (2)");
      assert.equal(copy.title, "회의록");
      assert.equal(copy.mindMap.layout, "logicalStructure");
      assert.deepEqual(copy.mindMap.bmapTheme, bmapTheme);
      assert.deepEqual(copy.mindMap.root, original.root);
      assert.equal(await editor.exec(`return window.__bmDocs.snapshot.themeChoice.id;`), "bada");
    } finally {
      await editor.close();
    }
  });
}

test("a Map object without a root fails the import and leaves no map behind", async () => {
  const editor = await openEditor("light");
  const docs = editor.dirs.docs;
  try {
    const file = join(editor.dirs.root, "broken.json");
    writeFileSync(file, JSON.stringify({ layout: "mindMap", theme: {} }));
    const before = readdirSync(docs).sort();
    await editor.exec(`return window.__bmTransfer.importPath(arguments[0]);`, file);
    const error = await editor.waitFor(`return document.querySelector(".error-bar")?.textContent;`);
    assert.match(error, /가져오기 실패: /);
    assert.deepEqual(readdirSync(docs).sort(), before);
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`Ctrl+Shift+E opens the export menu (${uiTheme}) and its entries export`, async () => {
    const editor = await openEditor(uiTheme);
    try {
      await editor.exec(`document.activeElement?.blur?.(); return null;`);
      await editor.press([keys.control, SHIFT, "E"]);
      await editor.waitFor(`return document.querySelectorAll(".rb-flyout .flyout-item").length === 4;`);
      const labels = await editor.exec(
        `return [...document.querySelectorAll(".rb-flyout .flyout-item .flyout-label")].map((e) => e.textContent);`,
      );
      // The ribbon's file tab shows PNG, PDF, Word and HTML as buttons; the menu holds the others.
      assert.deepEqual(labels, [
        "SVG 벡터 이미지",
        "마크다운 (.md)",
        "XMind (.xmind)",
        "브렐로마시 파일 (.bmap)",
      ]);
      // Two frames drawn after the menu appeared, so the picture holds it.
      await editor.exec(
        `return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null))));`,
      );
      const path = await editor.screenshot(`files-export-menu-${uiTheme}.png`);
      if (process.env.BM_SHOTS_DIR) {
        mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
        copyFileSync(path, join(process.env.BM_SHOTS_DIR, `files-export-menu-${uiTheme}.png`));
      }
      const item = await editor.find(".rb-flyout .flyout-item:nth-child(2)");
      await editor.click(Object.values(item)[0]);
      await editor.waitFor(`return !document.querySelector(".rb-flyout");`);
      const file = exported(editor, "md");
      const shown = await editor.waitFor(
        `return [...document.querySelectorAll(".status-text")].map((e) => e.textContent).find((t) => t.startsWith("내보냈습니다"));`,
      );
      assert.equal(shown, "내보냈습니다 · " + file);
      assert.ok(readFileSync(file, "utf8").includes("회의록"));
    } finally {
      await editor.close();
    }
  });
}

for (const uiTheme of ["light", "dark"]) {
  test(`Ctrl+P, then Print in the dialog, prints the map's picture on a white page (${uiTheme} interface)`, async () => {
    // A window driven by automation never prints, so this one is driven as a user drives it: by keys
    // sent to the X display. The dialog starts on the file printer and this file.
    const sandbox = sandboxWithMap(uiTheme);
    const pdf = join(sandbox.dirs.root, "printed.pdf");
    const env = { ...sandbox.env, BRELLOWMARSH_E2E_PRINT_TO: pdf };
    delete env.BRELLOWMARSH_E2E;
    // A process group of its own, so that it ends with its web processes (below).
    const app = spawn(editorBinary, [], { env, stdio: "ignore", detached: true });
    const xdo = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" }).trim();
    const windows = () => {
      try {
        return xdo("search", "--onlyvisible", "--name", ".").split("\n").filter(Boolean);
      } catch {
        return []; // none shown yet
      }
    };
    const title = (w) => {
      try {
        return xdo("getwindowname", w);
      } catch {
        return null; // gone meanwhile
      }
    };
    try {
      // The window shows at the page's first drawing, before the map is open and Ctrl+P acts on
      // it: the map's title in the window's title says it is.
      const main = await until(
        () => windows().find((w) => title(w) === "회의록 - 브렐로마시"),
        "the map open in the window",
        30_000,
      );
      xdo("mousemove", "640", "400", "click", "1");
      xdo("key", "ctrl+p");
      const dialog = await until(() => windows().find((w) => w !== main), "the print dialog opens", 30_000);
      xdo("windowfocus", "--sync", dialog);
      xdo("key", "Return");
      // The file is whole once its trailer is written.
      await until(() => existsSync(pdf) && readFileSync(pdf).includes("%%EOF"), "the PDF is written", 30_000);
      const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
      assert.match(info, /^Pages:\s+1$/m);
      // The picture itself is on the page, at a real size (the fault printed an empty page).
      const images = execFileSync("pdfimages", ["-list", pdf], { encoding: "utf8" }).split("\n").slice(2);
      const sizes = images.filter(Boolean).map((l) => l.trim().split(/\s+/).slice(3, 5).map(Number));
      assert.ok(
        sizes.some(([w, h]) => w > 300 && h > 150),
        `no picture of the map on the printed page: ${JSON.stringify(sizes)}`,
      );
      // The paper around the picture is white whatever the interface's theme: the page's corners
      // and the band below the picture (the map's picture is wider than tall).
      const page = pdfPixels(pdf);
      const below = Math.round(page.height * 0.9);
      for (const [x, y] of [
        [2, 2],
        [page.width - 3, page.height - 3],
        [Math.round(page.width / 2), below],
      ])
        assert.deepEqual(page.at(x, y), [255, 255, 255], `the paper at ${x},${y}`);
      if (process.env.BM_SHOTS_DIR) {
        mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
        execFileSync("pdftoppm", [
          "-png",
          "-r",
          "50",
          "-singlefile",
          pdf,
          join(process.env.BM_SHOTS_DIR, `printed-page-${uiTheme}`),
        ]);
      }
    } finally {
      // Its folders go once it and its web processes have ended: until then they may still be
      // writing to them.
      await endGroup(app.pid);
      sandbox.dispose();
    }
  });
}
