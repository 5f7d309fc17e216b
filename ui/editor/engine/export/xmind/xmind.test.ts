import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import type { NodeRecord } from "../../utils/types";
import { parseXmindFile, XmindReadError, type XmindReadOptions } from "./parse";
import { transformToXmind } from "./toXmind";

// 1×1 transparent PNG.
const PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

const n = (text: string, data: Record<string, unknown> = {}, children: NodeRecord[] = []): NodeRecord => ({
  data: { text, ...data },
  children,
});

/** The fields a reader gives back, without the empty defaults. */
function shape(node: NodeRecord): unknown {
  const { text, note, hyperlink, tag, image, imageSize, generalization } = node.data as Record<
    string,
    unknown
  >;
  const g = (generalization as Array<{ text: string; range: unknown }>) ?? [];
  return {
    text,
    ...(note !== undefined && { note }),
    ...(hyperlink !== undefined && { hyperlink }),
    ...(tag !== undefined && { tag }),
    ...(image !== undefined && { image, imageSize }),
    ...(g.length && { summaries: g.map((s) => [s.text, s.range]) }),
    children: (node.children ?? []).map(shape),
  };
}

async function zipOf(entries: Record<string, string>): Promise<Uint8Array> {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(entries)) zip.file(name, text);
  return zip.generateAsync({ type: "uint8array" });
}

