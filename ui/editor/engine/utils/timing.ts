// Deferred execution helpers: throttle and debounce on the engine's scheduler, next-tick coalescing
// and stepwise sequences.
import type { Scheduler } from "./Scheduler";

/** The first call arms a timer; calls before it fires are absorbed. */
export function throttle<A extends unknown[]>(scheduler: Scheduler, fn: (...args: A) => void, wait = 300) {
  let armed = false;
  return (...args: A) => {
    if (armed) return;
    armed = true;
    scheduler.setTimeout(() => {
      armed = false;
      fn(...args);
    }, wait);
  };
}

/** Every call restarts the timer; the function runs with the last call's arguments. */
export function debounce<A extends unknown[]>(scheduler: Scheduler, fn: (...args: A) => void, wait = 300) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return (...args: A) => {
    scheduler.clearTimeout(timer);
    timer = scheduler.setTimeout(() => {
      timer = null;
      fn(...args);
    }, wait);
  };
}

/** Several calls before the next microtask run the function once. */
export function nextTick(fn: () => void): () => void {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      fn();
    });
  };
}

/** Runs the first task at once and each further one on a later microtask, then the final callback. */
export function asyncRun(tasks: Array<() => void>, done?: () => void): void {
  let i = 0;
  const step = () => {
    if (i >= tasks.length) {
      done?.();
      return;
    }
    tasks[i++]();
    if (i < tasks.length) queueMicrotask(step);
    else done?.();
  };
  step();
}
