import { afterEach, describe, expect, it } from "vitest";
import type { NodeRecord } from "../engine";
import { filterChoices, filterVisibility, type NodeData, type NodeTest } from "./nodeFilter";

interface T {
  name: string;
  data: NodeData;
  children: T[];
}
const n = (name: string, data: NodeData = {}, children: T[] = []): T => ({ name, data, children });

//        root
//       /    \
//      a      b
//     / \      \
//   a1   a2    b1
//   |
//   a1x
const tree = () =>
  n("root", {}, [
    n("a", {}, [n("a1", { icon: ["priority_1"] }, [n("a1x")]), n("a2")]),
    n("b", { note: "메모" }, [n("b1", { icon: ["priority_3", "progress_8"] })]),
  ]);

const visibleNames = (test: NodeTest | null) => {
  const r = filterVisibility(
    tree(),
    (t) => t.children,
    (t) => t.data,
    test,
  );
  return { count: r.count, visible: [...r.visible].map((t) => t.name).sort() };
};

const choice = (label: string, root: NodeRecord | null = null, now = new Date()) => {
  const entry = filterChoices(root, now).find((e) => e.kind === "item" && e.label === label);
  if (!entry || entry.kind !== "item") throw new Error(`no filter ${label}`);
  return entry.test;
};

describe("node filter visibility", () => {
  it.each([
    // A match deep down keeps the path to it and everything under it.
    ["우선순위 높음", { count: 1, visible: ["a", "a1", "a1x", "root"] }],
    ["우선순위", { count: 2, visible: ["a", "a1", "a1x", "b", "b1", "root"] }],
    // A matching parent keeps its whole branch, not its siblings.
    ["메모 있음", { count: 1, visible: ["b", "b1", "root"] }],
    ["끝난 작업", { count: 1, visible: ["b", "b1", "root"] }],
    ["안 끝난 작업", { count: 0, visible: [] }],
  ])("%s", (label, expected) => {
    expect(visibleNames(choice(label))).toEqual(expected);
  });

  it("without a test everything stays clear and nothing is counted", () => {
    expect(visibleNames(null)).toEqual({
      count: 0,
      visible: ["a", "a1", "a1x", "a2", "b", "b1", "root"],
    });
  });
});

describe("filter choices from the map", () => {
  const root = {
    data: { text: "r", uid: "r" },
    children: [
      { data: { text: "x", uid: "x", bmapWho: "민지", tag: ["기획", { text: "디자인" }] }, children: [] },
      {
        data: { text: "y", uid: "y", bmapWho: "준호", tag: [{ text: "민지", bmap: true }, "기획"] },
        children: [],
      },
    ],
  } as unknown as NodeRecord;

  it("lists assignees and user tags under their headings, generated tags left out", () => {
    const labels = filterChoices(root, new Date()).map((e) =>
      e.kind === "heading" ? `[${e.label}]` : e.label,
    );
    expect(labels.slice(8)).toEqual(["[담당자]", "@민지", "@준호", "[태그]", "#기획", "#디자인"]);
    expect(choice("#디자인", root)({ tag: [{ text: "디자인" }] })).toBe(true);
    expect(choice("@준호", root)({ bmapWho: "민지" })).toBe(false);
  });

  it("has no headings for a map without assignees or tags", () => {
    expect(filterChoices(null, new Date()).some((e) => e.kind === "heading")).toBe(false);
  });
});

describe("due dates follow the local calendar", () => {
  const savedTz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedTz;
  });
  // 23:30 UTC on 10 March: already 11 March in Seoul, still 10 March in Los Angeles.
  const now = new Date("2026-03-10T23:30:00Z");
  it.each([
    ["Asia/Seoul", "마감 지남", "2026-03-10", true],
    ["America/Los_Angeles", "마감 지남", "2026-03-10", false],
    ["America/Los_Angeles", "마감 지남", "2026-03-09", true],
    ["Asia/Seoul", "7일 안 마감", "2026-03-11", true],
    ["Asia/Seoul", "7일 안 마감", "2026-03-18", true],
    ["America/Los_Angeles", "7일 안 마감", "2026-03-10", true],
    ["America/Los_Angeles", "7일 안 마감", "2026-03-18", false],
    ["Asia/Seoul", "7일 안 마감", "2026-03-19", false],
    ["Asia/Seoul", "마감 지남", "not a date", false],
    ["Asia/Seoul", "7일 안 마감", undefined, false],
  ])("%s: %s with due %s → %s", (tz, label, due, expected) => {
    process.env.TZ = tz;
    expect(choice(label, null, now)({ bmapDue: due })).toBe(expected);
  });
});
