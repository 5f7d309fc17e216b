// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle, tree } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";
import { copiedNodesPayload, PASTE_LIMITS, sanitizePastedRecords, utf8LongerThan } from "./pasteData";

describe("pasted records", () => {
  const rec = (data: unknown, children: unknown = []) => ({ data, children });
  it.each([
    ["a record that is not an object", ["x", rec({ text: "a" })], [{ data: { text: "a" }, children: [] }]],
    [
      "data that is not an object",
      [rec("a"), rec(["b"]), rec({ text: "c" })],
      [{ data: { text: "c" }, children: [] }],
    ],
    [
      "text that is not a string",
      [rec({ text: 5 }), rec({})],
      [
        { data: { text: "5" }, children: [] },
        { data: { text: "" }, children: [] },
      ],
    ],
    [
      "children that are not an array",
      [rec({ text: "a" }, { 0: rec({ text: "b" }) })],
      [{ data: { text: "a" }, children: [] }],
    ],
    [
      "run-time keys, uids and selection marks",
      [
        {
          data: { text: "a", _node: 1, uid: "u", isActive: true, ["__proto__"]: { x: 1 } },
          children: [],
          inserting: true,
        },
      ],
      [{ data: { text: "a" }, children: [] }],
    ],
  ])("drops or mends %s", (_what, input, expected) => {
    expect(sanitizePastedRecords(JSON.parse(JSON.stringify(input)))).toEqual(expected);
  });

  it("gives summaries fresh uids and keeps other keys", () => {
    const [out] = sanitizePastedRecords({
      data: { text: "a", fillColor: "#f00", generalization: [{ text: "s", uid: "old", isActive: true }, 7] },
      children: [],
    });
    const g = out.data.generalization as Array<{ uid: string; isActive: boolean; text: string }>;
    expect(out.data.fillColor).toBe("#f00");
    expect(g).toHaveLength(1);
    expect(g[0].uid).toMatch(/^[0-9a-f-]{36}$/);
    expect([g[0].text, g[0].isActive]).toEqual(["s", false]);
  });

  it("refuses a paste that is too deep, too large or holds no record", () => {
    let deep: NodeRecord = { data: { text: "x" }, children: [] };
    for (let i = 0; i < PASTE_LIMITS.maxDepth; i++) deep = { data: { text: "x" }, children: [deep] };
    expect(() => sanitizePastedRecords(deep)).toThrow(/deep/);
    const wide = Array.from({ length: PASTE_LIMITS.maxNodes + 1 }, () => ({ data: { text: "x" } }));
    expect(() => sanitizePastedRecords(wide)).toThrow(/large/);
    expect(() => sanitizePastedRecords([1, "a"])).toThrow(/no node/);
  });

  it.each([
    ['{"tavrolin":true,"data":[{"data":{"text":"a"}}]}', [{ data: { text: "a" } }]],
    ['{"tavrolin":"yes","data":[]}', undefined],
    ["{ not json\nsecond", undefined],
    ["plain", undefined],
  ])("reads copied nodes from %j", (text, expected) => {
    expect(copiedNodesPayload(text)).toEqual(expected);
  });
});

describe("the size of a paste in UTF-8 bytes", () => {
  const limit = PASTE_LIMITS.maxTextLength;
  // "가" is 3 bytes, "é" 2, "😀" 4 (two UTF-16 units), a lone surrogate 3 (as U+FFFD).
  const fill = "가".repeat(Math.floor(limit / 3)); // limit - 2 bytes, a third as many characters
  it.each([
    ["Korean text 2 bytes under", fill, false],
    ["Korean text at the limit", fill + "ab", false],
    ["Korean text 1 byte over", fill + "가", true],
    ["a two-byte letter at the limit", fill + "é", false],
    ["a two-byte letter 1 byte over", fill + "aé", true],
    ["a surrogate pair at the limit", fill.slice(1) + "a😀", false],
    ["a surrogate pair 1 byte over", fill.slice(1) + "ab😀", true],
    ["a lone surrogate 1 byte over", fill + "\ud800", true],
    ["ASCII text at the limit", "a".repeat(limit), false],
    ["ASCII text 1 byte over", "a".repeat(limit + 1), true],
  ])("%s", (_what, text, over) => {
    expect(utf8LongerThan(text, limit)).toBe(over);
  });
});

