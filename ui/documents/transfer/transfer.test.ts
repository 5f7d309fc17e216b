// @vitest-environment jsdom
// The transfer over a stand-in engine (its picture exports answer fixed data URLs), a recording back
// end and recording dialogs: where each kind is written, what is proposed, and what an import creates.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MindMap, NodeRecord } from "../../editor/engine";
import { transformToXmind } from "../../editor/engine/export/xmind/toXmind";
import { readHtmlData } from "../export/html";
import { NO_ROOT_ERROR } from "./kinds";
import { DAMAGED_XMIND, NOT_A_ZIP, NOT_JSON, NOT_TEXT, TOO_DEEP } from "./importRead";
import { PRINT_DELAY_MS, PRINT_FRAME_LIFETIME_MS, printPicture } from "./print";
import JSZip from "jszip";
import {
  MAX_IMPORT_MAP_BYTES,
  MAX_IMPORT_NODES,
  MAX_IMPORT_PICTURE_BYTES,
  PICTURE_TOO_LARGE_MESSAGE,
} from "./limits";
import { EXPORT_FAILED, IMPORT_CANCELLED, NOT_OUR_HTML, createTransfer, type TransferDeps } from "./transfer";

const root: NodeRecord = {
  data: { text: "회의록", uid: "r" },
  children: [{ data: { text: "안건", uid: "a", note: "첫 줄" }, children: [] }],
};
const theme = { template: "default", config: {} };
const choice = { id: "ocean", font: "pretendard", line: "curve" };
const b64 = (s: string) => btoa(String.fromCharCode(...new TextEncoder().encode(s)));
const PICTURES: Record<string, string> = {
  png: "data:image/png;base64," + b64("\x89PNG fake"),
  svg: "data:image/svg+xml;base64," + b64('<?xml version="1.0"?>\n<svg width="10" height="10"></svg>'),
  pdf: "data:application/pdf;base64," + b64("%PDF-1.3"),
  xmind: "data:application/zip;base64," + b64("PK"),
};

function fakeEngine(pictures: Record<string, string | undefined> = PICTURES) {
  return {
    // The PDF and XMind plug-ins count as loaded.
    doExportPDF: {},
    doExportXMind: {},
    export: vi.fn(async (kind: string) => pictures[kind]),
    getData: (withConfig?: boolean) =>
      withConfig ? structuredClone({ layout: "timeline", root, theme, view: null }) : structuredClone(root),
  } as unknown as MindMap;
}

