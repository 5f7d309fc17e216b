// The one road from the page to the back end: `api` (one method per command), `listen` (back-end
// events) and `isDesktop`; plus the desktop shell's window, dialog, opener and clipboard
// operations. Outside the shell the commands are answered by the browser preview backend.
import { findInternals, type ShellInternals, type Unlisten } from "./internals";
import { readJsonTexts } from "./jsonText";
import { mockBackend } from "./previewBackend";
import { previewClipboard, previewDialog, previewOpener, previewWindow } from "./previewShell";

export type { ColorScheme, Unlisten } from "./internals";

export const isDesktop: boolean = findInternals() !== undefined;

type ShellModule = typeof import("./shell");
let shellModule: Promise<ShellModule> | undefined;
function loadShell(): Promise<ShellModule> {
  shellModule ??= import("./shell");
  return shellModule;
}

// The shell rejects with an Error; callers receive the text alone, as from the preview backend.
function reason(e: unknown): unknown {
  return e instanceof Error ? e.message : e;
}

export async function invokeCommand<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  if (isDesktop) {
    const shell = await loadShell();
    try {
      return (await shell.invoke(name, args)) as T;
    } catch (e) {
      throw reason(e);
    }
  }
  return (await mockBackend(name, readJsonTexts(args ?? {}))) as T;
}

// Leaves out arguments whose value is undefined, as the back end reads a missing key.
function call<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  if (args === undefined) return invokeCommand<T>(name);
  const defined: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(args)) if (v !== undefined) defined[k] = v;
  return invokeCommand<T>(name, defined);
}

export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  if (!isDesktop) return () => {};
  const shell = await loadShell();
  return shell.listen<T>(event, (e) => handler(e.payload));
}

export interface MapSummary {
  id: string;
  title: string;
  updatedAt: number;
  nodeCount: number;
}

type Json = unknown;

export const api = {
  listMaps: () => call<MapSummary[]>("list_maps"),
  loadMap: (id: string) => call<Record<string, Json>>("load_map", { id }),
  /** With `baseMtime`, refused with `SAVE_REFUSED` when the file changed since that time. */
  saveMap: (id: string, title: string, mindMap: Json, baseMtime?: number) =>
    call<number>("save_map", { id, title, mindMap, baseMtime }),
  createMap: (title: string, markdown?: string | null, layout?: string | null) =>
    call<string>("create_map", { title, markdown: markdown ?? null, layout: layout ?? null }),
  deleteMap: (id: string) => call<null>("delete_map", { id }),
  renameMap: (id: string, title: string) => call<string>("rename_map", { id, title }),
  markdownToTree: (markdown: string, title: string) => call<Json>("markdown_to_tree", { markdown, title }),
  treeToMarkdown: (root: Json) => call<string>("tree_to_markdown", { root }),
  getSettings: () => call<Record<string, Json>>("get_settings"),
  setSettings: (settings: Json) => call<null>("set_settings", { settings }),
  docsDir: () => call<string>("docs_dir"),
  takePendingOpen: () => call<string | null>("take_pending_open"),
  writeText: (path: string, contents: string) => call<null>("write_text_file", { path, contents }),
  writeBinary: (path: string, bytes: number[]) => call<null>("write_binary_file", { path, bytes }),
  readText: (path: string) => call<string>("read_text_file", { path }),
  /**
   * The file's bytes, or `length` of them from `offset`; a file larger than `maxBytes` is refused
   * unread with "열기 실패: 파일이 너무 큽니다".
   */
  readBinary: (path: string, offset?: number, length?: number, maxBytes?: number) =>
    call<number[]>("read_binary_file", { path, offset, length, maxBytes }),
  mcpInfo: () => call<Record<string, Json>>("mcp_info"),
  mcpStatus: () => call<Record<string, boolean>>("mcp_status"),
  /** With `mindMap` (and `title`), keeps that content as the version instead of the map's file. */
  snapshotMap: (id: string, title?: string, mindMap?: Json) =>
    call<boolean>("snapshot_map", { id, title, mindMap }),
  listVersions: (id: string) => call<Json[]>("list_versions", { id }),
  readVersion: (id: string, ts: number) => call<Json>("read_version", { id, ts }),
  listTrash: () => call<Json[]>("list_trash"),
  restoreTrash: (key: string) => call<string>("restore_trash", { key }),
  purgeTrash: (key?: string | null) => call<null>("purge_trash", { key }),
  getUserTemplates: () => call<Json>("get_user_templates"),
  /** Null, or the name of the damaged file the back end kept beside the new one. */
  setUserTemplates: (templates: Json) => call<string | null>("set_user_templates", { templates }),
  mcpPathStatus: () => call<Record<string, Json>>("mcp_path_status"),
  repairMcp: () => call<string>("repair_mcp"),
  mcpSelftest: () => call<{ ok: boolean; tools: number; ms: number }>("mcp_selftest"),
  aiCliStatus: (tool: string) => call<Record<string, Json>>("ai_cli_status", { tool }),
  aiCliAuth: (tool: string) => call<Record<string, Json>>("ai_cli_auth", { tool }),
  aiCliLogin: (tool: string) => call<null>("ai_cli_login", { tool }),
  aiCliInstall: (tool: string) => call<null>("ai_cli_install", { tool }),
  checkUpdate: (version: string) => call<Record<string, Json>>("check_update", { version }),
  aiCliChat: (id: string, tool: string, prompt: string, images?: string[]) =>
    call<null>("ai_cli_chat", { id, tool, prompt, images: images ?? [] }),
  llmModels: (baseUrl: string, apiKey?: string | null) => call<string[]>("llm_models", { baseUrl, apiKey }),
  llmChat: (
    id: string,
    baseUrl: string,
    apiKey: string | null | undefined,
    model: string,
    messages: Json[],
  ) => call<null>("llm_chat", { id, baseUrl, apiKey, model, messages }),
  aiCancel: (id: string) => call<null>("ai_cancel", { id }),
  e2eMode: () => call<boolean>("e2e_mode"),
  installMcp: (target: string) => call<string>("install_mcp", { target }),
};

// The desktop shell's operations on the main window, its dialogs, its opener and the clipboard.
// Outside the shell the preview's stand-ins answer (the colour scheme from the browser, the rest
// doing nothing).
type ShellParts = Pick<ShellInternals, "window" | "dialog" | "opener" | "clipboard">;
const preview: ShellParts = {
  window: previewWindow,
  dialog: previewDialog,
  opener: previewOpener,
  clipboard: previewClipboard,
};

function shellPart<K extends keyof ShellParts>(key: K): ShellParts[K] {
  const internals: ShellParts = findInternals() ?? preview;
  return internals[key];
}

export const appWindow = () => shellPart("window");
export const dialog = () => shellPart("dialog");
export const opener = () => shellPart("opener");
export const desktopClipboard = () => shellPart("clipboard");
