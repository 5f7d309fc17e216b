// @vitest-environment jsdom
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AssociativeLine } from "../associativeLine/AssociativeLine";
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { createEngine, settle, tree } from "../testing/engineFixture";
import { dataUrlToBytes } from "./dataUrl";
import { Export, ERROR_NO_PDF_PLUGIN } from "./Export";
import { ExportPDF, MAX_PDF_PAGE_PT } from "./ExportPDF";
import { loadExportPlugin } from "./lazy";
import { canvasSize, inlinePictures } from "./prepare";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((e) => e.destroy());
  engines = [];
});

async function engine(errors: unknown[][] = []) {
  const { mindMap } = createEngine(tree(["중심", ["가", "나"]]), {
    errorHandler: (...a: unknown[]) => errors.push(a),
    exportPaddingX: 40,
    exportPaddingY: 40,
  });
  engines.push(mindMap);
  mindMap.addPlugin(Export);
  await settle(mindMap);
  return mindMap;
}

/** A solid grey PNG of the given size, made by hand so the test needs no canvas. */
function png(width: number, height: number): string {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3, 0x80);
  row[0] = 0;
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  const bytes = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${bytes.toString("base64")}`;
}

describe("picture size", () => {
  it.each([
    // drawing 600 × 400 plus 40 padding a side, at scale 2
    [680, 480, 2, { width: 1360, height: 960, scale: 2 }],
    // 9000 wide at scale 2 passes the limit: the wider side becomes 16384, the height follows
    [9080, 480, 2, { width: 16384, height: 866, scale: 2 * (16384 / 18160) }],
    // only the height passes
    [100, 9000, 2, { width: 182, height: 16384, scale: 2 * (16384 / 18000) }],
  ])("%i × %i at %i gives %j", (w, h, scale, expected) => {
    const got = canvasSize(w, h, scale, 16384);
    expect({ ...got, scale: Number(got.scale.toFixed(6)) }).toEqual({
      ...expected,
      scale: Number(expected.scale.toFixed(6)),
    });
  });
});

describe("export plug-in", () => {
  it("exports an SVG starting with the title, on the theme background, sized to the drawing plus padding", async () => {
    const errors: unknown[][] = [];
    const mm = await engine(errors);
    const before = mm.draw.node.getAttribute("transform");
    const url = (await mm.export("svg", false, "내 <맵>")) as string;
    expect(errors).toEqual([]);
    expect(url.startsWith("data:image/svg+xml;base64,")).toBe(true);
    const text = new TextDecoder().decode(dataUrlToBytes(url)!);
    const doc = new DOMParser().parseFromString(text, "image/svg+xml");
    const svg = doc.documentElement;
    expect(svg.firstElementChild?.tagName).toBe("title");
    expect(svg.firstElementChild?.textContent).toBe("내 <맵>");
    expect(svg.getAttribute("style")).toContain("background-color");
    const root = mm.renderer.root!;
    const [a, b] = root.children;
    const right = Math.max(root.left + root.width, a.left + a.width, b.left + b.width);
    const bottom = Math.max(root.top + root.height, a.top + a.height, b.top + b.height);
    const left = Math.min(root.left, a.left, b.left);
    const top = Math.min(root.top, a.top, b.top);
    expect(Number(svg.getAttribute("width"))).toBe(Math.ceil(right - left + 80));
    expect(Number(svg.getAttribute("height"))).toBe(Math.ceil(bottom - top + 80));
    expect(svg.querySelector("style")?.textContent).toContain(".mm-node");
    expect(mm.draw.node.getAttribute("transform")).toBe(before);
  });

  it("draws each tag's text in the tag's own colour where it has one, white otherwise, in the map and the SVG", async () => {
    const mm = await engine();
    const who = { text: "@김민수", bmap: true, style: { fill: "#ECE5FA", color: "#5B3FA8" } };
    mm.renderer.findNodeByUid("가")!.nodeData.data.tag = ["일정", who];
    mm.render();
    await settle(mm);
    const fills = (root: ParentNode) =>
      [...root.querySelectorAll("text")]
        .filter((t) => t.textContent === "일정" || t.textContent === "@김민수")
        .map((t) => [t.textContent, t.getAttribute("fill")]);
    const expected = [
      ["일정", "#ffffff"],
      ["@김민수", "#5b3fa8"],
    ];
    expect(fills(mm.el)).toEqual(expected);
    const url = (await mm.export("svg", false, "t")) as string;
    const doc = new DOMParser().parseFromString(
      new TextDecoder().decode(dataUrlToBytes(url)!),
      "image/svg+xml",
    );
    expect(fills(doc)).toEqual(expected);
  });

  it("reports a missing PDF plug-in as an export error and answers nothing, then loads it on first use", async () => {
    const errors: unknown[][] = [];
    const mm = await engine(errors);
    const spy = vi.spyOn(Export.prototype, "png").mockResolvedValue(png(680, 480));
    try {
      expect(await mm.export("pdf", false, "맵")).toBeUndefined();
      expect(errors).toHaveLength(1);
      expect(errors[0][0]).toBe("export_error");
      expect((errors[0][1] as Error).message).toBe(ERROR_NO_PDF_PLUGIN);
      await loadExportPlugin(mm, "pdf");
      const url = (await mm.export("pdf", false, "맵")) as string;
      expect(url.startsWith("data:application/pdf;base64,")).toBe(true);
    } finally {
      spy.mockRestore();
      mm.removePlugin(ExportPDF);
    }
  });

  it("answers nothing for a kind it does not have", async () => {
    const errors: unknown[][] = [];
    const mm = await engine(errors);
    expect(await mm.export("docx", false, "맵")).toBeUndefined();
    expect(errors).toEqual([]);
  });

  it("keeps data pictures, leaves out pictures from elsewhere, and reports a blob picture that fails", async () => {
    const svg = new DOMParser().parseFromString(
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
        <image id="data" href="data:image/png;base64,AAAA"/>
        <image id="web" href="https://tracker.example/p.png"/>
        <image id="old" xlink:href="file:///etc/passwd"/>
        <image id="blob" href="blob:http://127.0.0.1/gone"/>
      </svg>`,
      "image/svg+xml",
    ).documentElement as unknown as SVGSVGElement;
    const errors: unknown[] = [];
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    await inlinePictures(svg, (e) => errors.push(e));
    expect([...svg.querySelectorAll("image")].map((i) => i.id)).toEqual(["data"]);
    expect(errors).toHaveLength(1);
    expect(fetchSpy.mock.calls.map((c) => String(c[0]))).toEqual(["blob:http://127.0.0.1/gone"]);
    fetchSpy.mockRestore();
  });
});

