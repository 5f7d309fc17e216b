import { describe, expect, it } from "vitest";
import { treeJsonInParts } from "./treeJson";

const leaf = (text: string, extra: Record<string, unknown> = {}) => ({
  data: { text, ...extra },
  children: [],
});

describe("treeJsonInParts", () => {
  // Each case is compared with JSON.stringify's own text.
  const cases: Array<[string, unknown]> = [
    ["no tree", undefined],
    ["null", null],
    ["a record without children", { data: { text: "a" }, children: [] }],
    [
      "nested records, keys in their own order, children before and after other keys",
      {
        children: [leaf("b"), { data: { text: "c" }, children: [leaf("d")], style: { x: 1 } }],
        data: { text: "a", uid: "r" },
        engineVersion: "1",
      },
    ],
    [
      "values JSON leaves out or writes as null",
      {
        data: { text: "a", gone: undefined, fn: () => 1, nan: NaN, list: [undefined, 1] },
        skip: undefined,
        children: [leaf("b"), undefined, "plain", { toJSON: () => "own" }],
      },
    ],
    ["text that must be escaped", leaf('따옴표 " 와 \\ 줄\n바꿈 \u2028 <b>')],
    ["a record with its own toJSON is written by it", { children: [], toJSON: () => ({ own: true }) }],
  ];
  // Written whole by JSON.stringify (the default for small trees), and opened record by record.
  it.each(cases)("%s", async (_name, tree) => {
    const expected = JSON.stringify(tree) ?? "null";
    expect(await treeJsonInParts(tree, async () => undefined)).toBe(expected);
    expect(await treeJsonInParts(tree, async () => undefined, 8, 1)).toBe(expected);
  });

  it("waits for the pause between parts of a large tree, and is whole after them", async () => {
    const root = { data: { text: "root" }, children: [] as unknown[] };
    let parent = root;
    for (let i = 0; i < 2000; i++) {
      const child = leaf(`n${i}`, { uid: String(i) }) as { data: unknown; children: unknown[] };
      parent.children.push(child);
      if (i % 3 === 0) parent = child as typeof root;
    }
    let pauses = 0;
    const text = await treeJsonInParts(root, async () => void pauses++, 0);
    expect(pauses).toBeGreaterThan(10);
    expect(text).toBe(JSON.stringify(root));
  });
});