describe("XMind workbook", () => {
  const map = n(
    "<p>중심 <b>주제</b></p>",
    { uid: "root", richText: true, generalization: [{ text: "무시" }] },
    [
      n("a<b>c", {
        uid: "c0",
        note: '<img src=x onerror="alert(1)">\n둘째 줄',
        hyperlink: "https://example.org",
      }),
      n("둘", { uid: "c1", tag: ["빨강", { text: "파랑", style: {} }], hyperlink: "javascript:alert(1)" }, [
        n("손주", { uid: "g0", image: PNG, imageSize: { width: 40, height: 30 } }),
      ]),
      n("셋", { uid: "c2", generalization: [{ text: "셋의 요약" }] }),
      n("넷", { uid: "c3", image: "https://tracker.example/pixel.png" }),
    ],
  );
  map.data.generalization = [{ text: "1부터 3", range: [1, 3] }, { text: "무시" }];

  it("writes the entries, metadata and manifest the way XMind reads them", async () => {
    const zip = await JSZip.loadAsync(await transformToXmind(map, "내 맵"));
    expect(Object.keys(zip.files).filter((f) => !zip.files[f].dir)).toEqual([
      "content.json",
      "metadata.json",
      "content.xml",
      "manifest.json",
      "resources/image_0.png",
    ]);
    const content = JSON.parse(await zip.file("content.json")!.async("string"));
    const sheetId = content[0].id as string;
    expect(sheetId).toMatch(/^tavrolin_\d+$/);
    expect(await zip.file("metadata.json")!.async("string")).toBe(
      `{"modifier":"","dataStructureVersion":"2","creator":{"name":"브렐로마시"},"layoutEngineVersion":"3","activeSheetId":"${sheetId}"}`,
    );
    expect(await zip.file("manifest.json")!.async("string")).toBe(
      '{"file-entries":{"content.json":{},"metadata.json":{},"Thumbnails/thumbnail.png":{},"resources/image_0.png":{}}}',
    );
    expect(Object.keys(content[0])).toEqual([
      "id",
      "class",
      "title",
      "extensions",
      "topicPositioning",
      "topicOverlapping",
      "coreVersion",
      "rootTopic",
    ]);
    const root = content[0].rootTopic;
    expect(root.class).toBe("topic");
    expect(root.title).toBe("중심 주제");
    expect(root.summaries.map((s: { range: string }) => s.range)).toEqual(["(1,3)", "(2,2)"]);
    const [c0, c1] = root.children.attached;
    expect(c0.title).toBe("a<b>c");
    expect(c0.notes.realHTML.content).toBe("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;\n둘째 줄");
    expect(c1.labels).toEqual(["빨강", "파랑"]);
    expect(c1.children.attached[0].image).toEqual({
      src: "xap:resources/image_0.png",
      width: 40,
      height: 30,
    });
    const pic = await zip.file("resources/image_0.png")!.async("base64");
    expect(`data:image/png;base64,${pic}`).toBe(PNG);
    expect(await zip.file("content.xml")!.async("string")).toContain("XMind");
  });

  it("reads its own workbook back: plain titles, notes, links, labels, pictures and summaries", async () => {
    const back = await parseXmindFile(await transformToXmind(map, "내 맵"));
    expect(shape(back)).toEqual({
      text: "중심 주제",
      summaries: [["1부터 3", [1, 3]]],
      children: [
        {
          text: "a<b>c",
          note: '<img src=x onerror="alert(1)">\n둘째 줄',
          hyperlink: "https://example.org",
          children: [],
        },
        {
          text: "둘",
          tag: ["빨강", "파랑"],
          children: [{ text: "손주", image: PNG, imageSize: { width: 40, height: 30 }, children: [] }],
        },
        { text: "셋", summaries: [["셋의 요약", null]], children: [] },
        { text: "넷", children: [] },
      ],
    });
    expect(back.data.uid).toBeUndefined();
  });

  it("reads the first of two sheets, or the one the chooser picks", async () => {
    const sheets = JSON.stringify([
      { id: "s1", rootTopic: { title: "첫 시트" } },
      { id: "s2", rootTopic: { title: "둘째 시트" } },
    ]);
    const file = await zipOf({ "content.json": sheets });
    expect((await parseXmindFile(file)).data.text).toBe("첫 시트");
    expect((await parseXmindFile(file, (all) => all[1])).data.text).toBe("둘째 시트");
  });

  it("reduces an HTML-only note to text and keeps only text labels", async () => {
    const sheets = [
      {
        rootTopic: {
          title: 7,
          notes: { realHTML: { content: "<p>첫<b>째</b></p>" } },
          labels: ["하나", { evil: true }, 3],
          href: "file:///etc/passwd",
        },
      },
    ];
    const back = await parseXmindFile(await zipOf({ "content.json": JSON.stringify(sheets) }));
    expect(shape(back)).toEqual({ text: "", note: "첫째", tag: ["하나"], children: [] });
  });

  // A topic nested `levels` deep below the root, in the JSON form and in the XML form.
  const deepJson = (levels: number) => {
    let topic: Record<string, unknown> = { title: "끝" };
    for (let i = 0; i < levels; i++) topic = { title: `${i}`, children: { attached: [topic] } };
    return JSON.stringify([{ rootTopic: topic }]);
  };
  const deepXml = (levels: number) =>
    "<xmap-content><sheet><topic><title>r</title>" +
    '<children><topics type="attached"><topic><title>t</title>'.repeat(levels) +
    "</topic></topics></children>".repeat(levels) +
    "</topic></sheet></xmap-content>";
  const zipBytes = async () => zipOf({ "content.json": deepJson(1) });

  it.each<[string, () => Promise<Uint8Array>, string, XmindReadOptions?]>([
    ["an archive without either content entry", () => zipOf({ "other.txt": "x" }), "damaged"],
    ["a workbook without sheets", () => zipOf({ "content.json": "[]" }), "damaged"],
    ["damaged JSON", () => zipOf({ "content.json": "[{" }), "damaged"],
    ["bytes that are no archive", async () => new TextEncoder().encode("not a zip"), "not-zip"],
    ["an archive cut short", async () => (await zipBytes()).subarray(0, 40), "damaged"],
    ["a JSON workbook deeper than a map holds", () => zipOf({ "content.json": deepJson(1024) }), "too-deep"],
    ["an XML workbook deeper than a map holds", () => zipOf({ "content.xml": deepXml(1024) }), "too-deep"],
    [
      "a content entry that unpacks past the limit",
      () => zipOf({ "content.json": JSON.stringify([{ rootTopic: { title: "x".repeat(5000) } }]) }),
      "too-large",
      { maxUnpackedBytes: 4000 },
    ],
  ])("fails on %s, saying why", async (_, bytes, reason, options) => {
    const error = await parseXmindFile(await bytes(), options).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(XmindReadError);
    expect((error as XmindReadError).reason).toBe(reason);
  });

  it.each([
    ["JSON", { "content.json": deepJson(1023) }, "끝"],
    ["XML", { "content.xml": deepXml(1023) }, "t"],
  ])("reads a %s workbook as deep as a map holds", async (_, entries, last) => {
    let node = await parseXmindFile(await zipOf(entries));
    let levels = 0;
    while (node.children?.length) [node, levels] = [node.children[0], levels + 1];
    expect([levels, node.data.text]).toEqual([1023, last]);
  });

  it("counts the pictures' bytes against the unpacked limit", async () => {
    const image = (i: number) => ({ src: `xap:resources/p${i}.png`, width: 1, height: 1 });
    const zip = new JSZip();
    zip.file(
      "content.json",
      JSON.stringify([
        {
          rootTopic: {
            title: "r",
            children: { attached: [0, 1, 2].map((i) => ({ title: `${i}`, image: image(i) })) },
          },
        },
      ]),
    );
    for (const i of [0, 1, 2]) zip.file(`resources/p${i}.png`, new Uint8Array(1000).fill(i));
    const bytes = await zip.generateAsync({ type: "uint8array" });
    await expect(parseXmindFile(bytes, { maxUnpackedBytes: 3500 })).resolves.toBeTruthy();
    const error = await parseXmindFile(bytes, { maxUnpackedBytes: 2500 }).catch((e: unknown) => e);
    expect((error as XmindReadError).reason).toBe("too-large");
  });

  it("reads an XMind 8 file with notes, labels, links and summaries, dropping its pictures", async () => {
    const xml = `<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" xmlns:xhtml="http://www.w3.org/1999/xhtml" xmlns:xlink="http://www.w3.org/1999/xlink" version="2.0">
  <sheet id="s1"><topic id="r" xlink:href="https://example.org/a?b=1&amp;c=2"><title>여행 계획</title>
    <notes><html><xhtml:p>메모 &lt;b&gt;</xhtml:p></html><plain>메모 &lt;b&gt;</plain></notes>
    <labels><label>중요</label><label>여름</label></labels>
    <children>
      <topics type="attached">
        <topic id="t0"><title>교통</title><xhtml:img xhtml:src="xap:attachments/a.png"/></topic>
        <topic id="t1" xlink:href="javascript:alert(1)"><title>숙소</title><notes><html><xhtml:p>HTML <xhtml:span>만</xhtml:span></xhtml:p></html></notes></topic>
        <topic id="t2"><title>식당</title></topic>
      </topics>
      <topics type="summary"><topic id="s0"><title>준비</title></topic><topic id="s1"><title>숙소 요약</title></topic></topics>
    </children>
    <summaries><summary id="x" range="(0,2)" topic-id="s0"/><summary id="y" range="(1,1)" topic-id="s1"/></summaries>
  </topic><title>시트</title></sheet>
</xmap-content>`;
    const back = await parseXmindFile(await zipOf({ "content.xml": xml, "attachments/a.png": "x" }));
    expect(shape(back)).toEqual({
      text: "여행 계획",
      note: "메모 <b>",
      hyperlink: "https://example.org/a?b=1&c=2",
      tag: ["중요", "여름"],
      summaries: [["준비", [0, 2]]],
      children: [
        { text: "교통", children: [] },
        { text: "숙소", note: "HTML 만", summaries: [["숙소 요약", null]], children: [] },
        { text: "식당", children: [] },
      ],
    });
  });
});
