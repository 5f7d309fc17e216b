// Keeps the root element's theme attributes and the window's theme in step with the settings, the
// desktop's colour scheme and the open map's theme.
import { useEffect, useState } from "react";
import { applyUiTheme, resolveUiTheme } from "./uiTheme";
import { setWindowTheme, watchSystemScheme } from "./windowShell";

export interface UiThemeSettings {
  uiTheme?: unknown;
  accent?: unknown;
  reduceMotion?: unknown;
  /** The open map's theme (the last opened one) has a dark palette. */
  mapDark: boolean;
}

export function useUiTheme({ uiTheme, accent, reduceMotion, mapDark }: UiThemeSettings): boolean {
  const [systemDark, setSystemDark] = useState(false);
  const following = uiTheme === "system";
  // The desktop's scheme is only listened to while it matters.
  useEffect(() => (following ? watchSystemScheme(setSystemDark) : undefined), [following]);
  const resolved = resolveUiTheme({ uiTheme, accent, reduceMotion, systemDark, mapDark });
  const accentId = resolved.accent?.id ?? "";
  // Applied again only when what it sets changes, not on every render of the frame.
  useEffect(() => {
    applyUiTheme(document.documentElement, resolved);
    setWindowTheme(resolved.dark);
  }, [resolved.dark, resolved.tone, accentId, resolved.reduceMotion]);
  return resolved.dark;
}
