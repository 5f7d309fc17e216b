import { describe, expect, it } from "vitest";
import type { NodeRecord } from "./engine";
import { mergeFields, mergeTrees } from "./treeMerge";

// A node whose text is its uid unless given as "uid=text".
const n = (spec: string, ...children: NodeRecord[]): NodeRecord => {
  const [uid, text = uid] = spec.split("=");
  return { data: { uid, text }, children };
};

/** The tree as "uid=text(children)" text, so a case reads in one line. */
const show = (node: NodeRecord): string => {
  const own = node.data.text === node.data.uid ? node.data.uid : `${node.data.uid}=${node.data.text}`;
  const kids = node.children ?? [];
  return kids.length ? `${own}(${kids.map(show).join(" ")})` : String(own);
};

const base = () => n("R", n("A", n("A1")), n("B"), n("C"));

describe("merging the user's edits onto a tree changed elsewhere", () => {
  it.each<[string, NodeRecord, NodeRecord, string, number]>([
    [
      "additions on both sides both stay",
      n("R", n("A", n("A1"), n("M")), n("B"), n("C")),
      n("R", n("A", n("A1")), n("B", n("T")), n("C")),
      "R(A(A1 M) B(T) C)",
      0,
    ],
    [
      "different nodes edited on each side",
      n("R", n("A=mine", n("A1")), n("B"), n("C")),
      n("R", n("A", n("A1")), n("B=theirs"), n("C")),
      "R(A=mine(A1) B=theirs C)",
      0,
    ],
    [
      "the same field edited on both sides: mine stays, counted",
      n("R", n("A=mine", n("A1")), n("B"), n("C")),
      n("R", n("A=theirs", n("A1")), n("B"), n("C")),
      "R(A=mine(A1) B C)",
      1,
    ],
    [
      "mine removed a node, theirs edited another",
      n("R", n("A", n("A1")), n("C")),
      n("R", n("A", n("A1=theirs")), n("B"), n("C")),
      "R(A(A1=theirs) C)",
      0,
    ],
    [
      "theirs removed a node mine edited: mine stays, counted",
      n("R", n("A", n("A1")), n("B=mine"), n("C")),
      n("R", n("A", n("A1")), n("C")),
      "R(A(A1) B=mine C)",
      1,
    ],
    [
      "theirs removed a node mine left alone",
      n("R", n("A", n("A1=mine")), n("B"), n("C")),
      n("R", n("A", n("A1")), n("C")),
      "R(A(A1=mine) C)",
      0,
    ],
    [
      "mine moved a node that theirs renamed",
      n("R", n("A", n("A1"), n("C")), n("B")),
      n("R", n("A", n("A1")), n("B"), n("C=theirs")),
      "R(A(A1 C=theirs) B)",
      0,
    ],
    [
      "mine removed a node under which theirs added one: counted",
      n("R", n("B"), n("C")),
      n("R", n("A", n("A1"), n("T")), n("B"), n("C")),
      "R(B C)",
      1,
    ],
    [
      "a new branch of mine keeps its own children and order",
      n("R", n("A", n("A1")), n("N", n("N1"), n("N2")), n("B"), n("C")),
      n("R=theirs", n("A", n("A1")), n("B"), n("C")),
      "R=theirs(A(A1) N(N1 N2) B C)",
      0,
    ],
    // Theirs removed a topic next to one mine added, removed or moved: the topic itself is not mine.
    [
      "mine removed a node, theirs removed the next one",
      n("R", n("A", n("A1")), n("C")),
      n("R", n("A", n("A1")), n("B")),
      "R(A(A1))",
      0,
    ],
    [
      "mine added a node, theirs removed the next one",
      n("R", n("A", n("A1")), n("X"), n("B"), n("C")),
      n("R", n("A", n("A1")), n("C")),
      "R(A(A1) X C)",
      0,
    ],
    [
      "mine moved a node to the end, theirs removed the one that now comes first",
      n("R", n("B"), n("C"), n("A", n("A1"))),
      n("R", n("A", n("A1")), n("C")),
      "R(C A(A1))",
      0,
    ],
    [
      "theirs removed a node mine moved: mine stays, counted",
      n("R", n("C"), n("A", n("A1")), n("B")),
      n("R", n("A", n("A1")), n("B")),
      "R(C A(A1) B)",
      1,
    ],
    [
      "theirs removed a node mine moved under another: mine stays, counted",
      n("R", n("A", n("A1"), n("B")), n("C")),
      n("R", n("A", n("A1")), n("C")),
      "R(A(A1 B) C)",
      1,
    ],
    [
      "theirs removed a node under which mine added one: counted",
      n("R", n("A", n("A1")), n("B"), n("C", n("N"))),
      n("R", n("A", n("A1")), n("B")),
      "R(A(A1) B C(N))",
      1,
    ],
    // Mine removed a topic into which theirs moved topics the user's side still has or added: those
    // stay where mine has them, and the move is overruled.
    [
      "mine removed a node, theirs moved another under it: the moved one stays, counted",
      n("R", n("A", n("A1")), n("C")),
      n("R", n("A", n("A1")), n("B", n("C"))),
      "R(A(A1) C)",
      1,
    ],
    [
      "mine removed a node, theirs renamed another and moved it under it",
      n("R", n("A", n("A1")), n("C")),
      n("R", n("A", n("A1")), n("B", n("C=theirs"))),
      "R(A(A1) C=theirs)",
      1,
    ],
    [
      "mine removed a node and added under another, theirs moved that one under it",
      n("R", n("A", n("A1"), n("M")), n("C")),
      n("R", n("B", n("A", n("A1"))), n("C")),
      "R(A(A1 M) C)",
      1,
    ],
    [
      "mine removed a node, theirs moved two levels under it, one beside a topic of theirs",
      n("R", n("A", n("A1")), n("C")),
      n("R", n("B", n("T", n("A1")), n("C")), n("A")),
      "R(A(A1) C)",
      1,
    ],
  ])("%s", (_name, mine, theirs, expected, conflicts) => {
    const before = JSON.stringify(theirs);
    const result = mergeTrees(base(), mine, theirs);
    expect(show(result.tree)).toBe(expected);
    expect(result.conflicts).toBe(conflicts);
    expect(JSON.stringify(theirs)).toBe(before);
  });

  // A branch: X holds D, which holds the leaves L1 and L2; Y beside it.
  const branch = () => n("R", n("X", n("D", n("L1"), n("L2"))), n("Y"));
  it.each<[string, NodeRecord, NodeRecord, string, number]>([
    [
      "mine moved a topic out of one theirs removed: it keeps what mine has under it, counted",
      n("R", n("X"), n("Y", n("D", n("L1"), n("L2")))),
      n("R", n("Y")),
      "R(Y(D(L1 L2)))",
      1,
    ],
    [
      "mine moved a topic theirs removed: it keeps what mine has under it, counted",
      n("R", n("X"), n("Y", n("D", n("L1"), n("L2")))),
      n("R", n("X"), n("Y")),
      "R(X Y(D(L1 L2)))",
      1,
    ],
    [
      "mine moved a topic out of one theirs removed, theirs moved one of its leaves first",
      n("R", n("X"), n("Y", n("D", n("L1"), n("L2")))),
      n("R", n("Y", n("L1"))),
      "R(Y(D(L2) L1))",
      1,
    ],
    [
      "mine moved a topic, theirs removed a leaf under it",
      n("R", n("X"), n("Y", n("D", n("L1"), n("L2")))),
      n("R", n("X", n("D", n("L2"))), n("Y")),
      "R(X Y(D(L2)))",
      0,
    ],
  ])("%s", (_name, mine, theirs, expected, conflicts) => {
    const result = mergeTrees(branch(), mine, theirs);
    expect(show(result.tree)).toBe(expected);
    expect(result.conflicts).toBe(conflicts);
  });

  // A summary spanning A's two children, and one of A's own (without range); B beside it.
  const summed = (...kids: NodeRecord[]) => {
    const a = n("A", ...kids);
    a.data.generalization = [
      { text: "span", uid: "g1", range: [0, 1] },
      { text: "own", uid: "g2" },
    ];
    return a;
  };
  const summaries = (tree: NodeRecord) =>
    ((tree.children![0].data.generalization ?? []) as Array<{ text: string }>).map((g) => g.text);
  it.each<[string, NodeRecord, NodeRecord, string, string[]]>([
    [
      "theirs removed one of the children a summary spans: the summary goes, one without range stays",
      n("R", summed(n("A1"), n("A2")), n("B=mine")),
      n("R", summed(n("A1")), n("B")),
      "R(A(A1) B=mine)",
      ["own"],
    ],
    [
      "theirs removed one, mine added one beside it: the summary still fits and stays",
      n("R", summed(n("A1"), n("A2"), n("M")), n("B")),
      n("R", summed(n("A1")), n("B")),
      "R(A(A1 M) B)",
      ["span", "own"],
    ],
    [
      "theirs removed both, mine changed one: that one comes back, the summary of two goes",
      n("R", summed(n("A1"), n("A2=mine")), n("B")),
      n("R", summed(), n("B")),
      "R(A(A2=mine) B)",
      ["own"],
    ],
  ])("summaries over removed topics: %s", (_name, mine, theirs, expected, kept) => {
    const result = mergeTrees(n("R", summed(n("A1"), n("A2")), n("B")), mine, theirs);
    expect(show(result.tree)).toBe(expected);
    expect(summaries(result.tree)).toEqual(kept);
  });

  it("a selection mark is not an edit", () => {
    const mine = base();
    mine.children![1].data.isActive = true;
    const theirs = n("R", n("A", n("A1")), n("B=theirs"), n("C"));
    const result = mergeTrees(base(), mine, theirs);
    expect(show(result.tree)).toBe("R(A(A1) B=theirs C)");
    expect(result.conflicts).toBe(0);
  });

  // A field being typed in (B's text, or its note): what is typed will become its value when written.
  const withNote = (node: NodeRecord, note: string) => ((node.data.note = note), node);
  it.each<[string, string, NodeRecord, string, number]>([
    ["theirs removed it: it stays, counted", "text", n("R", n("A", n("A1")), n("C")), "R(A(A1) B C)", 1],
    [
      "theirs changed its text: counted",
      "text",
      n("R", n("A", n("A1")), n("B=theirs"), n("C")),
      "R(A(A1) B=theirs C)",
      1,
    ],
    [
      "theirs changed another node",
      "text",
      n("R", n("A=theirs", n("A1")), n("B"), n("C")),
      "R(A=theirs(A1) B C)",
      0,
    ],
    [
      "theirs changed the note typed in: counted",
      "note",
      n("R", n("A", n("A1")), withNote(n("B"), "theirs"), n("C")),
      "R(A(A1) B C)",
      1,
    ],
    [
      "theirs changed its text while its note is typed in",
      "note",
      n("R", n("A", n("A1")), n("B=theirs"), n("C")),
      "R(A(A1) B=theirs C)",
      0,
    ],
  ])("the field being typed in: %s", (_name, field, theirs, expected, conflicts) => {
    const result = mergeTrees(base(), base(), theirs, [{ uid: "B", field }]);
    expect(show(result.tree)).toBe(expected);
    expect(result.conflicts).toBe(conflicts);
  });
});

describe("merging the map's own fields", () => {
  const fields = (layout: string, id: string, font = "f") => ({ layout, id, font });
  it.each([
    ["mine changed one, theirs nothing", fields("org", "a"), fields("mind", "a"), fields("org", "a"), 0],
    ["theirs changed one, mine nothing", fields("mind", "a"), fields("org", "a"), fields("org", "a"), 0],
    ["each changed another", fields("org", "a"), fields("mind", "b"), fields("org", "b"), 0],
    ["both changed one alike", fields("org", "a"), fields("org", "a"), fields("org", "a"), 0],
    [
      "both changed one differently: mine stays, counted",
      fields("org", "a"),
      fields("fish", "b", "g"),
      fields("org", "b", "g"),
      1,
    ],
  ])("%s", (_name, mine, theirs, expected, conflicts) => {
    expect(mergeFields(fields("mind", "a"), mine, theirs)).toEqual({ fields: expected, conflicts });
  });
});
