import { describe, expect, it } from "vitest";
import type { NodeRecord } from "../engine";
import { applyOp, flattenRows, newOutlineUid, type OutlineOp } from "./outlineOps";

/** "R(A(A1 A2) B C D)" style: a name, then its children in brackets. */
function parse(text: string): NodeRecord {
  const tokens = text.match(/[^\s()]+|[()]/g)!;
  let i = 0;
  const node = (): NodeRecord => {
    const uid = tokens[i++];
    const rec: NodeRecord = { data: { text: uid, uid }, children: [] };
    if (tokens[i] === "(") {
      i++;
      while (tokens[i] !== ")") rec.children!.push(node());
      i++;
    }
    return rec;
  };
  return node();
}

function show(n: NodeRecord): string {
  const kids = n.children ?? [];
  return String(n.data.uid) + (kids.length ? `(${kids.map(show).join(" ")})` : "");
}

describe("outline edits", () => {
  it.each<[string, string, OutlineOp, string]>([
    [
      "Enter on the root adds a first child",
      "R(A B)",
      { kind: "enter", uid: "R", newUid: "N", asChild: true },
      "R(N A B)",
    ],
    [
      "Enter on a leaf adds the next sibling",
      "R(A B)",
      { kind: "enter", uid: "A", newUid: "N", asChild: false },
      "R(A N B)",
    ],
    [
      "Enter on a folded node: a sibling, its children stay",
      "R(A(A1) B)",
      { kind: "enter", uid: "A", newUid: "N", asChild: false },
      "R(A(A1) N B)",
    ],
    ["Tab: last child of the previous sibling", "R(A(A1) B)", { kind: "indent", uid: "B" }, "R(A(A1 B))"],
    ["Tab on a first child does nothing", "R(A B)", { kind: "indent", uid: "A" }, "R(A B)"],
    [
      "Shift+Tab: the following siblings become its last children",
      "R(P(A B(B1) C D))",
      { kind: "outdent", uid: "B" },
      "R(P(A) B(B1 C D))",
    ],
    ["Shift+Tab on a first-level node does nothing", "R(A B)", { kind: "outdent", uid: "A" }, "R(A B)"],
    [
      "Backspace: the children take the node's place",
      "R(A X(X1 X2) B)",
      { kind: "remove", uid: "X" },
      "R(A X1 X2 B)",
    ],
    ["the root is never removed", "R(A)", { kind: "remove", uid: "R" }, "R(A)"],
    ["Alt+Up swaps with the previous sibling", "R(A B C)", { kind: "swap", uid: "B", dir: -1 }, "R(B A C)"],
    ["Alt+Down at the end does nothing", "R(A B)", { kind: "swap", uid: "B", dir: 1 }, "R(A B)"],
    ["a uid that is gone does nothing", "R(A)", { kind: "indent", uid: "Z" }, "R(A)"],
  ])("%s", (_name, before, op, after) => {
    const tree = parse(before);
    const { tree: next, changed } = applyOp(tree, op);
    expect(show(next)).toBe(after);
    expect(changed).toBe(before !== after);
    expect(show(tree)).toBe(before);
  });

  it("typing sets plain text and clears rich text", () => {
    const tree: NodeRecord = { data: { uid: "R", text: "<b>x</b>", richText: true }, children: [] };
    expect(applyOp(tree, { kind: "text", uid: "R", text: "y" }).tree.data).toMatchObject({
      text: "y",
      richText: false,
    });
  });
});

describe("rows", () => {
  it("are depth-first with depths, and leave out the children of folded rows", () => {
    const rows = flattenRows(parse("R(A(A1(A11)) B(B1))"), new Set(["A1", "B"]));
    expect(rows.map((r) => `${r.node.data.uid}:${r.depth}:${r.parent?.data.uid ?? "-"}`)).toEqual([
      "R:0:-",
      "A:1:R",
      "A1:2:A",
      "B:1:R",
    ]);
  });
});

it("new uids are 12 lowercase hexadecimal digits", () => {
  const uids = Array.from({ length: 20 }, newOutlineUid);
  for (const uid of uids) expect(uid).toMatch(/^[0-9a-f]{12}$/);
  expect(new Set(uids).size).toBe(20);
});