function setup(over: Partial<TransferDeps> = {}) {
  const written: Array<[string, string, unknown]> = [];
  const toasts: Array<[string, string | undefined]> = [];
  const created: Array<[string, Record<string, unknown>]> = [];
  const saveDialog = vi.fn(async (): Promise<string | null> => "/home/u/저장/회의록");
  const openDialog = vi.fn(async (): Promise<string | string[] | null> => null);
  const files: Record<string, Uint8Array> = {};
  const progress: Array<[string | null, (() => void) | undefined]> = [];
  const deps: TransferDeps = {
    engine: () => fakeEngine(),
    openMap: () => ({ title: "회의록", themeChoice: choice }),
    createNewMap: vi.fn(async (title: string) => title),
    createMapFrom: async (title, fill) => {
      const made = { title, mindMap: { layout: "mindMap", root: { data: { text: title } }, theme } };
      created.push([title, fill(made)]);
      return title;
    },
    backend: {
      docsDir: async () => "/docs",
      writeText: async (path, contents) => written.push([path, "text", contents]),
      writeBinary: async (path, bytes) => written.push([path, "bytes", bytes]),
      readBinary: async (path, offset, length, maxBytes) => {
        if (!files[path]) throw "열기 실패: 파일이 없습니다";
        if (files[path].length > maxBytes) throw "열기 실패: 파일이 너무 큽니다";
        return Array.from(files[path].subarray(offset, offset + length));
      },
      treeToMarkdown: async () => "",
    },
    dialog: { save: saveDialog, open: openDialog },
    automation: () => false,
    toast: (text, kind) => toasts.push([text, kind]),
    progress: (text, cancel) => progress.push([text, cancel]),
    download: vi.fn(),
    pickFile: async () => null,
    closeMenus: vi.fn(),
    ...over,
  };
  return {
    transfer: createTransfer(deps),
    deps,
    written,
    toasts,
    created,
    saveDialog,
    openDialog,
    files,
    progress,
  };
}

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("export", () => {
  it.each([
    ["png", "e2e-export.png", "bytes"],
    ["svg", "e2e-export.svg", "bytes"],
    ["pdf", "e2e-export.pdf", "bytes"],
    ["xmind", "e2e-export.xmind", "bytes"],
    ["docx", "e2e-export.docx", "bytes"],
    ["html", "e2e-export.html", "text"],
    ["md", "e2e-export.md", "text"],
    ["json", "e2e-export.bmap", "text"],
  ] as const)(
    "in automation mode writes %s to %s in the documents folder without a dialog",
    async (kind, file, how) => {
      const t = setup({ automation: () => true });
      await t.transfer.exportMap(kind);
      expect(t.saveDialog).not.toHaveBeenCalled();
      expect(t.written.map((w) => [w[0], w[1]])).toEqual([["/docs/" + file, how]]);
      expect(t.toasts).toEqual([["내보냈습니다 · /docs/" + file, undefined]]);
    },
  );

  it("proposes the title and the kind's one filter, and adds the extension the chosen name lacks", async () => {
    const t = setup();
    await t.transfer.exportMap("docx");
    expect(t.saveDialog).toHaveBeenCalledWith({
      filters: [{ name: "DOCX", extensions: ["docx"] }],
      defaultPath: "회의록.docx",
    });
    expect(t.written[0][0]).toBe("/home/u/저장/회의록.docx");
    // A real ZIP package.
    expect((t.written[0][2] as number[]).slice(0, 2)).toEqual([0x50, 0x4b]);
  });

  it("ends silently when the dialog is cancelled", async () => {
    const t = setup();
    t.saveDialog.mockResolvedValueOnce(null);
    await t.transfer.exportMap("png");
    expect(t.written).toEqual([]);
    expect(t.toasts).toEqual([]);
  });

  it("fails with the export error when the engine gives nothing, and with a write's own message", async () => {
    const t = setup({ engine: () => fakeEngine({}) });
    await t.transfer.exportMap("png");
    expect(t.written).toEqual([]);
    expect(t.toasts).toEqual([["내보내기 실패: Error: " + EXPORT_FAILED, "error"]]);

    const u = setup();
    u.deps.backend.writeText = async () => {
      throw "저장 실패: 권한이 없습니다 (os error 13)";
    };
    await u.transfer.exportMap("md");
    expect(u.toasts).toEqual([["내보내기 실패: 저장 실패: 권한이 없습니다 (os error 13)", "error"]]);
  });

  it("does nothing without an open map", async () => {
    const t = setup({ openMap: () => null, automation: () => true });
    await t.transfer.exportMap("json");
    expect(t.written).toEqual([]);
  });

  it("writes the .bmap wrapper in its key order with the theme choice, two-space indented", async () => {
    const t = setup({ automation: () => true });
    await t.transfer.exportMap("json");
    const text = t.written[0][2] as string;
    expect(text).toBe(
      JSON.stringify(
        {
          format: "brellowmarsh",
          version: 1,
          title: "회의록",
          mindMap: { layout: "timeline", root, theme, view: null, bmapTheme: choice },
        },
        null,
        2,
      ),
    );
    expect(text.endsWith("\n")).toBe(false);
  });

  it("falls back to the indented list when the back end gives no Markdown", async () => {
    const t = setup({ automation: () => true });
    await t.transfer.exportMap("md");
    expect(t.written[0][2]).toBe("- 회의록\n  - 안건\n");
  });

  it("carries the same map in the HTML page, with the SVG's XML declaration removed", async () => {
    const t = setup({ automation: () => true });
    await t.transfer.exportMap("html");
    const page = t.written[0][2] as string;
    expect(page).toContain('<div id="stage"><svg width="10"');
    expect(page).not.toContain("<?xml");
    const carried = readHtmlData(page) as { mindMap: Record<string, unknown> };
    expect(carried.mindMap.bmapTheme).toEqual(choice);
    expect(carried.mindMap.root).toEqual(root);
  });

  it("becomes a download with the proposed name in a plain browser", async () => {
    const t = setup({ dialog: undefined });
    await t.transfer.exportMap("md");
    expect(t.deps.download).toHaveBeenCalledWith("회의록.md", "- 회의록\n  - 안건\n", "text/markdown");
    expect(t.toasts).toEqual([]);
  });
});

