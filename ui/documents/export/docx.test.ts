import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { XMLValidator } from "fast-xml-parser";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import type { NodeRecord } from "../../editor/engine";
import { buildDocx, docxParagraphs, docxStylesXml } from "./docx";

const n = (text: string, data: Record<string, unknown> = {}, children: NodeRecord[] = []): NodeRecord => ({
  data: { text, ...data },
  children,
});

async function unzip(bytes: Uint8Array) {
  const zip = await JSZip.loadAsync(bytes);
  const names = Object.keys(zip.files);
  const text = async (name: string) => zip.file(name)!.async("string");
  return { names, text };
}

const paragraphs = (xml: string) => xml.match(/<w:p>.*?<\/w:p>/g) ?? [];

describe("buildDocx", () => {
  it("writes exactly the six parts in order, each a well-formed XML document", async () => {
    const { names, text } = await unzip(await buildDocx(n("맵"), "맵", new Date("2026-03-07T01:02:03.456Z")));
    expect(names).toEqual([
      "[Content_Types].xml",
      "_rels/.rels",
      "docProps/core.xml",
      "word/_rels/document.xml.rels",
      "word/styles.xml",
      "word/document.xml",
    ]);
    for (const name of names) {
      const xml = await text(name);
      expect(xml.startsWith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>')).toBe(true);
      expect(XMLValidator.validate(xml), name).toBe(true);
    }
    expect(await text("docProps/core.xml")).toContain(
      '<dcterms:created xsi:type="dcterms:W3CDTF">2026-03-07T01:02:03Z</dcterms:created>',
    );
  });

  it("gives the root a title, depth 1 and 2 headings, and deeper nodes indented bullets", () => {
    const tree = n("root", {}, [n("a", {}, [n("b", {}, [n("c", {}, [n("d")])])]), n("e")]);
    const ps = paragraphs(docxParagraphs(tree));
    expect(ps.map((p) => /w:pStyle w:val="(\w+)"/.exec(p)?.[1] ?? /w:left="(\d+)"/.exec(p)?.[1])).toEqual([
      "Title",
      "Heading1",
      "Heading2",
      "240",
      "600",
      "Heading1",
    ]);
    expect(ps[4]).toContain(
      '<w:t xml:space="preserve">• </w:t></w:r><w:r><w:rPr></w:rPr><w:t xml:space="preserve">d<',
    );
  });

  it("writes priority, due date and assignee as one grey note, and notes and links as their own lines", () => {
    const node = n("task", {
      icon: ["progress_3", "priority_2"],
      bmapDue: "2026-03-07",
      bmapWho: "민지",
      note: "첫째\r\n   \n셋째",
      hyperlink: "https://example.org/?a=1&b=2",
    });
    const ps = paragraphs(docxParagraphs(n("r", {}, [n("a", {}, [n("b", {}, [node])])])));
    expect(ps[3]).toContain(
      '<w:r><w:rPr><w:color w:val="6B7280"/><w:sz w:val="18"/></w:rPr><w:t xml:space="preserve">  (우선순위 2 · 마감 2026-03-07 · 담당 민지)</w:t></w:r>',
    );
    expect(ps.slice(4)).toEqual([
      '<w:p><w:pPr><w:ind w:left="600" w:hanging="240"/></w:pPr><w:r><w:rPr><w:i/><w:color w:val="4B5563"/></w:rPr><w:t xml:space="preserve">첫째</w:t></w:r></w:p>',
      '<w:p><w:pPr><w:ind w:left="600" w:hanging="240"/></w:pPr><w:r><w:rPr><w:i/><w:color w:val="4B5563"/></w:rPr><w:t xml:space="preserve">셋째</w:t></w:r></w:p>',
      '<w:p><w:pPr><w:ind w:left="600" w:hanging="240"/></w:pPr><w:r><w:rPr><w:color w:val="1D4ED8"/><w:sz w:val="18"/></w:rPr><w:t xml:space="preserve">https://example.org/?a=1&amp;b=2</w:t></w:r></w:p>',
    ]);
  });

  it("escapes markup characters, reads HTML only from rich texts, and drops characters XML forbids", async () => {
    const tree = n("R&D <팀>\u000b", {}, [
      n("<p>굵게 <b>쓴</b></p>", { richText: true }),
      n('a<b>c "q" \ud800끝'),
      n("  "),
    ]);
    const { text } = await unzip(await buildDocx(tree, 'R&D "맵"\u0001'));
    const doc = await text("word/document.xml");
    const core = await text("docProps/core.xml");
    expect(XMLValidator.validate(doc)).toBe(true);
    expect(XMLValidator.validate(core)).toBe(true);
    expect(core).toContain("<dc:title>R&amp;D &quot;맵&quot;</dc:title>");
    expect(doc).toContain(">R&amp;D &lt;팀&gt;</w:t>");
    expect(doc).toContain(">굵게 쓴</w:t>");
    expect(doc).toContain(">a&lt;b&gt;c &quot;q&quot; 끝</w:t>");
    expect(doc).toContain(">(빈 주제)</w:t>");
  });

  it("opens in a real reader whose text matches the map", async () => {
    const tree = n("프로젝트 & 계획", {}, [
      n("조사", { icon: ["priority_1"] }, [n("자료", {}, [n("논문 읽기", { note: "두 편" })])]),
      n("발표"),
    ]);
    const dir = mkdtempSync(join(tmpdir(), "docx-"));
    const file = join(dir, "map.docx");
    writeFileSync(file, await buildDocx(tree, "프로젝트 & 계획"));
    const md = execFileSync("pandoc", ["-f", "docx", "-t", "markdown", "--standalone", file], {
      encoding: "utf8",
    });
    const lines = md.split("\n").filter((l) => l.trim());
    expect(lines).toEqual([
      "---",
      "title: 프로젝트 & 계획",
      "---",
      "# 조사 (우선순위 1)",
      "## 자료",
      "• 논문 읽기",
      "> *두 편*",
      "# 발표",
    ]);
  });

  it("keeps a heading with its own first line of content, never with the next topic's heading", () => {
    const tree = n("r", {}, [
      n("가지", {}, [n("잎")]),
      n("메모 있음", { note: "내용" }),
      n("빈 메모", { note: " \n  " }),
      n("링크 있음", { hyperlink: "https://example.org/" }),
      n("혼자"),
    ]);
    const kept = paragraphs(docxParagraphs(tree)).map((p) => [
      /preserve">([^<]*)</.exec(p)![1],
      p.includes("<w:keepNext/>"),
    ]);
    expect(kept).toEqual([
      ["r", false],
      ["가지", true],
      ["잎", false],
      ["메모 있음", true],
      ["내용", false],
      ["빈 메모", false],
      ["링크 있음", true],
      ["https://example.org/", false],
      ["혼자", false],
    ]);
    expect(docxStylesXml()).not.toContain("keepNext");
  });

  it("flows from the first page in LibreOffice: a 30-topic map of two levels with notes", async () => {
    // Notes under some topics only, as a user writes them: most headings have no content of their own.
    const branches = ["기획", "디자인", "개발", "출시", "운영"];
    const tree = n(
      "제품 로드맵",
      {},
      branches.map((b, k) =>
        n(
          b,
          k === 0 ? { note: "기획 단계의 목표와 범위" } : {},
          [1, 2, 3, 4, 5].map((i) => n(`${b} 작업 ${i}`, k === 4 && i === 5 ? { note: "마무리" } : {})),
        ),
      ),
    );
    const dir = mkdtempSync(join(tmpdir(), "docx-lo-"));
    try {
      const file = join(dir, "map.docx");
      writeFileSync(file, await buildDocx(tree, "제품 로드맵"));
      // A profile of its own: a user's running LibreOffice or another test's conversion stays apart.
      execFileSync(
        "soffice",
        [
          `-env:UserInstallation=${pathToFileURL(join(dir, "profile")).href}`,
          "--headless",
          "--convert-to",
          "pdf",
          "--outdir",
          dir,
          file,
        ],
        // A first start with a fresh profile takes tens of seconds on a busy machine.
        { stdio: "ignore", timeout: 170_000 },
      );
      const page = (p: number) =>
        execFileSync("pdftotext", ["-f", String(p), "-l", String(p), "-layout", join(dir, "map.pdf"), "-"], {
          encoding: "utf8",
        });
      const first = page(1);
      // Page 1 holds far more than the title and the first branch: the branches that fit follow on.
      for (const text of ["제품 로드맵", "기획 작업 1", "디자인", "디자인 작업 5", "개발 작업 1"])
        expect(first).toContain(text);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }, 180_000);
});
