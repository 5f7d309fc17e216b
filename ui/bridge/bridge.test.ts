// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import commands from "../../tests/fixtures/commands.json";
import { commandTable } from "./commands";
import { parseOutlineMarkdown } from "./previewOutline";

type Api = typeof import("./index");

async function loadBridge(internals?: unknown): Promise<Api> {
  vi.resetModules();
  const w = window as unknown as Record<string, unknown>;
  if (internals === undefined) delete w.__BM_INTERNALS__;
  else w.__BM_INTERNALS__ = internals;
  return import("./index");
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__BM_INTERNALS__;
  localStorage.clear();
});

describe("method table", () => {
  it("has one method per back-end command, with the command's argument keys in order", () => {
    expect(commandTable.map((e) => [e.command, [...e.keys]])).toEqual(commands.map((c) => [c.name, c.args]));
  });

  it("sends exactly the table's keys for each method inside the desktop shell", async () => {
    const invoke = vi.fn((_cmd: string, _args?: Record<string, unknown>) => Promise.resolve(null));
    const { api } = await loadBridge({ invoke });
    for (const entry of commandTable) {
      const values = entry.keys.map((k) => `value of ${k}`);
      await (api[entry.method] as (...a: unknown[]) => Promise<unknown>)(...values);
      const [cmd, args] = invoke.mock.lastCall!;
      expect(cmd).toBe(entry.command);
      if (entry.keys.length === 0) expect(args).toBeUndefined();
      else expect(Object.keys(args!)).toEqual([...entry.keys]);
    }
  });

  it("fills the documented defaults and leaves undefined arguments out", async () => {
    const invoke = vi.fn((_cmd: string, _args?: Record<string, unknown>) => Promise.resolve(null));
    const { api } = await loadBridge({ invoke });
    await api.createMap("회의");
    expect(invoke.mock.lastCall).toEqual(["create_map", { title: "회의", markdown: null, layout: null }]);
    await api.aiCliChat("r1", "claude", "hi");
    expect(invoke.mock.lastCall).toEqual([
      "ai_cli_chat",
      { id: "r1", tool: "claude", prompt: "hi", images: [] },
    ]);
    await api.llmModels("http://localhost:11434/v1");
    expect(invoke.mock.lastCall).toEqual(["llm_models", { baseUrl: "http://localhost:11434/v1" }]);
  });

  it("sends a map already written as JSON text as it is, in the same text JSON.stringify makes", async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    const invokeText = vi.fn((_cmd: string, _text: string) => Promise.resolve(7));
    const { api } = await loadBridge({ invoke, invokeText });
    // The class of the module graph the bridge was loaded in.
    const { JsonText } = await import("./jsonText");
    const mindMap = { layout: "mindMap", root: { data: { text: '회의 "안건"' }, children: [] }, view: null };
    const text = JSON.stringify(mindMap);
    expect(await api.saveMap("회의", "회의", new JsonText(text), 5)).toBe(7);
    expect(await api.saveMap("회의", "회의", new JsonText(text))).toBe(7);
    expect(invoke).not.toHaveBeenCalled();
    expect(invokeText.mock.calls).toEqual([
      ["save_map", JSON.stringify({ id: "회의", title: "회의", mindMap, baseMtime: 5 })],
      ["save_map", JSON.stringify({ id: "회의", title: "회의", mindMap })],
    ]);
  });

  it("sends a long map text with a pause in pieces, and a short one or one without a pause whole", async () => {
    const invokeText = vi.fn((_cmd: string, _text: string) => Promise.resolve(1));
    const invokePieces = vi.fn((_cmd: string, _pieces: string[], _pause: () => Promise<void>) =>
      Promise.resolve(2),
    );
    const { api } = await loadBridge({ invoke: vi.fn(), invokeText, invokePieces });
    const { JsonText, PIECE_CHARS } = await import("./jsonText");
    const pause = () => Promise.resolve();
    const long = JSON.stringify({ root: { data: { text: "가😀".repeat(PIECE_CHARS) } } });
    expect(await api.saveMap("a", "a", new JsonText(long, pause))).toBe(2);
    expect(await api.saveMap("a", "a", new JsonText(long))).toBe(1);
    expect(await api.saveMap("a", "a", new JsonText("{}", pause))).toBe(1);
    const [cmd, pieces, given] = invokePieces.mock.calls[0];
    expect([cmd, given]).toEqual(["save_map", pause]);
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.join("")).toBe(invokeText.mock.calls[0][1]);
  });

  it("reads a map sent as JSON text back into a value for the browser preview", async () => {
    const { api } = await loadBridge();
    const { JsonText, objectJsonText } = await import("./jsonText");
    const id = await api.createMap("회의");
    const mindMap = { layout: "mindMap", root: { data: { text: "바뀜" }, children: [] } };
    await api.saveMap(
      id,
      "회의",
      new JsonText(objectJsonText({ ...mindMap, root: new JsonText(JSON.stringify(mindMap.root)) })),
    );
    expect((await api.loadMap(id)).mindMap).toEqual(mindMap);
  });

  it("rejects with the shell's error text and hands listeners the payload only", async () => {
    const handlers = new Map<string, (e: { event: string; payload: unknown }) => void>();
    const unlisten = vi.fn();
    const { api, listen, isDesktop } = await loadBridge({
      invoke: () => Promise.reject(new Error("Command x not found")),
      listen: (event: string, h: (e: { event: string; payload: unknown }) => void) => {
        handlers.set(event, h);
        return Promise.resolve(unlisten);
      },
    });
    expect(isDesktop).toBe(true);
    await expect(api.listMaps()).rejects.toBe("Command x not found");
    const got: unknown[] = [];
    const off = await listen("open-map", (p) => got.push(p));
    handlers.get("open-map")!({ event: "open-map", payload: "plan" });
    expect(got).toEqual(["plan"]);
    off();
    expect(unlisten).toHaveBeenCalledOnce();
  });
});

