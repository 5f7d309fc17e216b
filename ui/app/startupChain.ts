import type { MapSummary } from "../bridge";
import { isObject, type Settings } from "./settings/settings";

/** What the start-up chain needs of the page. */
export interface StartupDeps {
  readSettings(): Promise<Settings>;
  listMaps(): Promise<MapSummary[]>;
  takePendingOpen(): Promise<string | null>;
  setMapList(list: MapSummary[]): void;
  /** Counts every open request made so far. */
  openRequests(): number;
  openMap(id: string): Promise<void>;
  onboard(): void;
}

/** The map the start-up chain opens, or null for none. */
export function chooseStartupMap(s: Settings, list: MapSummary[], pendingId: string | null): string | null {
  if (pendingId) return pendingId;
  const prefs = isObject(s.prefs) ? s.prefs : {};
  if (prefs.startup === "none") return null;
  if (typeof s.lastMap === "string" && list.some((m) => m.id === s.lastMap)) return s.lastMap;
  return list[0]?.id ?? null;
}

/**
 * Reads the settings and the map list, then opens the chosen map, step after step. A map the user
 * or an agent asked for after `asked` open requests (by default: while the chain ran) is not
 * replaced by the chain's choice.
 */
export async function runStartupChain(d: StartupDeps, asked = d.openRequests()): Promise<void> {
  let s: Settings = {};
  try {
    s = await d.readSettings();
  } catch {
    // Empty settings.
  }
  const prefs = isObject(s.prefs) ? s.prefs : {};
  if (!prefs.onboarded) d.onboard();
  let list: MapSummary[] = [];
  try {
    list = await d.listMaps();
  } catch {
    // An empty list.
  }
  d.setMapList(list);
  let pending: string | null = null;
  try {
    pending = await d.takePendingOpen();
  } catch {
    // No pending map.
  }
  const chosen = chooseStartupMap(s, list, pending);
  if (chosen && d.openRequests() === asked) await d.openMap(chosen);
}
