import { describe, expect, test } from "vitest";
import { parseActions, richParagraphs, splitAnswer, titleOfOutline } from "./answer";

describe("splitAnswer", () => {
  test.each([
    [
      "text around a map-add block",
      "앞 설명\n```map-add\n- 가\n  - 나\n```\n뒤 설명",
      [
        { type: "text", text: "앞 설명\n" },
        { type: "map-add", body: "- 가\n  - 나\n" },
        { type: "text", text: "\n뒤 설명" },
      ],
    ],
    [
      "a block without its closing fence runs to the end",
      "보세요\n```map-replace extra words\n# 새 맵\n## 가지",
      [
        { type: "text", text: "보세요\n" },
        { type: "map-replace", body: "# 새 맵\n## 가지" },
      ],
    ],
    ["a block of another kind is plain code", '```json\n{"a":1}\n```', [{ type: "code", body: '{"a":1}\n' }]],
    [
      "an opening fence still without its line feed stays text",
      "글 ```map-a",
      [{ type: "text", text: "글 ```map-a" }],
    ],
    [
      "blank text between blocks is left out",
      "```map-add\n- 가\n```\n\n",
      [{ type: "map-add", body: "- 가\n" }],
    ],
  ])("%s", (_name, answer, parts) => {
    expect(splitAnswer(answer)).toEqual(parts);
  });

  test("an app-action block carries its parsed list", () => {
    const [part] = splitAnswer('```app-action\n{"type":"open_map","map":"가"}\n```');
    expect(part).toEqual({
      type: "app-action",
      body: '{"type":"open_map","map":"가"}\n',
      actions: [{ type: "open_map", map: "가" }],
    });
  });
});

test.each([
  ["an array is the list", '[{"type":"a"},{"type":"b"}]', [{ type: "a" }, { type: "b" }]],
  ["an object with actions is that list", '{"actions":[{"type":"a"}]}', [{ type: "a" }]],
  ["one object is one action", '{"type":"a"}', [{ type: "a" }]],
  ["text that is not JSON is no list", "폴더 만들기", null],
  ["a bare number is no list", "3", null],
])("parseActions: %s", (_name, body, list) => {
  expect(parseActions(body)).toEqual(list);
});

describe("richParagraphs", () => {
  test("lists lose their markers and indent by pairs of blanks; bold runs are marked", () => {
    expect(richParagraphs("- **굵게** 보통\n  1) 안쪽\n   • 세 칸")).toEqual([
      {
        type: "list",
        items: [
          {
            indent: 0,
            spans: [
              { text: "굵게", bold: true },
              { text: " 보통", bold: false },
            ],
          },
          { indent: 14, spans: [{ text: "안쪽", bold: false }] },
          { indent: 14, spans: [{ text: "세 칸", bold: false }] },
        ],
      },
    ]);
  });

  test("paragraphs split at blank lines; headings lose their hashes; other text keeps its lines", () => {
    expect(richParagraphs("\n### 제목\n\n\n첫 줄\n- 목록 아님\n")).toEqual([
      { type: "heading", lines: [[{ text: "제목", bold: false }]] },
      {
        type: "lines",
        lines: [[{ text: "첫 줄", bold: false }], [{ text: "- 목록 아님", bold: false }]],
      },
    ]);
  });

  test("five hashes or a hash without a blank are not headings", () => {
    expect(richParagraphs("##### 다섯").map((p) => p.type)).toEqual(["lines"]);
    expect(richParagraphs("#붙임").map((p) => p.type)).toEqual(["lines"]);
  });
});

test.each([
  ["the first top heading wins over the topic", "## 가지\n# 제주 여행 계획\n- 가", "카페", "제주 여행 계획"],
  ["without a heading the topic", "- 가", "  카페 창업 ", "카페 창업"],
  ["without either the default", "- 가", " ", "AI 마인드맵"],
])("titleOfOutline: %s", (_name, outline, topic, title) => {
  expect(titleOfOutline(outline, topic)).toBe(title);
});
