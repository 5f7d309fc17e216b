import type { MapSummary } from "../bridge";
import { isObject, type Settings } from "./settings/settings";

/** The map the start-up chain opens, or null for none. */
export function chooseStartupMap(s: Settings, list: MapSummary[], pendingId: string | null): string | null {
  if (pendingId) return pendingId;
  const prefs = isObject(s.prefs) ? s.prefs : {};
  if (prefs.startup === "none") return null;
  if (typeof s.lastMap === "string" && list.some((m) => m.id === s.lastMap)) return s.lastMap;
  return list[0]?.id ?? null;
}
