// The frame's calls on the desktop window. Outside the shell they do nothing (or fall back to the
// browser's own facility); inside it their failures are ignored, as a window call that fails leaves
// nothing for the user to act on.
import { appWindow, isDesktop, type Unlisten } from "../../bridge";
import { appTitle } from "../identity";

export type ColorScheme = "light" | "dark";

// The window's colour-scheme calls, typed here so that a shell without them still falls back.
interface SchemeWindow {
  colorScheme?: () => Promise<ColorScheme>;
  onColorSchemeChanged?: (handler: (scheme: ColorScheme) => void) => Promise<Unlisten>;
}

function shellWindow() {
  return appWindow() as ReturnType<typeof appWindow> & SchemeWindow;
}

/** "<title> - 브렐로마시", or the program's name alone when no map is open. */
export function windowTitleFor(mapTitle: string | null | undefined): string {
  return mapTitle ? `${mapTitle} - ${appTitle}` : appTitle;
}

export function setWindowTitle(text: string): void {
  document.title = text;
  if (!isDesktop) return;
  shellWindow()
    .setTitle(text)
    .catch(() => {});
}

export function setWindowTheme(dark: boolean): void {
  if (!isDesktop) return;
  shellWindow()
    .setTheme(dark ? "dark" : "light")
    .catch(() => {});
}

/**
 * Follows the desktop's colour scheme. Inside the shell it comes from the desktop settings through
 * the shell: WebKitGTK feeds the page's own window theme back into `prefers-color-scheme`, so the
 * media query would only echo what the page itself chose. Outside the shell the media query is the
 * desktop's. Returns the removal.
 */
export function watchSystemScheme(handler: (dark: boolean) => void): () => void {
  const win = isDesktop ? shellWindow() : null;
  if (win?.colorScheme && win.onColorSchemeChanged) {
    let stopped = false;
    let unlisten: Unlisten | undefined;
    win
      .colorScheme()
      .then((s) => !stopped && handler(s === "dark"))
      .catch(() => {});
    win
      .onColorSchemeChanged((s) => !stopped && handler(s === "dark"))
      .then((u) => (stopped ? u() : (unlisten = u)))
      .catch(() => {});
    return () => {
      stopped = true;
      unlisten?.();
    };
  }
  if (typeof matchMedia !== "function") return () => {};
  const query = matchMedia("(prefers-color-scheme: dark)");
  const onChange = () => handler(query.matches);
  handler(query.matches);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

/** Whether the platform report names Windows 11 or later (major platform version 13 or more). */
export function isWindows11(platform: string | undefined, platformVersion: string | undefined): boolean {
  if (!platform || !platform.includes("Windows") || !platformVersion) return false;
  const major = Number.parseInt(platformVersion.split(".")[0] ?? "", 10);
  return Number.isFinite(major) && major >= 13;
}

interface UaData {
  platform?: string;
  getHighEntropyValues?: (hints: string[]) => Promise<{ platform?: string; platformVersion?: string }>;
}

/** Once at start, in the shell on Windows 11: lets the window's backdrop show through the page. */
export function applyMica(root: HTMLElement = document.documentElement): void {
  if (!isDesktop) return;
  const ua = (navigator as Navigator & { userAgentData?: UaData }).userAgentData;
  ua?.getHighEntropyValues?.(["platformVersion"])
    .then((v) => {
      if (isWindows11(v.platform ?? ua.platform, v.platformVersion)) root.classList.add("mica");
    })
    .catch(() => {});
}
