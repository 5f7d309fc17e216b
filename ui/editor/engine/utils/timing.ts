// Deferred execution helpers: throttle, debounce, next-tick coalescing and stepwise sequences.

export function throttle<A extends unknown[]>(fn: (...args: A) => void, wait = 300) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return (...args: A) => {
    if (timer) return;
    timer = setTimeout(() => {
      timer = null;
      fn(...args);
    }, wait);
  };
}

export function debounce<A extends unknown[]>(fn: (...args: A) => void, wait = 300) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return (...args: A) => {
    if (timer) clearTimeout(timer);
    timer = setTimeout(() => {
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
