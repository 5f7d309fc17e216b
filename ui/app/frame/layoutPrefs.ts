// The frame's layout preferences in local storage (per computer, JSON, read once with a default,
// written on each change) and the limits their sizes are held to.

export const NAV_DEFAULT_W = 272;
export const NAV_MIN_W = 200;
export const NAV_MAX_W = 440;
export const NAV_COMPACT_W = 56;
/** A navigation drag below this width folds the pane into the rail. */
export const NAV_COLLAPSE_BELOW = 150;
export const PANEL_DEFAULT_W = 300;
export const PANEL_MIN_W = 260;
export const PANEL_MAX_W = 520;

export type NavMode = "full" | "compact";

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** The stored JSON value of `key`, or the fallback when it is missing, broken or fails the check. */
export function readStored<T>(key: string, fallback: T, check: (v: unknown) => v is T): T {
  try {
    const text = localStorage.getItem(key);
    if (text === null) return fallback;
    const value: unknown = JSON.parse(text);
    return check(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

export function writeStored(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // A full or refused storage keeps the size for this session only.
  }
}

const isFiniteNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const isNavMode = (v: unknown): v is NavMode => v === "full" || v === "compact";

/** The stored sizes, clamped: a value edited by hand or left by an older layout cannot break the frame. */
export function readFrameSizes(): { nav: NavMode; navW: number; panelW: number } {
  return {
    nav: readStored("bmap.nav", "full", isNavMode),
    navW: clamp(readStored("bmap.navW", NAV_DEFAULT_W, isFiniteNumber), NAV_MIN_W, NAV_MAX_W),
    panelW: clamp(readStored("bmap.panelW", PANEL_DEFAULT_W, isFiniteNumber), PANEL_MIN_W, PANEL_MAX_W),
  };
}

/** The navigation pane while its splitter is dragged `dx` px from a start width. */
export function dragNav(startW: number, dx: number): { nav: NavMode; navW: number | null } {
  const w = startW + dx;
  if (w < NAV_COLLAPSE_BELOW) return { nav: "compact", navW: null };
  return { nav: "full", navW: clamp(Math.round(w), NAV_MIN_W, NAV_MAX_W) };
}

/** The side panel while its splitter is dragged `dx` px (the panel grows leftwards). */
export function dragPanel(startW: number, dx: number): number {
  return clamp(Math.round(startW - dx), PANEL_MIN_W, PANEL_MAX_W);
}
