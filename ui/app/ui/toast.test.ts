import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getToastState, resetToasts, runToastAction, showProgress, showToast } from "./toast";

beforeEach(() => {
  vi.useFakeTimers();
  resetToasts();
});
afterEach(() => vi.useRealTimers());

describe("showToast", () => {
  it("a second message replaces the first and stays its own full 5 s", () => {
    showToast("하나");
    vi.advanceTimersByTime(3000);
    showToast("둘");
    vi.advanceTimersByTime(4999);
    expect(getToastState().message).toBe("둘");
    vi.advanceTimersByTime(1);
    expect(getToastState().message).toBeNull();
  });

  it("a message with an action stays 8 s; running the action removes it at once", () => {
    const undo = vi.fn();
    showToast("지웠습니다", "info", { label: "되돌리기", run: undo });
    vi.advanceTimersByTime(7999);
    expect(getToastState()).toMatchObject({ message: "지웠습니다", action: { label: "되돌리기" } });
    runToastAction();
    expect(undo).toHaveBeenCalledOnce();
    expect(getToastState()).toMatchObject({ message: null, action: null });
  });

  it("an action-less message after one with an action drops the action and uses the short timer", () => {
    showToast("a", "info", { label: "x", run: () => {} });
    showToast("b");
    expect(getToastState().action).toBeNull();
    vi.advanceTimersByTime(5000);
    expect(getToastState().message).toBeNull();
  });

  it("a notice waits while an undo is offered, for the offer's whole time, then shows; the latest notice only", () => {
    showToast("'O' 맵을 휴지통으로 옮겼습니다", "info", { label: "되돌리기", run: () => {} });
    vi.advanceTimersByTime(100);
    showToast("외부 1", "notice");
    showToast("외부 2", "notice");
    vi.advanceTimersByTime(7899);
    expect(getToastState()).toMatchObject({
      message: "'O' 맵을 휴지통으로 옮겼습니다",
      action: { label: "되돌리기" },
    });
    vi.advanceTimersByTime(1);
    expect(getToastState()).toMatchObject({ message: "외부 2", action: null });
    // With no offer, a notice replaces a message as any other does.
    showToast("저장했습니다");
    showToast("외부 3", "notice");
    expect(getToastState().message).toBe("외부 3");
  });

  it("a notice waiting for an offer shows once the offer is taken", () => {
    showToast("지웠습니다", "info", { label: "되돌리기", run: () => {} });
    showToast("외부", "notice");
    runToastAction();
    expect(getToastState().message).toBe("외부");
  });

  it("an error goes to the error bar, leaving the message and its timer alone", () => {
    showToast("저장했습니다");
    vi.advanceTimersByTime(2000);
    showToast("저장하지 못했습니다: 디스크가 가득 찼습니다", "error");
    expect(getToastState()).toMatchObject({
      message: "저장했습니다",
      error: "저장하지 못했습니다: 디스크가 가득 찼습니다",
    });
    vi.advanceTimersByTime(3000);
    expect(getToastState().message).toBeNull();
    vi.advanceTimersByTime(60_000);
    expect(getToastState().error).toBe("저장하지 못했습니다: 디스크가 가득 찼습니다");
  });

  it("a progress message has no timer and cancels the running one", () => {
    showToast("먼저");
    showProgress("'주제' 주제를 AI가 펼치는 중…");
    vi.advanceTimersByTime(60_000);
    expect(getToastState().message).toBe("'주제' 주제를 AI가 펼치는 중…");
    showToast("끝");
    vi.advanceTimersByTime(5000);
    expect(getToastState().message).toBeNull();
  });
});
