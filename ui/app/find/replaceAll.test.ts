import { expect, test } from "vitest";
import type { NodeRecord } from "../../editor/engine";
import { countMatches, replaceInTree } from "./replaceAll";

const node = (text: string, children: NodeRecord[] = [], richText = false): NodeRecord => ({
  data: { text, ...(richText ? { richText: true } : {}) },
  children,
});

const map = () => node("cab", [node("Apple"), node("banana", [node("x<y>z"), node("<b>an</b>t", [], true)])]);

const titles = (rec: NodeRecord): string[] => [
  String(rec.data.text),
  ...(rec.children ?? []).flatMap(titles),
];

test.each([
  ["a", 3],
  ["A", 1],
  ["an", 2],
  ["<y>", 1],
  ["<b>", 0],
  ["", 0],
])("%j is found in %i topics", (find, n) => {
  expect(countMatches(map(), find)).toBe(n);
});

test.each([
  ["an", "AN", 2, ["cab", "Apple", "bANANa", "x<y>z", "ANt"]],
  ["a", "", 3, ["cb", "Apple", "bnn", "x<y>z", "nt"]],
  ["<y>", "-", 1, ["cab", "Apple", "banana", "x-z", "<b>an</b>t"]],
  ["aa", "b", 0, ["cab", "Apple", "banana", "x<y>z", "<b>an</b>t"]],
  ["", "!", 0, ["cab", "Apple", "banana", "x<y>z", "<b>an</b>t"]],
])("replacing %j by %j changes %i topics", (find, by, n, after) => {
  const tree = map();
  expect(replaceInTree(tree, find, by)).toBe(n);
  expect(titles(tree)).toEqual(after);
});

test("occurrences do not overlap, and a rich title ends as plain text", () => {
  const tree = node("aaa", [node("<i>aa</i>", [], true)]);
  replaceInTree(tree, "aa", "b");
  expect(titles(tree)).toEqual(["ba", "b"]);
  expect(tree.children![0].data.richText).toBe(false);
});
