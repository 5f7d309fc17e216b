// The object the desktop shell injects into the main frame of its page. Only ui/bridge touches it.

export type Unlisten = () => void;

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface ShellWindow {
  minimize(): Promise<null>;
  toggleMaximize(): Promise<null>;
  close(): Promise<null>;
  isMaximized(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  show(): Promise<null>;
  setFocus(): Promise<null>;
  setTitle(title: string): Promise<null>;
  setTheme(theme: "dark" | "light" | null): Promise<null>;
  startDragging(): Promise<null>;
  onResized(handler: (size: { width: number; height: number }) => void): Promise<Unlisten>;
  // The desktop's colour scheme (not the window's own theme), "light" when the desktop has none.
  colorScheme(): Promise<ColorScheme>;
  onColorSchemeChanged(handler: (scheme: ColorScheme) => void): Promise<Unlisten>;
  // While on, the shell keeps a plain Escape from the input method and sends its press and release
  // here instead.
  keepEscapeFromInputMethod(on: boolean): Promise<null>;
  onEscapeKept(handler: (type: "keydown" | "keyup") => void): Promise<Unlisten>;
}

export type ColorScheme = "light" | "dark";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface ShellInternals {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** `invoke` with the arguments object already written as JSON text. */
  invokeText(cmd: string, argsText: string): Promise<unknown>;
  /** `invokeText` with the text in pieces, each posted after `pause`. */
  invokePieces(cmd: string, pieces: string[], pause: () => Promise<void>): Promise<unknown>;
  listen(event: string, handler: (e: ShellEvent) => void): Promise<Unlisten>;
  window: ShellWindow;
  dialog: {
    message(args: { message: string; title?: string; kind?: "info" | "warning" | "error" }): Promise<null>;
    open(args: {
      title?: string;
      directory?: boolean;
      multiple?: boolean;
      filters?: DialogFilter[];
      defaultPath?: string;
    }): Promise<string | string[] | null>;
    save(args: { title?: string; filters?: DialogFilter[]; defaultPath?: string }): Promise<string | null>;
  };
  opener: {
    openUrl(url: string): Promise<null>;
    revealItemInDir(path: string): Promise<null>;
    // The documents folder in effect, and one map's file in it: the shell resolves the paths.
    openDocsFolder(): Promise<null>;
    revealMap(id: string): Promise<null>;
  };
  clipboard: {
    // The clipboard's text in any text form its owner offers, converted as the toolkit does; null
    // when it holds no text.
    readText(): Promise<string | null>;
  };
}

export const internalsName = "__BM_INTERNALS__";

// The injected object, when the page runs inside the desktop shell.
export function findInternals(): ShellInternals | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as Record<string, ShellInternals | undefined>)[internalsName];
}