describe("copy, cut and paste in the engine", () => {
  let engines: MindMap[] = [];
  afterEach(() => {
    engines.forEach((e) => e.destroy());
    engines = [];
    vi.unstubAllGlobals();
  });

  async function make(opt = {}) {
    const { mindMap } = createEngine(tree(["root", [["a", ["a1"]], "b"]]), opt);
    engines.push(mindMap);
    await renderEnd(mindMap);
    return mindMap;
  }
  const select = (mm: MindMap, ...uids: string[]) => {
    mm.execCommand("CLEAR_ACTIVE_NODE");
    for (const u of uids) mm.renderer.addNodeToActiveList(mm.renderer.findNodeByUid(u)!);
  };
  const shape = (rec: NodeRecord): unknown =>
    rec.children?.length ? [rec.data.text, rec.children.map(shape)] : rec.data.text;
  const uids = (rec: NodeRecord): string[] => [String(rec.data.uid), ...(rec.children ?? []).flatMap(uids)];

  /** A clipboard whose text is `text`, read after `delay` has resolved. */
  function stubClipboard(text: string, delay: Promise<void> = Promise.resolve()) {
    const written: string[] = [];
    vi.stubGlobal("navigator", {
      clipboard: {
        writeText: async (t: string) => void written.push(t),
        read: async () => {
          await delay;
          const blob = new Blob([written.at(-1) ?? text], { type: "text/plain" });
          return [{ types: ["text/plain"], getType: async () => blob }];
        },
      },
    });
    return written;
  }

  it("copies a node and its selected descendant once, and pastes it with new uids in another engine", async () => {
    const written = stubClipboard("");
    const one = await make();
    select(one, "a1", "a");
    one.renderer.copy();
    expect(JSON.parse(written[0]).data.map(shape)).toEqual([["a", ["a1"]]]);
    const two = await make();
    select(two, "b");
    await two.renderer.paste();
    await renderEnd(two);
    const root = two.getData()!;
    expect(shape(root)).toEqual([
      "root",
      [
        ["a", ["a1"]],
        ["b", [["a", ["a1"]]]],
      ],
    ]);
    expect(new Set(uids(root)).size).toBe(uids(root).length);
    expect(two.renderer.activeNodeList.map((n) => n.nodeData.data.text)).toEqual(["a", "a1"]);
  });

  it("cuts the selected branches but never the root", async () => {
    const written = stubClipboard("");
    const mm = await make();
    select(mm, "root", "b");
    mm.renderer.cut();
    await renderEnd(mm);
    expect(shape(mm.getData()!)).toEqual(["root", [["a", ["a1"]]]]);
    expect(JSON.parse(written[0]).data.map(shape)).toEqual(["b"]);
  });

  it.each([
    ["one line", "Apple", ["Apple"]],
    ["JSON-like text that is not copied nodes", '{"a":1}\nB', ['{"a":1}\nB']],
  ])("pastes %s as one child holding the whole text", async (_what, text, children) => {
    stubClipboard(text);
    const mm = await make();
    select(mm, "b");
    await mm.renderer.paste();
    await renderEnd(mm);
    expect(shape(mm.getData()!)).toEqual([
      "root",
      [
        ["a", ["a1"]],
        ["b", children],
      ],
    ]);
  });

  it("refuses Korean text over the size limit in UTF-8 bytes, though it has fewer characters", async () => {
    const text = "가".repeat(Math.floor(PASTE_LIMITS.maxTextLength / 3) + 1);
    expect(text.length).toBeLessThan(PASTE_LIMITS.maxTextLength);
    stubClipboard(text);
    const refused: unknown[] = [];
    const mm = await make({ errorHandler: (_type: string, error: unknown) => refused.push(error) });
    select(mm, "b");
    await mm.renderer.paste();
    await settle(mm);
    expect(refused).toMatchObject([{ reason: "tooLong" }]);
    expect(shape(mm.getData()!)).toEqual(["root", [["a", ["a1"]], "b"]]);
  });

  it("drops a paste when another map was loaded while the clipboard was read", async () => {
    let release!: () => void;
    stubClipboard("Apple", new Promise<void>((r) => (release = r)));
    const mm = await make();
    select(mm, "b");
    const pasting = mm.renderer.paste();
    mm.setData(tree(["other", ["b"]]));
    // Not settle(): the paste waiting on the clipboard is engine work still under way.
    await vi.waitFor(() => expect(mm.renderer.root?.uid).toBe("other"));
    // The new map has a node selected too: the paste must still not land in it.
    select(mm, "b");
    release();
    await pasting;
    expect(shape(mm.getData()!)).toEqual(["other", ["b"]]);
  });

  it("keeps each pasted record's own text kind: HTML stays HTML, plain stays plain", async () => {
    const mm = await make({ disabledClipboard: true });
    const a = mm.renderer.findNodeByUid("a")!.nodeData.data;
    Object.assign(a, { text: "<p><strong>a</strong></p>", richText: true });
    select(mm, "a");
    mm.renderer.copy();
    select(mm, "b");
    await mm.renderer.paste();
    await settle(mm);
    const pasted = mm.getData()!.children![1].children![0];
    expect(pasted.data).toMatchObject({ text: "<p><strong>a</strong></p>", richText: true });
    expect(pasted.children![0].data).toMatchObject({ text: "a1", richText: false });
  });

  describe("a clipboard whose read offers no text", () => {
    /** A clipboard read that offers the given blobs, each under its own type. */
    const stubRead = (...blobs: Blob[]) =>
      vi.stubGlobal("navigator", {
        clipboard: {
          writeText: async () => {},
          read: async () => blobs.map((b) => ({ types: [b.type], getType: async () => b })),
        },
      });

    it.each([
      ["the desktop offers text", async () => "Apple", ["Apple"], []],
      ["the desktop offers no text either", async () => null, [], ["empty"]],
      ["the desktop's read fails", () => Promise.reject(new Error("gone")), [], ["gone", "empty"]],
      ["there is no other way to read", null, [], ["empty"]],
    ])(
      "when %s, pastes the desktop's text or says the clipboard holds nothing",
      async (_what, fallback, children, errors) => {
        stubRead(new Blob(["<b>x</b>"], { type: "text/html" }));
        const seen: unknown[] = [];
        const mm = await make({
          clipboardTextFallback: fallback,
          errorHandler: (_type: string, error: unknown) =>
            seen.push((error as { reason?: string }).reason ?? (error as Error).message),
        });
        select(mm, "b");
        await mm.renderer.paste();
        await settle(mm);
        expect(shape(mm.getData()!)).toEqual([
          "root",
          [["a", ["a1"]], children.length ? ["b", children] : "b"],
        ]);
        expect(seen).toEqual(errors);
      },
    );
  });

  it("pastes from the buffer when the system clipboard is off", async () => {
    const mm = await make({ disabledClipboard: true });
    select(mm, "a1");
    mm.renderer.copy();
    select(mm, "b");
    await mm.renderer.paste();
    await settle(mm);
    expect(shape(mm.getData()!)).toEqual([
      "root",
      [
        ["a", ["a1"]],
        ["b", ["a1"]],
      ],
    ]);
  });
});
