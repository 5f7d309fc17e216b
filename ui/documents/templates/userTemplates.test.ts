import { describe, expect, it } from "vitest";
import { builtinTemplates } from "./builtinTemplates";
import { makeUserTemplate, newMapArgs, readUserTemplates, withoutTemplate } from "./userTemplates";

describe("reading the stored user templates", () => {
  it.each([
    ["an object", { id: "u1", name: "x" }],
    ["a text", "[]"],
    ["null", null],
    ["a number", 3],
  ])("%s instead of an array counts as no template", (_what, value) => {
    expect(readUserTemplates(value)).toEqual({ stored: [], records: [] });
  });

  it("skips malformed entries, keeps the rest under their own tab, and a delete keeps what it did not remove", () => {
    const stored = [
      null,
      "text",
      { id: 7, name: "숫자 id" },
      { id: "u2", name: "틀린 개요", markdown: 5 },
      { id: "u1", name: "팀 회의", layout: "timeline", theme: "bada", cat: "basic", markdown: "# 팀 회의" },
      { id: "u0", name: "설명 없음" },
    ];
    const { records } = readUserTemplates(stored);
    expect(records).toEqual([
      {
        id: "u1",
        name: "팀 회의",
        desc: "내가 만든 템플릿",
        layout: "timeline",
        theme: "bada",
        cat: "mine",
        markdown: "# 팀 회의",
      },
      {
        id: "u0",
        name: "설명 없음",
        desc: "내가 만든 템플릿",
        layout: "mindMap",
        theme: "dancheong",
        cat: "mine",
      },
    ]);
    expect(withoutTemplate(stored, "u1")).toEqual([stored[0], stored[1], stored[2], stored[3], stored[5]]);
  });
});

it("a new user template has its keys in the stored order and an outline even from an empty map", () => {
  const rec = makeUserTemplate({
    name: "주간",
    desc: "",
    layout: "mindMap",
    theme: "meok",
    markdown: "",
    now: 1700000000000,
  });
  expect(JSON.stringify(rec)).toBe(
    '{"id":"uloyw3v28","name":"주간","desc":"내가 만든 템플릿","layout":"mindMap","theme":"meok","cat":"mine","markdown":"# 주간","createdAt":1700000000000}',
  );
});

describe("the map a template starts", () => {
  it.each([
    ["an outline names the map after its root heading", builtinTemplates[1], "회의록", true],
    [
      "a root-only template passes its root and no outline",
      builtinTemplates.find((t) => t.id === "blank-org")!,
      "조직 이름",
      false,
    ],
    ["the blank template starts with 중심 주제", builtinTemplates[0], "중심 주제", false],
  ])("%s", (_what, tpl, title, hasOutline) => {
    const args = newMapArgs(tpl);
    expect(args).toMatchObject({ title, layout: tpl.layout, theme: tpl.theme });
    expect(args.markdown !== null).toBe(hasOutline);
  });

  it("a second-level heading is not the title; without a root heading the name is", () => {
    const tpl = { ...builtinTemplates[1], name: "이름", markdown: "## 가지\n#  뿌리  \n- 항목" };
    expect(newMapArgs(tpl).title).toBe("뿌리");
    expect(newMapArgs({ ...tpl, markdown: "## 가지" }).title).toBe("이름");
  });
});
