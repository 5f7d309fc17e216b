// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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

  describe("afterFrames", () => {
    // Frames run only when the test says so.
    let frames: Array<() => void> = [];
    const frame = () => {
      const due = frames;
      frames = [];
      for (const f of due) f();
    };
    beforeEach(() => {
      vi.useFakeTimers();
      frames = [];
      vi.stubGlobal("requestAnimationFrame", (f: () => void) => frames.push(f));
    });
    afterEach(() => {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    });

    it.each<[string, Array<"wait" | "frame">, boolean]>([
      ["the wait alone", ["wait"], false],
      ["the wait and one frame", ["wait", "frame"], false],
      ["two frames before the wait ends", ["frame", "frame"], false],
      ["two frames, then the wait", ["frame", "frame", "wait"], true],
      ["the wait, then two frames", ["wait", "frame", "frame"], true],
    ])("after %s, has run: %s", async (_what, steps, runs) => {
      const s = new Scheduler();
      let ran = 0;
      s.afterFrames(() => ran++, 100, 5000);
      for (const step of steps) {
        if (step === "frame") frame();
        await vi.advanceTimersByTimeAsync(step === "wait" ? 100 : 1);
      }
      expect(ran).toBe(runs ? 1 : 0);
      expect(s.isSettled()).toBe(runs);
    });

    it("counts its two frames again from a frame at which a drawing is still to come", async () => {
      const s = new Scheduler();
      let ran = 0;
      let drawing = true;
      s.afterFrames(
        () => ran++,
        100,
        5000,
        () => drawing,
      );
      await vi.advanceTimersByTimeAsync(100);
      frame();
      drawing = false;
      frame();
      await vi.advanceTimersByTimeAsync(1);
      expect(ran).toBe(0);
      frame();
      await vi.advanceTimersByTimeAsync(1);
      expect(ran).toBe(1);
    });

    it("runs after the wait alone on a hidden page, at the latest when no frame comes, never once cleared", async () => {
      const hidden = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
      const s = new Scheduler();
      const ran: string[] = [];
      s.afterFrames(() => ran.push("hidden"), 100, 5000);
      await vi.advanceTimersByTimeAsync(100);
      expect(ran).toEqual(["hidden"]);
      hidden.mockRestore();
      s.afterFrames(() => ran.push("latest"), 100, 5000);
      const cleared = s.afterFrames(() => ran.push("cleared"), 100, 5000);
      s.clearTimeout(cleared);
      await vi.advanceTimersByTimeAsync(4990);
      expect(ran).toEqual(["hidden"]);
      await vi.advanceTimersByTimeAsync(10);
      expect(ran).toEqual(["hidden", "latest"]);
      expect(s.isSettled()).toBe(true);
    });
  });
});
