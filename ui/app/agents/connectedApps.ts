// The agent applications an `mcp_status` answer says are connected, in the indicator's order.
export type McpStatus = Record<string, boolean>;

const NAMES: [string, string][] = [
  ["claudeCode", "Claude Code"],
  ["claudeDesktop", "Claude Desktop"],
  ["codex", "Codex"],
  ["gemini", "Gemini CLI"],
];

export function connectedApps(status: McpStatus | null | undefined): string[] {
  return NAMES.filter(([key]) => status?.[key] === true).map(([, name]) => name);
}
