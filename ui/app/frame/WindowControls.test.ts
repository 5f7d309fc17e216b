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

  it("sets no time limit of its own: the page bounds its wait for saves, not the keeping of edits", async () => {
    let finish!: () => void;
    const close = vi.fn(async () => null);
    const done = closeAfter(() => new Promise<void>((r) => (finish = r)), close);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(close).not.toHaveBeenCalled();
    finish();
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
