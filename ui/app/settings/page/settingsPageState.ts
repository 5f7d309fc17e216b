// Which section the settings page opens on; whether it is open is the page's one dialog. Every
// surface that opens the page (the title bar, the navigation pane, the agent-connection indicator)
// calls `openSettingsPage`.
import { useSyncExternalStore } from "react";
import { dialogs, useDialogOpen } from "../../ui/dialogs";
import { settingsTarget, type SettingsPageTarget } from "./sections";

let target: SettingsPageTarget = settingsTarget();
const listeners = new Set<() => void>();

/** Shows the settings page on a section ("general" when none is given; "claude" for the agent tab). */
export function openSettingsPage(section?: string | null): void {
  target = settingsTarget(section);
  for (const l of [...listeners]) l();
  dialogs.open("settings");
}

export function closeSettingsPage(): void {
  dialogs.close("settings");
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useSettingsPageTarget(): SettingsPageTarget | null {
  const shown = useDialogOpen("settings");
  const current = useSyncExternalStore(subscribe, () => target);
  return shown ? current : null;
}
