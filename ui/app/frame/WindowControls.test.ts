import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeAfter } from "./WindowControls";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("closeAfter", () => {
  it("closes once the pending save is done, not before", async () => {
    let finishSave!: () => void;
    const close = vi.fn(async () => null);
    const done = closeAfter(() => new Promise<void>((r) => (finishSave = r)), close);
    await vi.advanceTimersByTimeAsync(1000);
    expect(close).not.toHaveBeenCalled();
    finishSave();
    await done;
    expect(close).toHaveBeenCalledOnce();
  });

  it("closes after about 3 s when the save never finishes", async () => {
    const close = vi.fn(async () => null);
    const done = closeAfter(() => new Promise<void>(() => {}), close);
    await vi.advanceTimersByTimeAsync(2999);
    expect(close).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(close).toHaveBeenCalledOnce();
  });

  it("keeps the window when the page answers that it asks the user first", async () => {
    const close = vi.fn(async () => null);
    await closeAfter(async () => false, close);
    await vi.advanceTimersByTimeAsync(5000);
    expect(close).not.toHaveBeenCalled();
  });

  it("keeps the window when the save failed", async () => {
    const close = vi.fn(async () => null);
    await closeAfter(() => Promise.reject(new Error("disk full")), close);
    await vi.advanceTimersByTimeAsync(5000);
    expect(close).not.toHaveBeenCalled();
  });
});
