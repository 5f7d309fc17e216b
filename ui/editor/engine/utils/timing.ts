// Deferred execution helpers: a throttle on the engine's scheduler and stepwise sequences.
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
