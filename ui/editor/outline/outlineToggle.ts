// Whether the stage shows the outline instead of the map; the application's outline key, the
// status bar and the menus switch it. The view itself is loaded on first use.
import { lazy, useSyncExternalStore } from "react";

let shown = false;
const listeners = new Set<() => void>();

export function isOutlineShown(): boolean {
  return shown;
}

export function setOutlineShown(value: boolean): void {
  if (shown === value) return;
  shown = value;
  for (const fn of listeners) fn();
}

export function toggleOutline(): void {
  setOutlineShown(!shown);
}

function subscribe(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function useOutlineShown(): boolean {
  return useSyncExternalStore(subscribe, isOutlineShown);
}

/** The outline view, fetched the first time the stage shows it. */
export const LazyOutlineView = lazy(() => import("./OutlineView").then((m) => ({ default: m.OutlineView })));