describe("pictures given by a web address", () => {
  const withWeb: NodeRecord = {
    data: { text: "r", image: "https://example.com/a.png" },
    children: [
      { data: { text: "b", image: "http://example.org/b.jpg" }, children: [] },
      { data: { text: "c", image: "https://example.com/a.png" }, children: [] },
      { data: { text: "d", image: PICTURES.png }, children: [] },
    ],
  };
  const engineWith = (tree: NodeRecord) =>
    ({ ...fakeEngine(), getData: () => structuredClone(tree) }) as unknown as MindMap;

  it.each([
    ["svg", true],
    ["png", true],
    ["pdf", true],
    ["xmind", true],
    ["html", true],
    ["json", false],
    ["md", false],
  ] as const)("an %s export says which it left out: %s", async (kind, says) => {
    const t = setup({ engine: () => engineWith(withWeb), automation: () => true });
    await t.transfer.exportMap(kind);
    expect(t.toasts.slice(1)).toEqual(
      says
        ? [
            [
              "웹 주소의 그림 2개는 넣지 않았습니다: https://example.com/a.png, http://example.org/b.jpg",
              "error",
            ],
          ]
        : [],
    );
  });

  it("an export of a map without them says nothing more", async () => {
    const t = setup({ automation: () => true });
    await t.transfer.exportMap("svg");
    expect(t.toasts).toEqual([["내보냈습니다 · /docs/e2e-export.svg", undefined]]);
  });
});

