// The bridge's method table: one method per back-end command, with the command's argument keys in
// the order the back end reads them.
export const commandTable = [
  { method: "listMaps", command: "list_maps", keys: [] },
  { method: "loadMap", command: "load_map", keys: ["id"] },
  { method: "saveMap", command: "save_map", keys: ["id", "title", "mindMap", "baseMtime"] },
  { method: "createMap", command: "create_map", keys: ["title", "markdown", "layout"] },
  { method: "deleteMap", command: "delete_map", keys: ["id"] },
  { method: "renameMap", command: "rename_map", keys: ["id", "title"] },
  { method: "markdownToTree", command: "markdown_to_tree", keys: ["markdown", "title"] },
  { method: "treeToMarkdown", command: "tree_to_markdown", keys: ["root"] },
  { method: "getSettings", command: "get_settings", keys: [] },
  { method: "setSettings", command: "set_settings", keys: ["settings"] },
  { method: "docsDir", command: "docs_dir", keys: [] },
  { method: "takePendingOpen", command: "take_pending_open", keys: [] },
  { method: "writeText", command: "write_text_file", keys: ["path", "contents"] },
  { method: "writeBinary", command: "write_binary_file", keys: ["path", "bytes"] },
  { method: "readText", command: "read_text_file", keys: ["path"] },
  { method: "readBinary", command: "read_binary_file", keys: ["path", "offset", "length", "maxBytes"] },
  { method: "mcpInfo", command: "mcp_info", keys: [] },
  { method: "mcpStatus", command: "mcp_status", keys: [] },
  { method: "snapshotMap", command: "snapshot_map", keys: ["id", "title", "mindMap"] },
  { method: "listVersions", command: "list_versions", keys: ["id"] },
  { method: "readVersion", command: "read_version", keys: ["id", "ts"] },
  { method: "listTrash", command: "list_trash", keys: [] },
  { method: "restoreTrash", command: "restore_trash", keys: ["key"] },
  { method: "purgeTrash", command: "purge_trash", keys: ["key"] },
  { method: "getUserTemplates", command: "get_user_templates", keys: [] },
  { method: "setUserTemplates", command: "set_user_templates", keys: ["templates"] },
  { method: "mcpPathStatus", command: "mcp_path_status", keys: [] },
  { method: "repairMcp", command: "repair_mcp", keys: [] },
  { method: "mcpSelftest", command: "mcp_selftest", keys: [] },
  { method: "aiCliStatus", command: "ai_cli_status", keys: ["tool"] },
  { method: "aiCliAuth", command: "ai_cli_auth", keys: ["tool"] },
  { method: "aiCliLogin", command: "ai_cli_login", keys: ["tool"] },
  { method: "aiCliInstall", command: "ai_cli_install", keys: ["tool"] },
  { method: "checkUpdate", command: "check_update", keys: ["version"] },
  { method: "aiCliChat", command: "ai_cli_chat", keys: ["id", "tool", "prompt", "images"] },
  { method: "llmModels", command: "llm_models", keys: ["baseUrl", "apiKey"] },
  { method: "llmChat", command: "llm_chat", keys: ["id", "baseUrl", "apiKey", "model", "messages"] },
  { method: "aiCancel", command: "ai_cancel", keys: ["id"] },
  { method: "e2eMode", command: "e2e_mode", keys: [] },
  { method: "installMcp", command: "install_mcp", keys: ["target"] },
] as const;

export type CommandEntry = (typeof commandTable)[number];
export type ApiMethod = CommandEntry["method"];

/**
 * The whole error text of a `save_map` given a `baseMtime` when the file has changed since that time:
 * nothing was written, and the caller takes the file in and saves again.
 */
export const SAVE_REFUSED = "파일이 밖에서 바뀌어 덮어쓰지 않았습니다";

export const isSaveRefused = (e: unknown): boolean => e === SAVE_REFUSED;
