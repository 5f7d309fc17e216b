// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { MAX_TREE_DEPTH } from "../../editor/engine";
import {
  NO_ROOT_ERROR,
  baseName,
  fileNameOfPath,
  importKindOf,
  proposedFileName,
  readImportedMap,
  saveFilter,
  withExtension,
} from "./kinds";

describe("file names for the save dialog", () => {
  it.each([
    ["회의록", "docx", "회의록.docx"],
    ["A/B 테스트", "png", "A_B 테스트.png"],
    ["줄\n바꿈\t탭\u007f", "md", "줄_바꿈_탭_.md"],
    ["  ", "bmap", "마인드맵.bmap"],
  ])("proposes %j as a %s file", (title, ext, name) => {
    expect(proposedFileName(title, ext)).toBe(name);
  });

  it("offers one filter named after the extension", () => {
    expect(saveFilter("docx")).toEqual({ name: "DOCX", extensions: ["docx"] });
    expect(saveFilter("json")).toEqual({ name: "BMAP", extensions: ["bmap"] });
  });

  it.each([
    ["/home/u/지도", "/home/u/지도.pdf"],
    ["/home/u/지도.pdf", "/home/u/지도.pdf"],
    ["/home/u/v1.2/지도", "/home/u/v1.2/지도.pdf"],
    ["/home/u/지도.final", "/home/u/지도.final"],
  ])("adds the extension to a chosen name without one: %s", (path, want) => {
    expect(withExtension(path, "pdf")).toBe(want);
  });
});

describe("chosen files to import", () => {
  it.each([
    ["/home/u/notes.txt", "notes.txt", "notes", "outline"],
    ["/home/u/a\\b.md", "a\\b.md", "a\\b", "outline"],
    ["/tmp/지도.XMIND", "지도.XMIND", "지도", "xmind"],
    ["/tmp/x.bmap", "x.bmap", "x", "json"],
    ["/tmp/x.json", "x.json", "x", "json"],
    ["/tmp/page.htm", "page.htm", "page", "html"],
    ["/tmp/README", "README", "README", "outline"],
  ])("%s is %s, based %s, read as %s", (path, name, base, kind) => {
    expect(fileNameOfPath(path)).toBe(name);
    expect(baseName(name)).toBe(base);
    expect(importKindOf(name)).toBe(kind);
  });
});

describe("reading an imported map", () => {
  const root = { data: { text: "<b>루트</b>", richText: true }, children: [] };

  it("takes the wrapper's title and Map object, else the root text, else the file's base name", () => {
    const mindMap = { layout: "timeline", root, bmapTheme: { id: "ocean", font: "f" } };
    expect(readImportedMap({ format: "brellowmarsh", title: "제목", mindMap }, "file")).toEqual({
      title: "제목",
      mindMap,
    });
    expect(readImportedMap(mindMap, "file").title).toBe("루트");
    const blank = { root: { data: { text: "" }, children: [] } };
    expect(readImportedMap(blank, "file").title).toBe("file");
  });

  it.each([
    ["a wrapper without a root", { format: "brellowmarsh", title: "t", mindMap: { layout: "mindMap" } }],
    ["a root without data", { root: { children: [] } }],
    ["an array", [{ root }]],
    ["null", null],
  ])("refuses %s", (_name, data) => {
    expect(() => readImportedMap(data, "f")).toThrow(NO_ROOT_ERROR);
  });

  it("refuses a tree deeper than the engine can hold", () => {
    let deep: Record<string, unknown> = { data: { text: "leaf" }, children: [] };
    for (let i = 0; i < MAX_TREE_DEPTH + 1; i++) deep = { data: { text: String(i) }, children: [deep] };
    expect(() => readImportedMap({ root: deep }, "f")).toThrow();
  });
});
