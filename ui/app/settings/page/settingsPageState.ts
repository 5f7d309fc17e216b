// Whether the settings page is open, and on which section. Every surface that opens the page (the
// title bar, the navigation pane, the agent-connection indicator) calls `openSettingsPage`.
import { useSyncExternalStore } from "react";
import { settingsTarget, type SettingsPageTarget } from "./sections";

let open: SettingsPageTarget | null = null;
const listeners = new Set<() => void>();

function set(next: SettingsPageTarget | null): void {
  open = next;
  for (const l of [...listeners]) l();
}

/** Shows the settings page on a section ("general" when none is given; "claude" for the agent tab). */
export function openSettingsPage(section?: string | null): void {
  set(settingsTarget(section));
}

export function closeSettingsPage(): void {
  set(null);
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useSettingsPageTarget(): SettingsPageTarget | null {
  return useSyncExternalStore(subscribe, () => open);
}
