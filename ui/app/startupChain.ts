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
  /** Starts reading the chosen map before the chain opens it. */
  readMapAhead?(id: string): void;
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

/** What the chain reads, all under way (none needs another's answer), each with its fallback. */
export interface StartupReads {
  /** Empty settings when they cannot be read. */
  settings: Promise<Settings>;
  /** Null when the list cannot be read: the list shown stays empty. */
  list: Promise<MapSummary[] | null>;
  pending: Promise<string | null>;
  /** The map to open, known once the three are in. */
  chosen: Promise<string | null>;
}

/**
 * Sends the three reads at once and, once the choice is known, reads the chosen map ahead. Started
 * while the page's script still runs, the answers are in by the time the interface is drawn.
 */
export function startStartupReads(
  d: Pick<StartupDeps, "readSettings" | "listMaps" | "takePendingOpen" | "readMapAhead">,
): StartupReads {
  const settings = d.readSettings().catch((): Settings => ({}));
  const list = d.listMaps().catch(() => null);
  const pending = d.takePendingOpen().catch(() => null);
  const chosen = Promise.all([settings, list, pending]).then(([s, l, p]) => chooseStartupMap(s, l ?? [], p));
  void chosen.then((id) => id && d.readMapAhead?.(id));
  return { settings, list, pending, chosen };
}

/**
 * Takes the settings and the map list, then opens the chosen map, step after step; the reads are
 * sent together unless they were already sent. A map the user or an agent asked for after `asked`
 * open requests (by default: while the chain ran) is not replaced by the chain's choice.
 */
export async function runStartupChain(
  d: StartupDeps,
  asked = d.openRequests(),
  reads: StartupReads = startStartupReads(d),
): Promise<void> {
  const s = await reads.settings;
  const prefs = isObject(s.prefs) ? s.prefs : {};
  if (!prefs.onboarded) d.onboard();
  d.setMapList((await reads.list) ?? []);
  const chosen = await reads.chosen;
  if (chosen && d.openRequests() === asked) await d.openMap(chosen);
}
