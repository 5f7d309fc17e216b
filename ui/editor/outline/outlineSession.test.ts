// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MindMap } from "../engine";
import { createEngine, renderEnd, settle, tree } from "../engine/testing/engineFixture";
import { tellTookIn, typedFieldsAside } from "../pendingEdits";
import { flushOpenOutline, OutlineSession } from "./outlineSession";

let engines: MindMap[] = [];
afterEach(() => {
  vi.useRealTimers();
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open() {
  const { mindMap } = createEngine(tree(["R", ["A", "B"]]));
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

const texts = (mm: MindMap) => [mm.getData()!.data.text, ...mm.getData()!.children!.map((c) => c.data.text)];

describe("outline write-back", () => {
  let mapId = "A";
  beforeEach(() => (mapId = "A"));

  it("writes once, 400 ms after the last change, as one undo step", async () => {
    const mm = await open();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const update = vi.spyOn(mm, "updateData");
    const s = new OutlineSession(mm, () => mapId);
    s.attach();
    for (const text of ["Ax", "Axy", "Axyz"]) {
      s.apply({ kind: "text", uid: "A", text });
      vi.advanceTimersByTime(399);
    }
    expect(update).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(update).toHaveBeenCalledTimes(1);
    vi.runAllTimers();
    expect(update).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    await settle(mm);
    expect(texts(mm)).toEqual(["R", "Axyz", "B"]);
    mm.execCommand("BACK");
    await settle(mm);
    expect(texts(mm)).toEqual(["R", "A", "B"]);
    s.close();
  });

  it("keeps a change the map got meanwhile and applies only its own edits", async () => {
    const mm = await open();
    const s = new OutlineSession(mm, () => mapId);
    s.attach();
    s.apply({ kind: "text", uid: "A", text: "A2" });
    mm.execCommand("INSERT_CHILD_NODE", false, [mm.renderer.findNodeByUid("B")!], { text: "new", uid: "N" });
    mm.execCommand("SET_NODE_TEXT", mm.renderer.findNodeByUid("R")!, "R2");
    s.flush();
    expect(texts(mm)).toEqual(["R2", "A2", "B"]);
    expect(mm.getData()!.children![1].children!.map((c) => c.data.uid)).toEqual(["N"]);
    s.close();
  });

  it.each([
    ["the host flushes before it switches", true, ["R", "A2", "B"]],
    ["an unannounced switch drops the edit", false, ["R", "A", "B"]],
  ])("never writes map A's tree into map B: %s", async (_name, hostFlushes, mapAAfter) => {
    const mm = await open();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "queueMicrotask"] });
    const s = new OutlineSession(mm, () => mapId);
    s.attach();
    s.apply({ kind: "text", uid: "A", text: "A2" });
    if (hostFlushes) flushOpenOutline();
    expect(texts(mm)).toEqual(mapAAfter);
    mapId = "B";
    mm.setData(tree(["X", ["Y"]]));
    vi.runAllTimers();
    vi.useRealTimers();
    await settle(mm);
    expect(texts(mm)).toEqual(["X", "Y"]);
    expect(s.copy!.data.text).toBe("X");
    s.close();
  });

  it("a timer firing after the map id changed writes nothing", async () => {
    const mm = await open();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const update = vi.spyOn(mm, "updateData");
    const s = new OutlineSession(mm, () => mapId);
    s.apply({ kind: "text", uid: "A", text: "A2" });
    mapId = "B";
    vi.runAllTimers();
    expect(update).not.toHaveBeenCalled();
    s.close();
  });

  // As the document host takes in a change from elsewhere: pending edits written, typed text set
  // aside, the merged map put in, the surfaces told.
  it.each([
    ["the caret stays in the row typed in: its text stays and is written back", "A", ["A2"], "A2"],
    ["the caret went to another row: the row shows the change", "B", [], "theirs"],
  ])("a change taken in from elsewhere, %s", async (_name, caret, typedUids, textOfA) => {
    const mm = await open();
    const s = new OutlineSession(mm, () => mapId);
    s.attach();
    s.caretIn("A");
    s.apply({ kind: "text", uid: "A", text: "A2" });
    s.caretIn(caret);
    flushOpenOutline();
    expect(typedFieldsAside(mm).map((t) => t.uid)).toEqual(typedUids.length ? ["A"] : []);
    const theirs = tree(["R", ["A", "B"]]);
    theirs.children![0].data.text = "theirs";
    theirs.children![1].data.text = "B2";
    mm.updateData(theirs);
    tellTookIn();
    const rows = Object.fromEntries(s.copy!.children!.map((c) => [c.data.uid, c.data.text]));
    expect(rows).toEqual({ A: textOfA, B: "B2" });
    s.flush();
    await settle(mm);
    expect(texts(mm)).toEqual(["R", textOfA, "B2"]);
    s.close();
  });
});
