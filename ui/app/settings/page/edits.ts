// One change made on the settings page, and how it lands on a settings object. The page applies it
// to its own copy to show it at once; the application applies the same change to the newest stored
// settings inside the settings queue, so a change made elsewhere meanwhile is kept.
import { isObject, type Settings } from "../settings";

export type SettingsEdit =
  | { key: "docsDir" | "uiTheme"; value: string }
  /** A key inside `prefs`; undefined or an empty text removes it (a default is written as absent). */
  | { pref: string; value: unknown };

export function applyEdit(settings: Settings, edit: SettingsEdit): Settings {
  if ("key" in edit) return { ...settings, [edit.key]: edit.value };
  const prefs: Record<string, unknown> = isObject(settings.prefs) ? { ...settings.prefs } : {};
  if (edit.value === undefined || edit.value === "") delete prefs[edit.pref];
  else prefs[edit.pref] = edit.value;
  return { ...settings, prefs };
}

/** A key of `prefs`, or undefined. */
export function prefOf(settings: Settings, key: string): unknown {
  return isObject(settings.prefs) ? settings.prefs[key] : undefined;
}
