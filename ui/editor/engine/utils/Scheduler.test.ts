import { describe, expect, it, vi } from "vitest";
import { Scheduler } from "./Scheduler";

describe("Scheduler", () => {
  it("is settled only after a chain of timers, each started by the one before, has run", async () => {
    const s = new Scheduler();
    const ran: string[] = [];
    s.setTimeout(() => {
      ran.push("first");
      // Continued on a microtask, as layout steps are, before the next timer is started.
      queueMicrotask(() => s.setTimeout(() => ran.push("second"), 15));
    }, 5);
    expect(s.isSettled()).toBe(false);
    await s.whenSettled();
    expect(ran).toEqual(["first", "second"]);
    expect(s.isSettled()).toBe(true);
  });

  it("does not wait for a cleared timer, and waits for tracked work until it settles", async () => {
    vi.useFakeTimers();
    try {
      const s = new Scheduler();
      const cleared = s.setTimeout(() => {
        throw new Error("cleared timers do not run");
      }, 10);
      s.clearTimeout(cleared);
      expect(s.isSettled()).toBe(true);
      let finish!: () => void;
      s.track(new Promise<void>((r) => (finish = r)));
      let settled = false;
      void s.whenSettled().then(() => (settled = true));
      await vi.runAllTimersAsync();
      expect(settled).toBe(false);
      finish();
      await vi.runAllTimersAsync();
      expect(settled).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});
