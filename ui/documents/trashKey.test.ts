import { describe, expect, it } from "vitest";
import { trashKeyOf, type TrashEntry } from "./trashKey";

const entry = (key: string, deletedAt: number): TrashEntry => ({ key, title: key, deletedAt, nodeCount: 1 });

describe("trashKeyOf", () => {
  it.each([
    ["회의", [entry("회의-2-300", 300), entry("회의-100", 100)], "회의-100"],
    ["회의", [entry("회의-100", 100), entry("회의-200", 200)], "회의-200"],
    ["회의", [entry("회의-2-300", 300)], null],
    ["회의", [entry("회의 (2)-300", 300), entry("회의-", 1), entry("회의-12x", 1)], null],
    ["a.b", [entry("axb-1", 1)], null],
    ["a.b", [entry("a.b-7", 7)], "a.b-7"],
    ["회의-2", [entry("회의-2-300", 300), entry("회의-100", 100)], "회의-2-300"],
    ["x", [], null],
  ])("%s in %j → %s", (id, entries, key) => {
    expect(trashKeyOf(entries, id)).toBe(key);
  });
});
