// The page's one open dialog. Opening a dialog takes the place of the one that is open, so dialogs
// never stack: Escape and a press beside the dialog always mean the one the user sees. A close names
// its dialog, so a dialog that has already been replaced cannot close the one that took its place.
import { useSyncExternalStore } from "react";

export type DialogId =
  | "templates"
  | "ai"
  | "settings"
  | "palette"
  | "shortcuts"
  | "trash"
  | "versions"
  | "replace"
  | "saveTpl"
  | "onboard"
  | "closeUnkept"
  | "closing";

let current: DialogId | null = null;
const listeners = new Set<() => void>();

function set(next: DialogId | null): void {
  if (next === current) return;
  current = next;
  for (const l of [...listeners]) l();
}

export const dialogs = {
  get current(): DialogId | null {
    return current;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  open(id: DialogId): void {
    set(id);
  },
  /** Closes `id` when it is the open dialog; another dialog stays. */
  close(id: DialogId): void {
    if (current === id) set(null);
  },
  toggle(id: DialogId): void {
    set(current === id ? null : id);
  },
};

export function useOpenDialog(): DialogId | null {
  return useSyncExternalStore(dialogs.subscribe, () => current);
}

/** Whether `id` is the open dialog, for the surface that draws it. */
export function useDialogOpen(id: DialogId): boolean {
  return useOpenDialog() === id;
}