describe("browser preview backend", () => {
  let bridge: Api;
  beforeEach(async () => {
    bridge = await loadBridge();
  });

  it("is used outside the desktop shell", async () => {
    expect(bridge.isDesktop).toBe(false);
    const off = await bridge.listen("open-map", () => {});
    expect(off()).toBeUndefined();
    expect(await bridge.api.e2eMode()).toBe(false);
    expect(await bridge.api.docsDir()).toBe("(브라우저 미리보기)");
  });

  it("rejects unknown maps and unsupported commands with its texts", async () => {
    await expect(bridge.api.loadMap("없음")).rejects.toBe("문서를 찾을 수 없습니다");
    await expect(bridge.api.readVersion("a", 1)).rejects.toBe(
      "브라우저 미리보기에서는 지원하지 않는 기능입니다 (read_version)",
    );
  });

  it("makes ids unique and lists maps newest first with node counts", async () => {
    const { api } = bridge;
    const now = vi.spyOn(Date, "now");
    now.mockReturnValue(1000);
    expect(await api.createMap("회의")).toBe("회의");
    now.mockReturnValue(2000);
    expect(await api.createMap("회의", "- a\n- b\n  - c")).toBe("회의 (2)");
    now.mockReturnValue(500);
    expect(await api.createMap("")).toBe("새 마인드맵");
    now.mockRestore();
    const list = await api.listMaps();
    expect(list.map((m) => [m.id, m.updatedAt, m.nodeCount])).toEqual([
      ["회의 (2)", 2000, 4],
      ["회의", 1000, 1],
      ["새 마인드맵", 500, 1],
    ]);
  });

  it("moves deleted maps to the trash and restores them under a free id", async () => {
    const { api } = bridge;
    await api.createMap("계획");
    await api.deleteMap("계획");
    await api.createMap("계획");
    const trash = (await api.listTrash()) as { key: string; title: string; deletedAt: number }[];
    expect(trash).toHaveLength(1);
    expect(trash[0].key).toBe(`계획-${trash[0].deletedAt}`);
    expect(await api.restoreTrash(trash[0].key)).toBe("계획 (2)");
    expect(await api.listTrash()).toEqual([]);
    await expect(api.restoreTrash(trash[0].key)).rejects.toBe("휴지통에 없는 항목입니다");
    await api.deleteMap("계획");
    await api.purgeTrash(null);
    expect(await api.listTrash()).toEqual([]);
  });

  it("lists the trash newest first, as the desktop does", async () => {
    const { api } = bridge;
    const now = vi.spyOn(Date, "now");
    for (const [title, at] of [
      ["가", 3000],
      ["나", 1000],
      ["다", 2000],
    ] as const) {
      await api.createMap(title);
      now.mockReturnValue(at);
      await api.deleteMap(title);
    }
    now.mockRestore();
    const trash = (await api.listTrash()) as { title: string; deletedAt: number }[];
    expect(trash.map((e) => [e.title, e.deletedAt])).toEqual([
      ["가", 3000],
      ["다", 2000],
      ["나", 1000],
    ]);
  });

  it("treats ids named like object members as ordinary ids", async () => {
    const { api } = bridge;
    await expect(api.loadMap("toString")).rejects.toBe("문서를 찾을 수 없습니다");
    expect(await api.createMap("constructor")).toBe("constructor");
    await api.saveMap("__proto__", "p", { root: { data: { text: "p" }, children: [] } });
    expect((await api.loadMap("__proto__")).title).toBe("p");
    expect((await api.listMaps()).map((m) => m.id).sort()).toEqual(["__proto__", "constructor"]);
    await api.deleteMap("constructor");
    const [entry] = (await api.listTrash()) as { key: string; title: string }[];
    expect(entry.title).toBe("constructor");
    await expect(api.restoreTrash("valueOf")).rejects.toBe("휴지통에 없는 항목입니다");
  });

  it("keeps settings and templates, and answers the agent commands with fixed values", async () => {
    const { api } = bridge;
    expect(await api.getSettings()).toEqual({});
    await api.setSettings({ uiTheme: "dark" });
    expect(await api.getSettings()).toEqual({ uiTheme: "dark" });
    expect(await api.getUserTemplates()).toEqual([]);
    expect(await api.mcpSelftest()).toEqual({ ok: true, tools: 11, ms: 40 });
    expect((await api.mcpInfo()).claudeCodeCommand).toBe(
      'claude mcp add --scope user brellowmarsh -- "brellowmarsh.exe" mcp',
    );
    expect(await api.takePendingOpen()).toBeNull();
  });
});

