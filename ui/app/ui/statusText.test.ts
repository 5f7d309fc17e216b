import { describe, expect, it } from "vitest";
import { selectionOf, sliderValue, statusLeft, withKeys, zoomPercent } from "./statusText";

describe("status bar texts", () => {
  const none = selectionOf([]);
  const base = { message: null, actionLabel: null, selection: none, mapOpen: true, helpKeys: "F1" };
  it.each([
    [
      "a message wins",
      { ...base, message: "저장했습니다", selection: selectionOf(["a"]) },
      { kind: "message", text: "저장했습니다", actionLabel: null },
    ],
    [
      "one node selected",
      { ...base, selection: selectionOf(["중심 주제"]) },
      { kind: "text", text: "선택: 중심 주제" },
    ],
    [
      "three nodes selected",
      { ...base, selection: selectionOf(["a", "b", "c"]) },
      { kind: "text", text: "선택: 3개 주제" },
    ],
    [
      "a map open, nothing selected",
      base,
      { kind: "text", text: "주제를 고르고 Tab 하위 · Enter 같은 단계 · 글자 입력 편집 · F1 단축키" },
    ],
    ["no map", { ...base, mapOpen: false }, { kind: "none" }],
  ])("%s", (_name, input, expected) => {
    expect(statusLeft(input)).toEqual(expected);
  });

  it("counts the selection", () => {
    expect(selectionOf([])).toEqual({ count: 0, text: "" });
    expect(selectionOf(["x", "y"])).toEqual({ count: 2, text: "2개 주제" });
  });

  it.each([
    [0.12, 12, 20],
    [4.5, 450, 300],
    [1.256, 126, 126],
    [1, 100, 100],
  ])("scale %s reads %s percent and puts the slider at %s", (scale, percent, slider) => {
    expect(zoomPercent(scale)).toBe(percent);
    expect(sliderValue(zoomPercent(scale))).toBe(slider);
  });

  it("puts the keys after a label only when there are keys", () => {
    expect(withKeys("확대", "Ctrl+=")).toBe("확대 (Ctrl+=)");
    expect(withKeys("확대", undefined)).toBe("확대");
  });
});
