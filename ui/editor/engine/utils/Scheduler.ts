// The one clock every deferred engine task goes through (renders, selection events, undo snapshots,
// edge panning, live text edits), so that the engine can say when all of them have run.

type Handle = ReturnType<typeof setTimeout>;

export class Scheduler {
  private timers = new Set<Handle>();
  private pendingWork = 0;
  private waiters: Array<() => void> = [];
  private checkArmed = false;

  /** Runs `fn` after `ms` milliseconds, counted as pending work until it has run or is cleared. */
  setTimeout(fn: () => void, ms = 0): Handle {
    const handle: Handle = setTimeout(() => {
      this.timers.delete(handle);
      try {
        fn();
      } finally {
        this.armCheck();
      }
    }, ms);
    this.timers.add(handle);
    return handle;
  }

  clearTimeout(handle: Handle | null | undefined): void {
    if (handle == null) return;
    clearTimeout(handle);
    if (this.timers.delete(handle)) this.armCheck();
  }

  /**
   * Runs `fn` in a task once `ms` milliseconds and two animation frames have passed, so that what
   * was drawn before has reached the screen; pending work like a timer, cleared by `clearTimeout`.
   * A frame at which `busy` answers true (a drawing still to come) starts the count of two again.
   * A hidden page draws no frames: there it runs after `ms`, and should frames stop while it waits,
   * after `latestMs`.
   */
  afterFrames(fn: () => void, ms: number, latestMs: number, busy?: () => boolean): Handle {
    const handle = this.setTimeout(fn, Math.max(ms, latestMs));
    let waited = false;
    let framed = typeof requestAnimationFrame !== "function";
    const hidden = () => typeof document !== "undefined" && document.visibilityState === "hidden";
    const ready = () => {
      if (!waited || !(framed || hidden()) || !this.timers.has(handle)) return;
      clearTimeout(handle);
      this.timers.delete(handle);
      try {
        fn();
      } finally {
        this.armCheck();
      }
    };
    setTimeout(() => {
      waited = true;
      ready();
    }, ms);
    let frames = 0;
    const onFrame = () => {
      if (!this.timers.has(handle)) return;
      frames = busy?.() ? 0 : frames + 1;
      if (frames < 2) requestAnimationFrame(onFrame);
      else {
        framed = true;
        setTimeout(ready, 0);
      }
    };
    if (!framed) requestAnimationFrame(onFrame);
    return handle;
  }

  /** Counts a promise (fonts loading, an asynchronous step) as pending work until it settles. */
  track<T>(promise: Promise<T>): Promise<T> {
    this.pendingWork++;
    const done = () => {
      this.pendingWork--;
      this.armCheck();
    };
    promise.then(done, done);
    return promise;
  }

  /** True when no timer is waiting and no tracked work is under way. */
  isSettled(): boolean {
    return this.timers.size === 0 && this.pendingWork === 0;
  }

  /** Resolves once every timer, including those the running ones start, has run. */
  whenSettled(): Promise<void> {
    return new Promise((resolve) => {
      this.waiters.push(resolve);
      this.armCheck();
    });
  }

  /**
   * Checks on a later task, not at once: a timer's callback often continues in microtasks (layout
   * steps) that start further timers, and those have all run by the next task.
   */
  private armCheck(): void {
    if (this.checkArmed || !this.waiters.length) return;
    this.checkArmed = true;
    setTimeout(() => {
      this.checkArmed = false;
      if (!this.isSettled()) return;
      const list = this.waiters;
      this.waiters = [];
      for (const resolve of list) resolve();
    }, 0);
  }
}
