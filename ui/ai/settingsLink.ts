// The AI module reads the settings the page holds and writes its choices through the one queued
// settings module, so each write builds on the latest settings. Keys go only there (the settings
// file), never into local storage.
import { settings, type SettingsChange } from "../app/settings/settings";
import { setCurrentSettings, type AiSettingsView } from "./providers";

/** Keeps the AI module's settings in step with the page's; returns the unsubscribe function. */
export function linkAiSettings(): () => void {
  setCurrentSettings(settings.snapshot as AiSettingsView);
  return settings.subscribe(() => setCurrentSettings(settings.snapshot as AiSettingsView));
}

export function changeAiSettings(change: (latest: AiSettingsView) => AiSettingsView) {
  return settings.update(change as SettingsChange);
}
