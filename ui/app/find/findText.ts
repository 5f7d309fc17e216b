// The editor's one find text: typed in the ribbon's find box, the starting text of the dialog.
import { useSyncExternalStore } from "react";

let text = "";
const listeners = new Set<() => void>();

export function getFindText(): string {
  return text;
}

export function setFindText(next: string): void {
  if (next === text) return;
  text = next;
  for (const l of listeners) l();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useFindText(): string {
  return useSyncExternalStore(subscribe, getFindText);
}
