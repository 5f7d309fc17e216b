// The settings as React state: components re-render when the queued settings module takes new ones.
import { useSyncExternalStore } from "react";
import { settings, type Settings } from "./settings";

export function useSettings(): Settings {
  return useSyncExternalStore(settings.subscribe, () => settings.snapshot);
}
