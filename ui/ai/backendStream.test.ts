import { beforeEach, describe, expect, it, vi } from "vitest";
import { bridgeModule, emitStream, fakeApi, listenerCount } from "./testBridge";

vi.mock("../bridge", () => bridgeModule);
const { runBackendStream } = await import("./backendStream");

beforeEach(() => vi.clearAllMocks());

describe("runBackendStream", () => {
  it("follows its own run only, reports whole texts and settles with the trimmed final text", async () => {
    const seen: string[] = [];
    // Events come before the start command replies: the subscription is in place before it is sent.
    const answer = runBackendStream(
      async (id) => {
        emitStream({ id: "other", text: "남의 답" });
        emitStream({ id, text: "안녕" });
        emitStream({ id, text: "안녕하세요" });
        emitStream({ id, text: "  안녕하세요.\n", done: true });
        emitStream({ id, error: "늦게 온 실패" });
        return null;
      },
      { onText: (t) => seen.push(t) },
    );
    await expect(answer).resolves.toBe("안녕하세요.");
    expect(seen).toEqual(["안녕", "안녕하세요", "  안녕하세요.\n"]);
    expect(listenerCount()).toBe(0);
  });

  it("rejects with the back end's text, from an event or from the start command", async () => {
    await expect(
      runBackendStream(async (id) => emitStream({ id, error: "모델이 없습니다" })),
    ).rejects.toThrow("모델이 없습니다");
    await expect(runBackendStream(() => Promise.reject("도구 이름이 잘못됨"))).rejects.toThrow(
      "도구 이름이 잘못됨",
    );
    expect(listenerCount()).toBe(0);
  });

  it("abort cancels the run and settles at once; the back end's later payload is ignored", async () => {
    const ctrl = new AbortController();
    let runId = "";
    const answer = runBackendStream(
      async (id) => {
        runId = id;
        return null;
      },
      { signal: ctrl.signal },
    );
    await vi.waitFor(() => expect(runId).not.toBe(""));
    ctrl.abort();
    await expect(answer).rejects.toThrow("멈췄습니다.");
    expect(fakeApi.aiCancel).toHaveBeenCalledWith(runId);
    emitStream({ id: runId, text: "다 됨", done: true });
    expect(listenerCount()).toBe(0);
  });
});
