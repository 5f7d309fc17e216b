// What the frame shows of the settings and the open map: the interface theme's inputs, and the status
// bar's layout label and selection.
import type { HostState } from "../documents/DocumentHost";
import { findMapTheme, layoutChoices } from "../editor/themes/mapThemes";
import type { UiThemeSettings } from "./frame/useUiTheme";
import { isObject, type Settings } from "./settings/settings";
import type { Selection } from "./ui/statusText";

/** The theme follows `uiTheme`, the accent and reduced motion in `prefs`, and the open map's palette. */
export function themeInputsOf(settings: Settings, doc: Pick<HostState, "themeChoice">): UiThemeSettings {
  const prefs = isObject(settings.prefs) ? settings.prefs : {};
  return {
    uiTheme: settings.uiTheme,
    accent: prefs.accent,
    reduceMotion: prefs.reduceMotion,
    mapDark: findMapTheme(doc.themeChoice.id).palette.dark === true,
  };
}

/** The offered layout's label, or null for a layout that is not offered. */
export function layoutLabelOf(layout: string): string | null {
  return layoutChoices.find((c) => c.value === layout)?.label ?? null;
}

/** The host keeps the count and the plain text of a lone selected node. */
export function selectionOfHost(doc: Pick<HostState, "selectionCount" | "selectionText">): Selection {
  const count = doc.selectionCount;
  if (count === 1) return { count, text: doc.selectionText };
  return { count, text: count > 1 ? `${count}개 주제` : "" };
}
