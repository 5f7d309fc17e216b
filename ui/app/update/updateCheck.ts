// Asking the maker's update service for a newer version: once at start-up at most every 20 hours
// (the last answer kept in local storage), or on demand from the about section. The answer comes
// from outside, so only what can be shown safely is taken from it.
import { api, isDesktop } from "../../bridge";
import { appVersion } from "../identity";

export const DOWNLOAD_PAGE = "https://brellowmarsh.app/download";
const CHECKED_AT = "bmap.updateCheckedAt";
const INFO = "bmap.updateInfo";
export const UPDATE_CACHE_MS = 72_000_000;

export type UpdateReply = Record<string, unknown>;

/** What the page shows of an answer: the version only as text, the page only as an http(s) address. */
export interface UpdateNotice {
  latestVersion: string;
  notes: string;
  pageUrl: string;
}

export interface UpdateDeps {
  check: (version: string) => Promise<UpdateReply>;
  storage: Pick<Storage, "getItem" | "setItem">;
  now: () => number;
  desktop: boolean;
}

const defaults = (): UpdateDeps => ({
  check: (v) => api.checkUpdate(v),
  storage: localStorage,
  now: () => Date.now(),
  desktop: isDesktop,
});

function httpUrl(v: unknown): string {
  if (typeof v !== "string") return "";
  try {
    const url = new URL(v);
    return url.protocol === "https:" || url.protocol === "http:" ? url.href : "";
  } catch {
    return "";
  }
}

/** The reply as the page may show it, or null when it announces nothing showable. */
export function noticeOf(reply: unknown): UpdateNotice | null {
  if (!reply || typeof reply !== "object") return null;
  const r = reply as UpdateReply;
  const v = r.latestVersion;
  if (r.updateAvailable !== true || (typeof v !== "string" && typeof v !== "number")) return null;
  const latestVersion = String(v);
  if (latestVersion === appVersion) return null;
  return { latestVersion, notes: typeof r.notes === "string" ? r.notes : "", pageUrl: httpUrl(r.pageUrl) };
}

/** One request without the cache; nothing outside the desktop application. */
export async function checkUpdate(deps: UpdateDeps = defaults()): Promise<UpdateReply | null> {
  if (!deps.desktop) return null;
  const reply = await deps.check(appVersion);
  deps.storage.setItem(CHECKED_AT, JSON.stringify(deps.now()));
  return reply;
}

function readJson(storage: UpdateDeps["storage"], key: string): unknown {
  try {
    return JSON.parse(storage.getItem(key) ?? "null");
  } catch {
    return null;
  }
}

/** The start-up check: at most one request in 20 hours; a notice only for a newer version. */
export async function checkUpdateCached(deps: UpdateDeps = defaults()): Promise<UpdateNotice | null> {
  try {
    const at = readJson(deps.storage, CHECKED_AT);
    const checkedAt = typeof at === "number" && Number.isFinite(at) ? at : 0;
    if (deps.now() - checkedAt < UPDATE_CACHE_MS) return noticeOf(readJson(deps.storage, INFO));
    const reply = await checkUpdate(deps);
    deps.storage.setItem(INFO, JSON.stringify(reply ?? null));
    return noticeOf(reply);
  } catch {
    return null;
  }
}

/** The download page of a notice: its own http(s) address, else the maker's page. */
export const downloadPage = (notice: Pick<UpdateNotice, "pageUrl">) => notice.pageUrl || DOWNLOAD_PAGE;
