// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";
import { collectMatches, Search } from "./Search";

MindMap.usePlugin(Search);

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const node = (uid: string, text: string, children: NodeRecord[] = [], extra = {}): NodeRecord => ({
  data: { uid, text, ...extra },
  children,
});

// Breadth-first: the second-level "보고 b" comes before the deeper "보고 a".
const reports = node("R", "중심", [
  node("A", "첫 가지", [node("A1", "보고 a")], { expand: false }),
  node("B", "보고 b"),
  node("C", "주간 보고", [], { generalization: [{ uid: "S", text: "요약 보고" }] }),
]);

describe("collecting matches", () => {
  const uids = (list: ReturnType<typeof collectMatches>) =>
    list.map((m) =>
      "owner" in m ? `summary of ${(m.owner as NodeRecord).data.uid}` : (m as NodeRecord).data.uid,
    );
  it.each<[string, NodeRecord, string, string[]]>([
    ["breadth-first, a summary right after its owner", reports, "보고", ["B", "C", "summary of C", "A1"]],
    ["case-sensitive", node("R", "AI 계획", [node("a", "ai")]), "AI", ["R"]],
    ["empty text finds nothing", reports, "", []],
    [
      "HTML read only for rich text",
      node("R", "<b>x</b>", [node("h", "<b>x</b>", [], { richText: true })]),
      "b>",
      ["R"],
    ],
    [
      "rich text matched by its plain text",
      node("R", "r", [node("h", "<p>a<b>b</b></p>", [], { richText: true })]),
      "ab",
      ["h"],
    ],
  ])("%s", (_name, root, text, expected) => {
    expect(uids(collectMatches(root, text))).toEqual(expected);
  });
});

async function open(data: NodeRecord) {
  const { mindMap } = createEngine(data, { layout: "logicalStructure" });
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

const selected = (mm: MindMap) => mm.renderer.activeNodeList.map((n) => n.uid);

async function enter(mm: MindMap, text: string) {
  (mm["search"] as Search).search(text);
  await settle(mm);
  return selected(mm)[0];
}

describe("stepping through matches", () => {
  it("goes breadth-first, opens a collapsed branch as one undo step, and wraps", async () => {
    const mm = await open(reports);
    const infos: Array<[number, number]> = [];
    mm.on("search_info_change", (i) => infos.push([i.currentIndex, i.total]));
    const steps = [];
    for (let i = 0; i < 5; i++) steps.push(await enter(mm, "보고"));
    // The summary is reached through its owner; the fifth Enter wraps to the first match.
    expect(steps).toEqual(["B", "C", "C", "A1", "B"]);
    expect(infos.map((i) => i[0])).toEqual([0, 1, 2, 3, 0]);
    expect(infos.every((i) => i[1] === 4)).toBe(true);
    expect(mm.renderer.findNodeByUid("A1")).not.toBeNull();
    mm.execCommand("BACK");
    await settle(mm);
    expect(mm.getData()!.children![0].data.expand).toBe(false);
  });

  it("starts again at the first match after the map was edited between two Enters", async () => {
    const mm = await open(reports);
    await enter(mm, "보고");
    await enter(mm, "보고");
    mm.execCommand("SET_NODE_TEXT", mm.renderer.findNodeByUid("R")!, "다른 중심");
    await settle(mm);
    expect(await enter(mm, "보고")).toBe("B");
  });

  it("ends: no matches, index −1, and an empty text ends too", async () => {
    const mm = await open(reports);
    const search = mm["search"] as Search;
    await enter(mm, "보고");
    search.search("");
    expect([search.isSearching, search.matchNodeList.length, search.currentIndex]).toEqual([false, 0, -1]);
  });
});