describe("marks of editing", () => {
  async function linedEngine() {
    const data = tree(["중심", [["가지", ["잎 1", "잎 2"]], "잎", ["접힌 가지", ["안"]]]]);
    data.children![0].data.associativeLineTargets = ["잎"];
    data.children![2].data.expand = false;
    const { mindMap } = createEngine(data, { exportPaddingX: 40, exportPaddingY: 40 });
    engines.push(mindMap);
    mindMap.addPlugin(Export);
    mindMap.addPlugin(AssociativeLine);
    await settle(mindMap);
    return mindMap;
  }
  const svgText = async (mm: MindMap) =>
    Buffer.from(dataUrlToBytes((await mm.export("svg", false, "맵")) as string)!).toString("utf8");
  const topic = (mm: MindMap, uid: string) => mm.renderer.findNodeByUid(uid) as MindMapNode;

  it.each([
    ["a branch with its children", (mm: MindMap) => topic(mm, "가지").active()],
    ["a leaf", (mm: MindMap) => topic(mm, "잎").active()],
    ["every topic", (mm: MindMap) => mm.execCommand("SELECT_ALL")],
    ["a hovered branch", (mm: MindMap) => topic(mm, "가지").onMouseEnter()],
    [
      "a relation line",
      (mm: MindMap) => {
        const lines = mm["associativeLine"] as AssociativeLine;
        lines.setActiveLine(lines.lineList[0]);
      },
    ],
    ["a found topic", (mm: MindMap) => topic(mm, "잎 1").highlight()],
  ])("the SVG with %s chosen is the one with nothing chosen", async (_name, choose) => {
    const mm = await linedEngine();
    const plain = await svgText(mm);
    // The folded branch keeps its button; the relation line is drawn.
    expect(plain.match(/class="mm-expand-btn[ "]/g)).toHaveLength(1);
    expect(plain).toContain("mm-associative-line");
    const before = mm.svg.node.innerHTML;
    choose(mm);
    await settle(mm);
    expect(mm.svg.node.innerHTML, "the choice shows on screen").not.toBe(before);
    expect(await svgText(mm)).toBe(plain);
  });
});

describe("PDF", () => {
  const pdfinfo = (url: string) => {
    const file = join(mkdtempSync(join(tmpdir(), "pdf-")), "map.pdf");
    writeFileSync(file, dataUrlToBytes(url)!);
    const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
    return {
      size: /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info)?.slice(1).map(Number),
      pages: /Pages:\s+(\d+)/.exec(info)?.[1],
    };
  };

  it.each([
    [1360, 960, [1360, 960]],
    [400, 900, [400, 900]],
    [16000, 8, [MAX_PDF_PAGE_PT, 7.2]],
  ])("a %i × %i picture gives one page of %j points", async (w, h, size) => {
    const url = await new ExportPDF({ mindMap: null as unknown as MindMap }).pdf("맵", png(w, h));
    expect(pdfinfo(url)).toEqual({ size, pages: "1" });
  });

  it("fails on a picture that is not a PNG, such as an over-large canvas's empty answer", async () => {
    await expect(
      new ExportPDF({ mindMap: null as unknown as MindMap }).pdf("맵", "data:,"),
    ).rejects.toThrow();
  });
});
