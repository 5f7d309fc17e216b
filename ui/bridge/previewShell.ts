// The shell's window, dialog, opener and clipboard operations in a plain browser: the colour scheme follows
// the browser's `prefers-color-scheme`; what only a desktop window can do does nothing.
import type { ColorScheme, ShellInternals, Unlisten } from "./internals";

const darkQuery = "(prefers-color-scheme: dark)";

function media(): MediaQueryList | undefined {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(darkQuery)
    : undefined;
}

const schemeOf = (dark: boolean | undefined): ColorScheme => (dark ? "dark" : "light");
const nothing = () => Promise.resolve(null);

export const previewWindow: ShellInternals["window"] = {
  minimize: nothing,
  toggleMaximize: nothing,
  close: nothing,
  isMaximized: () => Promise.resolve(false),
  isVisible: () => Promise.resolve(true),
  show: nothing,
  setFocus: nothing,
  setTitle: (title) => {
    document.title = title;
    return Promise.resolve(null);
  },
  setTheme: nothing,
  startDragging: nothing,
  // A browser's keys reach no input method the page must keep them from.
  keepEscapeFromInputMethod: nothing,
  onEscapeKept: () => Promise.resolve<Unlisten>(() => {}),
  onResized: (handler) => {
    const fn = () => handler({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", fn);
    return Promise.resolve(() => window.removeEventListener("resize", fn));
  },
  colorScheme: () => Promise.resolve(schemeOf(media()?.matches)),
  onColorSchemeChanged: (handler) => {
    const query = media();
    if (!query) return Promise.resolve<Unlisten>(() => {});
    const fn = (e: MediaQueryListEvent) => handler(schemeOf(e.matches));
    query.addEventListener("change", fn);
    return Promise.resolve(() => query.removeEventListener("change", fn));
  },
};

export const previewDialog: ShellInternals["dialog"] = {
  message: nothing,
  // No native chooser: the same answer as a cancelled one.
  open: nothing,
  save: nothing,
};

export const previewOpener: ShellInternals["opener"] = {
  openUrl: (url) => {
    window.open(url, "_blank", "noopener");
    return Promise.resolve(null);
  },
  // The preview has no folder of its own.
  revealItemInDir: nothing,
  openDocsFolder: nothing,
  revealMap: nothing,
};

// A browser's clipboard read already offers every text it can read.
export const previewClipboard: ShellInternals["clipboard"] = {
  readText: nothing,
};
