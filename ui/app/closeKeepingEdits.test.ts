import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CLOSE_WAIT_MS, closeKeepingEdits, type ClosingHost } from "./closeKeepingEdits";
import { HELD_AT_CLOSE_TEXT, KEPT_AT_CLOSE_TEXT } from "../documents/saveSchedule";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A host whose flush never ends (a save held up by an agent) and whose keeping ends when released. */
function closingHost(kept: "saved" | "kept" | "lost") {
  let release!: () => void;
  const keeping = new Promise<void>((r) => (release = r));
  const ui = { told: [] as string[], asked: 0, events: [] as string[] };
  const host: ClosingHost & { keepAsked: number } = {
    keepAsked: 0,
    flush: () => (ui.events.push("flush"), new Promise<void>(() => {})),
    editsHeldInVersion: false,
    leftHeldInVersion: [],
    snapshot: { openMap: { title: "M2" } },
    inVersionAtClose: { open: kept === "kept", left: [] },
    inTrashAtClose: [],
    keepEditsAtClose: async () => {
      host.keepAsked = Date.now();
      ui.events.push("keep");
      await keeping;
      return kept;
    },
  };
  const calls = {
    closing: (on: boolean) => void ui.events.push(on ? "closing" : "stays"),
    tell: async (text: string) => void (ui.told.push(text), ui.events.push("tell")),
    ask: () => void (ui.asked++, ui.events.push("ask")),
  };
  return { host, release, ui, calls };
}

describe("closing the window", () => {
  it("waits for saves for a bounded time, then keeps what they missed however long that takes", async () => {
    const { host, release, ui, calls } = closingHost("kept");
    const start = Date.now();
    let answer: boolean | null = null;
    void closeKeepingEdits(host, calls).then((a) => (answer = a));
    await vi.advanceTimersByTimeAsync(CLOSE_WAIT_MS - 1);
    expect(host.keepAsked).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.keepAsked - start).toBe(CLOSE_WAIT_MS);
    // A keeping that takes long holds the window: no limit closes it before the edits are kept.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(answer).toBeNull();
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(ui.told).toEqual([KEPT_AT_CLOSE_TEXT]);
    expect(answer).toBe(true);
  });

  it.each([
    [true, false, 1],
    [false, true, 0],
  ])(
    "where nothing could keep the edits, asks (may ask: %s) and stays, or goes unasked",
    async (mayAsk, goes, asks) => {
      const { host, release, ui, calls } = closingHost("lost");
      release();
      const answer = closeKeepingEdits(host, calls, CLOSE_WAIT_MS, mayAsk);
      await vi.advanceTimersByTimeAsync(CLOSE_WAIT_MS);
      expect(await answer).toBe(goes);
      expect(ui.asked).toBe(asks);
      expect(ui.told).toEqual([]);
    },
  );

  // An edit made while the close keeps the others would show, then go with the window unkept.
  it.each([
    ["kept", true, ["closing", "flush", "keep", "tell"]],
    ["saved", true, ["closing", "flush", "keep"]],
    ["lost", false, ["closing", "flush", "keep", "ask", "stays"]],
  ] as const)(
    "takes no edit from the start of the close (kept: %s), and gives editing back when it stays",
    async (kept, goes, events) => {
      const { host, release, ui, calls } = closingHost(kept);
      release();
      const answer = closeKeepingEdits(host, calls);
      expect(ui.events).toEqual(["closing", "flush"]);
      await vi.advanceTimersByTimeAsync(CLOSE_WAIT_MS);
      expect(await answer).toBe(goes);
      expect(ui.events).toEqual(events);
    },
  );

  const TAIL = " · 내 편집은 버전에 남겼습니다 (파일 › 버전 기록)";
  // The open map is "M2"; its file or another program's writes, and those of maps left, keep edits
  // in a version only. A map left is named, and then every map, the open one with them.
  it.each([
    ["nothing in a version", false, [], false, [], null],
    ["the open map held back", true, [], false, [], HELD_AT_CLOSE_TEXT],
    ["the open map's file unwritable", false, [], true, [], KEPT_AT_CLOSE_TEXT],
    [
      "a map left held back",
      false,
      ["M"],
      false,
      [],
      "에이전트가 'M' 맵을 계속 바꾸고 있어 저장하지 못했습니다" + TAIL,
    ],
    [
      "a map left held back, the open one too",
      true,
      ["M"],
      false,
      [],
      "에이전트가 'M2', 'M' 맵을 계속 바꾸고 있어 저장하지 못했습니다" + TAIL,
    ],
    ["a map left unwritable", false, [], false, ["M"], "'M' 맵을 저장하지 못했습니다" + TAIL],
    [
      "maps left unwritable, the open one too",
      false,
      [],
      true,
      ["M", "N"],
      "'M2', 'M', 'N' 맵을 저장하지 못했습니다" + TAIL,
    ],
    [
      "one held back, one unwritable",
      false,
      ["M"],
      true,
      ["N"],
      "에이전트가 'M' 맵을 계속 바꾸고 있어 저장하지 못했고 'M2', 'N' 맵도 저장하지 못했습니다" + TAIL,
    ],
    [
      "a map in the trash",
      false,
      [],
      false,
      [],
      "휴지통의 'T' 맵에 저장하지 못한 내 편집은 버전에 남아 있습니다 · 되살리면 이어서 저장합니다",
      ["T"],
    ],
    [
      "a map left unwritable, one in the trash",
      false,
      [],
      false,
      ["M"],
      "'M' 맵을 저장하지 못했습니다" +
        TAIL +
        " · 휴지통의 'T' 맵에 저장하지 못한 내 편집은 버전에 남아 있습니다 · 되살리면 이어서 저장합니다",
      ["T"],
    ],
  ] as const)(
    "names where the edits are: %s",
    async (_, heldOpen, heldLeft, open, left, said, trashed: readonly string[] = []) => {
      const { host, release, ui, calls } = closingHost(open || left.length ? "kept" : "saved");
      release();
      Object.assign(host, {
        editsHeldInVersion: heldOpen,
        leftHeldInVersion: heldLeft,
        inVersionAtClose: { open, left },
        inTrashAtClose: trashed,
      });
      const answer = closeKeepingEdits(host, calls);
      await vi.advanceTimersByTimeAsync(CLOSE_WAIT_MS);
      expect(await answer).toBe(true);
      expect(ui.told).toEqual(said === null ? [] : [said]);
    },
  );

  // A map left whose save the close got through is in its file: not named as held back.
  it("names the maps held back as they are once the close has tried their saves", async () => {
    const { host, release, ui, calls } = closingHost("saved");
    release();
    let held = ["M", "N"];
    Object.defineProperty(host, "leftHeldInVersion", { get: () => held });
    const keep = host.keepEditsAtClose;
    host.keepEditsAtClose = async () => {
      held = ["N"];
      return keep();
    };
    const answer = closeKeepingEdits(host, calls);
    await vi.advanceTimersByTimeAsync(CLOSE_WAIT_MS);
    expect(await answer).toBe(true);
    expect(ui.told).toEqual(["에이전트가 'N' 맵을 계속 바꾸고 있어 저장하지 못했습니다" + TAIL]);
  });
});