describe("import", () => {
  const enc = (s: string) => new TextEncoder().encode(s);

  it("makes a map of a .bmap file with its whole Map object", async () => {
    const t = setup();
    const mindMap = { layout: "fishbone", root, theme, view: null, bmapTheme: choice };
    t.files["/in/지도.bmap"] = enc(JSON.stringify({ format: "brellowmarsh", title: "가져온 맵", mindMap }));
    t.openDialog.mockResolvedValueOnce("/in/지도.bmap");
    await t.transfer.importFile();
    expect(t.openDialog).toHaveBeenCalledWith({
      multiple: false,
      filters: [
        { name: "마인드맵·문서", extensions: ["md", "markdown", "txt", "xmind", "bmap", "json", "html"] },
      ],
    });
    expect(t.created).toEqual([["가져온 맵", mindMap]]);
    expect(t.toasts).toEqual([["가져왔습니다 · 지도.bmap", undefined]]);
  });

  // A root with one chain of `levels` topics below it, as a bare Map object's text.
  const deepMap = (levels: number) =>
    '{"root":' +
    '{"data":{"text":"t"},"children":['.repeat(levels) +
    '{"data":{"text":"끝"}}' +
    "]}".repeat(levels) +
    "}";
  const deepXmind = async (levels: number) => {
    let topic: Record<string, unknown> = { title: "끝" };
    for (let i = 0; i < levels; i++) topic = { title: `${i}`, children: { attached: [topic] } };
    const zip = new JSZip();
    zip.file("content.json", JSON.stringify([{ rootTopic: topic }]));
    return zip.generateAsync({ type: "uint8array" });
  };
  const xmindOf = async (entries: Record<string, string>) => {
    const zip = new JSZip();
    for (const [name, text] of Object.entries(entries)) zip.file(name, text);
    return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
  };

  // Each failure says in Korean what is wrong with the file, and never shows an exception's text.
  it.each<[string, string, () => Promise<Uint8Array> | Uint8Array, string]>([
    [
      "a Map object without a root",
      "x.json",
      () => enc(JSON.stringify({ layout: "mindMap" })),
      NO_ROOT_ERROR,
    ],
    ["an HTML page not made here", "x.html", () => enc("<html><body>hi</body></html>"), NOT_OUR_HTML],
    ["JSON that does not parse", "x.bmap", () => enc("{"), NOT_JSON],
    ["a Map object deeper than a map holds", "x.bmap", () => enc(deepMap(1024)), TOO_DEEP],
    ["bytes that are no archive, named .xmind", "x.xmind", () => enc("\u0000garbage bytes"), NOT_A_ZIP],
    ["an XMind archive without content", "x.xmind", () => xmindOf({ "other.txt": "x" }), DAMAGED_XMIND],
    [
      "an XMind archive with damaged content",
      "x.xmind",
      () => xmindOf({ "content.json": "[{" }),
      DAMAGED_XMIND,
    ],
    ["an XMind workbook deeper than a map holds", "x.xmind", () => deepXmind(1024), TOO_DEEP],
    [
      "an XMind workbook that unpacks past the limit",
      "x.xmind",
      () => xmindOf({ "content.json": " ".repeat(MAX_IMPORT_MAP_BYTES + 1) }),
      "XMind 파일의 압축을 풀면 너무 큽니다 (최대 50 MB)",
    ],
    [
      "bytes that are not UTF-8 text, named .md",
      "x.md",
      () => new Uint8Array([0x23, 0x20, 0xff, 0xfe, 0x80]),
      NOT_TEXT,
    ],
    [
      "a file larger than the limit",
      "x.md",
      () => new Uint8Array(MAX_IMPORT_MAP_BYTES + 1),
      "파일이 너무 큽니다 (최대 50 MB)",
    ],
  ])("refuses %s before any map is created, saying why", async (_name, name, bytes, message) => {
    const t = setup();
    t.files["/in/" + name] = await bytes();
    await t.transfer.importPath("/in/" + name);
    expect(t.created).toEqual([]);
    expect(t.deps.createNewMap).not.toHaveBeenCalled();
    expect(t.toasts).toEqual([["가져오기 실패: " + message, "error"]]);
  });

  it("reads a file over the limit not at all", async () => {
    const t = setup();
    t.files["/in/big.md"] = new Uint8Array(MAX_IMPORT_MAP_BYTES + 1);
    const read = vi.spyOn(t.deps.backend, "readBinary");
    await t.transfer.importPath("/in/big.md");
    expect(read).toHaveBeenCalledTimes(1);
    await expect(read.mock.results[0].value).rejects.toBe("열기 실패: 파일이 너무 큽니다");
  });

  it("refuses a file over the limit in the browser before reading it", async () => {
    const file = new File(["x"], "big.md");
    Object.defineProperty(file, "size", { value: MAX_IMPORT_MAP_BYTES + 1 });
    const read = vi.spyOn(file, "arrayBuffer");
    const t = setup({ dialog: undefined, pickFile: async () => file });
    await t.transfer.importFile();
    expect(read).not.toHaveBeenCalled();
    expect(t.toasts).toEqual([["가져오기 실패: 파일이 너무 큽니다 (최대 50 MB)", "error"]]);
  });

  it("reads a file of several pieces whole", async () => {
    const t = setup();
    const text = "# 긴 개요\n" + "- 조금 긴 항목의 텍스트입니다\n".repeat(60_000);
    t.files["/in/long.md"] = enc(text);
    await t.transfer.importPath("/in/long.md");
    expect(t.deps.createNewMap).toHaveBeenCalledWith("long", text, "가져오기 실패: ");
  });

  it("reads an outline file as a new map titled by the file's base name", async () => {
    const t = setup();
    t.files["/in/notes.txt"] = enc("# notes\n- 하나");
    await t.transfer.importPath("/in/notes.txt");
    expect(t.deps.createNewMap).toHaveBeenCalledWith("notes", "# notes\n- 하나", "가져오기 실패: ");
    expect(t.toasts).toEqual([["가져왔습니다 · notes.txt", undefined]]);
  });

  it("puts an XMind workbook's root into the created map and titles it from the root", async () => {
    const t = setup();
    t.files["/in/wb.xmind"] = await transformToXmind(root, "wb");
    await t.transfer.importPath("/in/wb.xmind");
    expect(t.created).toHaveLength(1);
    const [title, mindMap] = t.created[0];
    expect(title).toBe("회의록");
    expect(mindMap.layout).toBe("mindMap");
    const got = mindMap.root as NodeRecord;
    expect([got.data.text, (got.children ?? []).map((c) => [c.data.text, c.data.note])]).toEqual([
      "회의록",
      [["안건", "첫 줄"]],
    ]);
  });

  it("ends silently on a cancelled or multiple choice", async () => {
    for (const answer of [null, ["/a.md", "/b.md"]]) {
      const t = setup();
      t.openDialog.mockResolvedValueOnce(answer);
      await t.transfer.importFile();
      expect(t.toasts).toEqual([]);
      expect(t.deps.createNewMap).not.toHaveBeenCalled();
    }
  });
});

