// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEngine, renderEnd, tree } from "../editor/engine/testing/engineFixture";
import type { MindMap, NodeRecord } from "../editor/engine";
import { parseOutlineMarkdown } from "../bridge/previewOutline";
import { AiError } from "./errors";

// The model's answer, as a plain function: each test sets it.
let answer: () => Promise<string> = async () => "";
const calls: unknown[][] = [];
vi.mock("./operations", () => ({
  nodeAction: (...a: unknown[]) => {
    calls.push(a);
    return answer();
  },
}));
const { runNodeAiAction, insertAiMarkdown, replaceMapFromMarkdown } = await import("./nodeActions");

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function openMap(data: NodeRecord) {
  const { mindMap } = createEngine(data);
  engines.push(mindMap);
  await renderEnd(mindMap);
  await mindMap.whenSettled();
  return mindMap;
}

function makeHost(engine: MindMap, mapId = "map-1") {
  const host = {
    engine: engine as MindMap | null,
    mapId,
    openMapId: () => host.mapId,
    notify: vi.fn(),
    setAiBusy: vi.fn(),
    setStatus: vi.fn(),
    markdownToTree: async (md: string, title: string) => parseOutlineMarkdown(md, title),
    fitAfterRender: vi.fn(),
  };
  return host;
}

const texts = (n: NodeRecord | undefined): unknown =>
  n ? [n.data.text, ...(n.children?.length ? [n.children.map(texts)] : [])] : null;

beforeEach(() => {
  calls.length = 0;
});

describe("runNodeAiAction", () => {
  it("adds three items with their sub-items under the selected node, counts 3 and offers undo", async () => {
    const mm = await openMap(tree(["R", [["A", ["A1"]], "B"]]));
    const host = makeHost(mm);
    mm.renderer.addNodeToActiveList(mm.renderer.findNodeByUid("A")!);
    answer = async () => "- 가\n  - 가1\n- 나\n- 다";
    await runNodeAiAction(host, "examples");
    await mm.whenSettled();
    expect(calls[0].slice(0, 4)).toEqual(["examples", ["R", "A"], ["A1"], "- R\n  - A\n    - A1\n  - B\n"]);
    expect(host.setStatus).toHaveBeenCalledWith("'A' 주제를 AI가 예시를 찾는 중…");
    expect(texts(mm.getData()!.children![0])).toEqual(["A", [["A1"], ["가", [["가1"]]], ["나"], ["다"]]]);
    const [message, options] = host.notify.mock.calls[0];
    expect(message).toBe("'A' 아래에 3개 주제를 추가했습니다");
    expect(host.setAiBusy.mock.calls).toEqual([[true], [false]]);
    options.action.run();
    await mm.whenSettled();
    expect(texts(mm.getData()!.children![0])).toEqual(["A", [["A1"]]]);
  });

  it("a single heading becomes one new topic with its items below it", async () => {
    const mm = await openMap(tree(["R", []]));
    const host = makeHost(mm);
    answer = async () => "# 묶음\n- 하나\n- 둘";
    await runNodeAiAction(host);
    await mm.whenSettled();
    expect(texts(mm.getData()!)).toEqual(["R", [["묶음", [["하나"], ["둘"]]]]]);
  });

  it.each([
    ["another map was opened", (h: ReturnType<typeof makeHost>) => (h.mapId = "map-2")],
    [
      "the node was deleted",
      (h: ReturnType<typeof makeHost>) =>
        h.engine!.execCommand("REMOVE_NODE", [h.engine!.renderer.findNodeByUid("A")!]),
    ],
  ])("inserts nothing and says so when %s while the model answered", async (_name, change) => {
    const mm = await openMap(tree(["R", ["A"]]));
    const host = makeHost(mm);
    mm.renderer.addNodeToActiveList(mm.renderer.findNodeByUid("A")!);
    answer = async () => {
      change(host);
      await mm.whenSettled();
      return "- 새것";
    };
    await runNodeAiAction(host);
    await mm.whenSettled();
    expect(JSON.stringify(mm.getData())).not.toContain("새것");
    expect(host.notify).toHaveBeenCalledWith("'A' 주제가 열린 맵에 없어 AI 답을 넣지 않았습니다", {
      error: true,
    });
    expect(host.setAiBusy).toHaveBeenLastCalledWith(false);
  });

  it("a failure clears the status and shows its message", async () => {
    const mm = await openMap(tree(["R", []]));
    const host = makeHost(mm);
    answer = async () => {
      throw new AiError("사용할 AI가 없습니다.");
    };
    await runNodeAiAction(host, "questions");
    expect(host.setStatus).toHaveBeenLastCalledWith("");
    expect(host.notify).toHaveBeenCalledWith("사용할 AI가 없습니다.", { error: true });
    expect(host.setAiBusy).toHaveBeenLastCalledWith(false);
  });
});

describe("chat answers into the map", () => {
  it("map-add inserts under the selection; a model's markup stays text", async () => {
    const mm = await openMap(tree(["R", []]));
    const host = makeHost(mm);
    expect(await insertAiMarkdown(host, "- <img src=x onerror=alert(1)>\n- 둘")).toBe(2);
    await mm.whenSettled();
    expect(texts(mm.getData()!)).toEqual(["R", [["<img src=x onerror=alert(1)>"], ["둘"]]]);
    expect(document.querySelector("img[src=x]")).toBeNull();
  });

  it("map-replace keeps a heading equal to the root as the root, and does nothing once another map is open", async () => {
    const mm = await openMap(tree(["R", ["A"]]));
    const host = makeHost(mm);
    expect(await replaceMapFromMarkdown(host, "# R\n## 새 가지", "map-1")).toBe(true);
    await mm.whenSettled();
    expect(texts(mm.getData()!)).toEqual(["R", [["새 가지"]]]);
    host.mapId = "map-2";
    expect(await replaceMapFromMarkdown(host, "# X", "map-1")).toBe(false);
    expect(await insertAiMarkdown(host, "- Y", "map-1")).toBe(0);
    await mm.whenSettled();
    expect(texts(mm.getData()!)).toEqual(["R", [["새 가지"]]]);
  });
});
