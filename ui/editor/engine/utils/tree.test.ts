import { describe, expect, it } from "vitest";
import { copyRenderTree, copyRenderTreeInParts, linkLiveNode } from "./tree";
import type { NodeRecord } from "./types";

/** What a tree copy must equal: a JSON round trip, then run-time keys dropped and flags cleared. */
function reference(root: NodeRecord, removeActive: boolean): NodeRecord {
  const out = JSON.parse(JSON.stringify(root)) as NodeRecord;
  const drop = (o: Record<string, unknown>) => {
    for (const k of Object.keys(o)) if (k.startsWith("_")) delete o[k];
  };
  const visit = (n: NodeRecord) => {
    drop(n as unknown as Record<string, unknown>);
    if (!n.data) n.data = {};
    else drop(n.data);
    if (removeActive) {
      n.data.isActive = false;
      const g = n.data.generalization;
      for (const e of g ? (Array.isArray(g) ? g : [g]) : []) e.isActive = false;
    }
    if (!Array.isArray(n.children)) n.children = [];
    n.children.forEach(visit);
  };
  visit(out);
  return out;
}

function fixture(): NodeRecord {
  const child: NodeRecord = {
    data: {
      text: "b",
      uid: "b",
      isActive: true,
      _runtime: 1,
      missing: undefined,
      nan: NaN,
      when: new Date(0),
      fn: () => 1,
      tag: ["x", { text: "y", style: { color: "#fff", none: undefined } }],
      generalization: [
        { text: "s", uid: "s1", isActive: true },
        { text: "t", uid: "s2" },
      ],
    },
    children: [{ children: undefined } as unknown as NodeRecord, { data: null } as unknown as NodeRecord],
  };
  linkLiveNode(child, { huge: "live node" });
  return {
    _meta: "run-time",
    inserting: true,
    data: { text: "root", uid: "r", expand: true, generalization: { text: "g", uid: "g", isActive: true } },
    children: [child],
  } as unknown as NodeRecord;
}

describe("copyRenderTree", () => {
  it.each([true, false])("gives what a JSON round trip gives (removeActive %s)", (removeActive) => {
    const tree = fixture();
    const copy = copyRenderTree(tree, removeActive);
    // Same text, key order included: undo snapshots are compared as text.
    expect(JSON.stringify(copy)).toBe(JSON.stringify(reference(tree, removeActive)));
    expect(copy).toEqual(reference(tree, removeActive));
  });

  it.each([true, false])("made in parts, gives the same text (removeActive %s)", async (removeActive) => {
    const tree = fixture();
    // A long list is cut between parts as well.
    for (let i = 0; i < 5; i++) tree.children!.push({ data: { text: `n${i}` }, children: [] });
    let pauses = 0;
    // A budget below zero pauses after every record.
    const copy = await copyRenderTreeInParts(tree, removeActive, async () => (++pauses, true), -1);
    expect(JSON.stringify(copy)).toBe(JSON.stringify(copyRenderTree(tree, removeActive)));
    expect(pauses).toBeGreaterThanOrEqual(8);
  });

  it("made in parts, is given up when a pause answers that the tree may have changed", async () => {
    const tree = fixture();
    expect(await copyRenderTreeInParts(tree, true, async () => false, -1)).toBeNull();
  });

  it("shares nothing with the tree it copied", () => {
    const tree = fixture();
    const copy = copyRenderTree(tree, true);
    const tags = copy.children![0].data.tag as Array<{ style: { color: string } }>;
    tags[1].style.color = "#000";
    copy.children![0].children!.push({ data: {}, children: [] });
    expect((tree.children![0].data.tag as Array<{ style: { color: string } }>)[1].style.color).toBe("#fff");
    expect(tree.children![0].children).toHaveLength(2);
    expect(tree.children![0].data.isActive).toBe(true);
  });
});