// An XMind workbook whose `topics` topics all show one picture of `pictureBytes` bytes: a file of
// a few kilobytes once zipped, a map of `topics` copies of the picture once read.
async function pictureBomb(topics: number, pictureBytes: number): Promise<Uint8Array> {
  const image = { src: "xap:resources/big.png", width: 400, height: 300 };
  const sheet = {
    rootTopic: {
      title: "폭탄",
      children: { attached: Array.from({ length: topics }, (_, i) => ({ title: `주제 ${i}`, image })) },
    },
  };
  const zip = new JSZip();
  zip.file("content.json", JSON.stringify([sheet]));
  zip.file("resources/big.png", new Uint8Array(pictureBytes).fill(7));
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

const mapText = (t: ReturnType<typeof setup>) => JSON.stringify(t.created.map(([, m]) => m));

describe("import limits", () => {
  it("leaves out a picture past the limit and says so; the topics and the rest of the map come in", async () => {
    const t = setup();
    t.files["/in/bomb.xmind"] = await pictureBomb(30, MAX_IMPORT_PICTURE_BYTES + 1);
    await t.transfer.importPath("/in/bomb.xmind");
    expect(t.created).toHaveLength(1);
    const got = t.created[0][1].root as NodeRecord;
    expect(got.children).toHaveLength(30);
    expect(got.children!.some((c) => c.data.image)).toBe(false);
    expect(mapText(t).length).toBeLessThan(10_000);
    expect(t.toasts).toEqual([
      ["가져왔습니다 · bomb.xmind", undefined],
      [PICTURE_TOO_LARGE_MESSAGE, "error"],
    ]);
    expect(PICTURE_TOO_LARGE_MESSAGE).toBe("그림이 너무 커서 가져오지 않았습니다 (최대 10 MB)");
  });

  it("reads a picture that thirty topics share once, and shows it on all of them", async () => {
    const t = setup();
    t.files["/in/shared.xmind"] = await pictureBomb(30, 3000);
    await t.transfer.importPath("/in/shared.xmind");
    const images = (t.created[0][1].root as NodeRecord).children!.map((c) => c.data.image);
    expect(new Set(images).size).toBe(1);
    expect(images[0]).toMatch(/^data:image\/png;base64,/);
    // The picture's reading was reported once, as one of one.
    expect(t.progress.filter(([text]) => text?.includes("그림"))).toHaveLength(1);
  });

  const manyNodes = {
    root: {
      data: { text: "r" },
      children: Array.from({ length: MAX_IMPORT_NODES }, () => ({ data: { text: "" } })),
    },
  };
  it.each([
    [
      "thirty topics sharing a picture that, copied thirty times, passes the map limit",
      "/in/bomb.xmind",
      () => pictureBomb(30, Math.ceil(MAX_IMPORT_MAP_BYTES / 30)),
      "가져올 맵이 너무 큽니다 (최대 50 MB)",
    ],
    [
      "a map file with more topics than the limit",
      "/in/many.bmap",
      async () => new TextEncoder().encode(JSON.stringify(manyNodes)),
      "가져올 맵의 주제가 너무 많습니다 (최대 200,000개)",
    ],
    [
      "an outline with more lines than the limit",
      "/in/many.md",
      async () => new TextEncoder().encode("- x\n".repeat(MAX_IMPORT_NODES + 1)),
      "가져올 맵의 주제가 너무 많습니다 (최대 200,000개)",
    ],
  ])(
    "refuses %s before any map is created",
    async (_, path, file, message) => {
      const t = setup();
      t.files[path] = await file();
      await t.transfer.importPath(path);
      expect(t.created).toEqual([]);
      expect(t.deps.createNewMap).not.toHaveBeenCalled();
      expect(t.toasts).toEqual([["가져오기 실패: " + message, "error"]]);
      expect(t.progress.at(-1)).toEqual([null, undefined]);
    },
    60_000,
  );

  it("shows its progress and stops, creating nothing, when the user cancels while pictures are read", async () => {
    const t = setup();
    const zip = new JSZip();
    const sheet = {
      rootTopic: {
        title: "많은 그림",
        children: {
          attached: Array.from({ length: 5 }, (_, i) => ({
            title: `${i}`,
            image: { src: `xap:resources/p${i}.png`, width: 1, height: 1 },
          })),
        },
      },
    };
    zip.file("content.json", JSON.stringify([sheet]));
    for (let i = 0; i < 5; i++) zip.file(`resources/p${i}.png`, new Uint8Array(100).fill(i));
    t.files["/in/pics.xmind"] = await zip.generateAsync({ type: "uint8array" });
    t.deps.progress = (text, cancel) => {
      t.progress.push([text, cancel]);
      if (text === "가져오는 중 · 그림 2/5") cancel?.();
    };
    await t.transfer.importPath("/in/pics.xmind");
    expect(t.progress.map(([text]) => text)).toEqual([
      "가져오는 중 · pics.xmind",
      "가져오는 중 · 그림 1/5",
      "가져오는 중 · 그림 2/5",
      null,
    ]);
    expect(t.created).toEqual([]);
    expect(t.toasts).toEqual([[IMPORT_CANCELLED, undefined]]);
  });
});

describe("printing", () => {
  it("prints the picture alone in a hidden frame, then removes the frame", async () => {
    vi.useFakeTimers();
    const print = vi.fn();
    const frame = printPicture("data:image/png;base64,AAAA", 'A<B>&"', print);
    const doc = frame.contentDocument!;
    expect(doc.title).toBe('A<B>&"');
    expect([...doc.body.children].map((e) => e.tagName)).toEqual(["IMG"]);
    expect(doc.querySelector("img")!.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(doc.head.innerHTML).toContain("@page{margin:12mm}");
    // Out of sight, but of a page's size: a frame of no size printed an empty page.
    expect([frame.style.width, frame.style.height, frame.style.position, frame.style.left]).toEqual([
      "186mm",
      "273mm",
      "fixed",
      "-10000px",
    ]);
    expect(print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(PRINT_DELAY_MS);
    expect(print).toHaveBeenCalledWith(frame.contentWindow);
    frame.contentWindow!.dispatchEvent(new Event("afterprint"));
    expect(frame.isConnected).toBe(false);
  });

  it("removes a frame whose printing never reports its end after a minute", () => {
    vi.useFakeTimers();
    const frame = printPicture("data:image/png;base64,AAAA", "t", () => undefined);
    vi.advanceTimersByTime(PRINT_FRAME_LIFETIME_MS - 1);
    expect(frame.isConnected).toBe(true);
    vi.advanceTimersByTime(1);
    expect(frame.isConnected).toBe(false);
  });

  it("reports a picture that could not be made", async () => {
    const t = setup({ engine: () => fakeEngine({}) });
    await t.transfer.printMap();
    expect(t.toasts).toEqual([["인쇄 실패: Error: " + EXPORT_FAILED, "error"]]);
    expect(document.querySelector("iframe")).toBeNull();
  });
});
