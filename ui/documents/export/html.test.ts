import { describe, expect, it } from "vitest";
import type { NodeRecord } from "../../editor/engine";
import { mapThemes } from "../../editor/themes/mapThemes";
import { buildHtml, htmlListItem, readHtmlData } from "./html";

const n = (text: string, data: Record<string, unknown> = {}, children: NodeRecord[] = []): NodeRecord => ({
  data: { text, ...data },
  children,
});
const bg = mapThemes[1].palette.bg;

function page(root: NodeRecord, title = "맵", extra: Partial<Parameters<typeof buildHtml>[0]> = {}) {
  const bmap = { format: "brellowmarsh", version: 1, title, mindMap: { root } };
  return buildHtml({ title, svg: '<svg width="100" height="50"></svg>', root, bmap, bg, ...extra });
}

describe("buildHtml and readHtmlData", () => {
  it("escapes the title everywhere and carries the map so that it reads back unchanged", () => {
    const title = '</script><script>alert(1)</script> & "x"';
    const root = n(title, { note: "</script>" }, [n("가")]);
    const html = page(root, title);
    expect(html).toContain(
      `<title>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;</title>`,
    );
    expect(html).toContain(`<h1>&lt;/script&gt;`);
    expect(html.match(/<script/g)).toHaveLength(2);
    expect(readHtmlData(html)).toEqual({ format: "brellowmarsh", version: 1, title, mindMap: { root } });
  });

  it.each([
    ["an ordinary page", "<html><body><script>var a = 1;</script></body></html>"],
    ["damaged data", '<script type="application/json" id="brellowmarsh-data">{"format":</script>'],
    ["an unclosed element", '<script type="application/json" id="brellowmarsh-data">{}'],
  ])("reads nothing from %s", (_, text) => {
    expect(readHtmlData(text)).toBeNull();
  });

  it("takes the map background only from the theme table", () => {
    expect(page(n("a"))).toContain(`--mapbg:${bg}`);
    const forged = page(n("a"), "맵", { bg: "red;}</style><script>alert(1)</script>" });
    expect(forged).toContain(`--mapbg:${mapThemes[0].palette.bg}}`);
    expect(forged).not.toContain("alert(1)");
  });
});

describe("htmlListItem", () => {
  it.each([
    [["priority_1"], '<span class="b p1">우선순위 1</span>'],
    [["priority_5", "progress_8"], '<span class="b p5">우선순위 5</span><span class="b g">완료</span>'],
    [["priority_9", "priority_1 x", "progress_2", "progress_constructor", "sign_1"], ""],
  ])("icons %j give the badges %s", (icon, expected) => {
    expect(htmlListItem(n("a", { icon }), 1)).toBe(
      `<li class="d1"><div class="row leaf"><span class="t">a</span>${expected}</div></li>`,
    );
  });

  it("writes due date, assignee and user tags, but not generated tags", () => {
    const html = htmlListItem(
      n("a", {
        bmapDue: "3/7",
        bmapWho: "<민지>",
        tag: ["x&y", { text: "태그" }, { text: "gen", bmap: true }],
      }),
      5,
    );
    expect(html).toContain(
      '<span class="b d">마감 3/7</span><span class="b w">@&lt;민지&gt;</span><span class="b t">#x&amp;y</span><span class="b t">#태그</span></div>',
    );
    expect(html).toContain('class="d3"');
  });

  it("escapes notes before their line breaks become <br>", () => {
    expect(htmlListItem(n("a", { note: "<b>굵게</b>\r\n둘<br>" }), 0)).toContain(
      '<div class="note">&lt;b&gt;굵게&lt;/b&gt;<br>둘&lt;br&gt;</div>',
    );
  });

  it.each([
    [
      "https://example.org/?a=1&b=2",
      '<a class="link" href="https://example.org/?a=1&amp;b=2" target="_blank" rel="noopener">제목</a>',
    ],
    ["mailto:a@b.c", '<a class="link" href="mailto:a@b.c" target="_blank" rel="noopener">제목</a>'],
    ["javascript:alert(1)", '<span class="link">제목</span>'],
    ["  JaVaScRiPt:alert(1)", '<span class="link">제목</span>'],
    ["file:///etc/passwd", '<span class="link">제목</span>'],
  ])("the link %s becomes %s", (hyperlink, expected) => {
    expect(htmlListItem(n("a", { hyperlink, hyperlinkTitle: "제목" }), 0)).toContain(expected);
  });

  it("opens nodes with children and reads HTML only from rich texts", () => {
    const html = htmlListItem(n("<p>굵게</p>", { richText: true }, [n("a<b>c"), n(" ")]), 0);
    expect(html).toBe(
      '<li class="d0"><details open><summary class="row"><span class="t">굵게</span></summary><ul>' +
        '<li class="d1"><div class="row leaf"><span class="t">a&lt;b&gt;c</span></div></li>' +
        '<li class="d1"><div class="row leaf"><span class="t">(빈 주제)</span></div></li></ul></details></li>',
    );
  });
});
