#pragma once
// The agent applications we serve and drive — Claude Code, Claude Desktop, Codex and Gemini CLI —
// described once: the command-line tool (when there is one), how it is installed and signed in,
// where its configuration lives and how our MCP server is registered with it. Code that differs
// per application reads this table instead of comparing names.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bm::aiproxy {

enum class AgentKind { claude_code, claude_desktop, codex, gemini };

// Where the application keeps its MCP servers: a JSON file with an `mcpServers` object, or Codex's
// TOML file, which only its own tool writes.
enum class McpConfigFormat { json, codex_toml };

struct AgentApp {
  AgentKind kind;
  std::string_view display;  // the name the user knows
  // The command-line tool, which is also the page's name for it; empty for Claude Desktop.
  std::string_view program;
  std::string_view npm_package;
  std::vector<std::string> login_args;  // the tool's sign-in in a terminal
  std::string_view login_before;        // shown in that terminal before the sign-in starts
  std::string_view sign_in_hint;        // the failure text when the tool is not signed in
  bool answers_in_stream_json = false;  // the answer comes as stream-json events, not plain lines

  std::string_view mcp_key;     // key in the `mcp_status` and `mcp_path_status` replies
  std::string_view mcp_target;  // the `install_mcp` target
  // The copy-paste registration command (key in `mcp_info`, and the line before the quoted path);
  // empty for an application registered through its file.
  std::string_view mcp_info_key;
  std::string_view mcp_add_line;
  // The tool's own registration: the arguments that remove ours and those that add it, followed by
  // the executable's path and "mcp".
  std::vector<std::string> mcp_remove_args;
  std::vector<std::string> mcp_add_args;
  std::string_view not_installed_text;
  std::size_t failure_detail_chars = 0;  // how much of a failed registration's output is shown; 0: all
  McpConfigFormat config_format = McpConfigFormat::json;
  std::optional<std::filesystem::path> (*config_file)() = nullptr;
};

// Every application in a fixed order: Claude Code, Claude Desktop, Codex, Gemini CLI.
std::span<const AgentApp> agent_apps();

const AgentApp& agent_app(AgentKind kind);

// The application whose command-line tool is exactly `program` ("claude", "codex", "gemini").
const AgentApp* find_cli_tool(std::string_view program);

// The application an `install_mcp` target names.
const AgentApp* find_mcp_target(std::string_view target);

}  // namespace bm::aiproxy