describe("shell stand-ins outside the desktop shell", () => {
  // A media query whose answer the test changes.
  function fakeDarkQuery(initial: boolean) {
    const listeners = new Set<(e: { matches: boolean }) => void>();
    const query = {
      matches: initial,
      addEventListener: (_: string, fn: (e: { matches: boolean }) => void) => listeners.add(fn),
      removeEventListener: (_: string, fn: (e: { matches: boolean }) => void) => listeners.delete(fn),
    };
    const set = (dark: boolean) => {
      query.matches = dark;
      for (const fn of [...listeners]) fn({ matches: dark });
    };
    return { query, set, listeners };
  }

  it("takes the colour scheme and its changes from the browser", async () => {
    const dark = fakeDarkQuery(true);
    const matchMedia = vi.fn((q: string) => {
      expect(q).toBe("(prefers-color-scheme: dark)");
      return dark.query;
    });
    vi.stubGlobal("matchMedia", matchMedia);
    try {
      const { appWindow } = await loadBridge();
      expect(await appWindow().colorScheme()).toBe("dark");
      const seen: string[] = [];
      const off = await appWindow().onColorSchemeChanged((s) => seen.push(s));
      dark.set(false);
      dark.set(true);
      off();
      dark.set(false);
      expect(seen).toEqual(["light", "dark"]);
      expect(dark.listeners.size).toBe(0);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("uses the shell's own operations inside it", async () => {
    const colorScheme = vi.fn(() => Promise.resolve("dark"));
    const revealMap = vi.fn(() => Promise.resolve(null));
    const { appWindow, opener } = await loadBridge({ window: { colorScheme }, opener: { revealMap } });
    expect(await appWindow().colorScheme()).toBe("dark");
    await opener().revealMap("계획");
    expect(revealMap).toHaveBeenCalledWith("계획");
  });
});

describe("preview outline parser", () => {
  const shape = (n: { data: { text: string }; children: unknown[] }): unknown => [
    n.data.text,
    (n.children as (typeof n)[]).map(shape),
  ];

  it("nests list items under headings by indent", () => {
    const text = "# A\n- b\n  - c";
    expect(shape(parseOutlineMarkdown(text, ""))).toEqual(["A", [["b", [["c", []]]]]]);
    expect(shape(parseOutlineMarkdown(text, "B"))).toEqual(["B", [["A", [["b", [["c", []]]]]]]]);
  });

  it("reads text with CRLF line ends, and takes only unindented lines as headings", () => {
    expect(shape(parseOutlineMarkdown("# A\r\n- b\r\n  - c\r\n", ""))).toEqual(["A", [["b", [["c", []]]]]]);
    expect(shape(parseOutlineMarkdown("  # x\n- a", ""))).toEqual(["a", []]);
  });

  it("makes a root for several top items or none, and drops bold marks", () => {
    expect(shape(parseOutlineMarkdown("- **a**\n1. b\nplain", ""))).toEqual([
      "중심 주제",
      [
        ["a", []],
        ["b", []],
      ],
    ]);
    expect(shape(parseOutlineMarkdown("", "제목"))).toEqual(["제목", []]);
  });
});

describe("splitText", () => {
  const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;
  const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;
  it.each([
    ["empty", "", 4],
    ["shorter than a piece", "abc", 4],
    ["pieces of plain text", "abcdefghij", 3],
    ["a pair at every cut", "a😀😀😀😀😀", 2],
    ["pairs and Hangul", "회의😀안건😀😀결정", 3],
  ])("%s: joins back whole, no piece longer than asked, no pair cut", async (_name, text, size) => {
    const { splitText } = await import("./jsonText");
    const pieces = splitText(text, size);
    expect(pieces.join("")).toBe(text);
    for (const p of pieces) {
      expect(p.length).toBeGreaterThan(0);
      expect(p.length).toBeLessThanOrEqual(size);
      expect(isHigh(p.charCodeAt(p.length - 1))).toBe(false);
      expect(isLow(p.charCodeAt(0))).toBe(false);
    }
  });
});
