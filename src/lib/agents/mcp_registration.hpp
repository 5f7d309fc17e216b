#pragma once
// Registration of our MCP server with the agent applications Claude Code, Claude Desktop, Codex and
// Gemini CLI: the copy-paste command lines (`mcp_info`), which applications hold a registration
// (`mcp_status`), whether each still points at this executable (`mcp_path_status`), and the
// registration itself (`install_mcp`).
#include <boost/json/value.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aiproxy/agent_apps.hpp"
#include "platform/process.hpp"
#include "platform/result.hpp"

namespace bm::agents {

inline constexpr std::string_view kServerName = "brellowmarsh";

// The own executable's full path as text, or the system's error text.
Result<std::string> current_exe_text();

// {"command": exe, "args": ["mcp"]}
boost::json::value mcp_registration(std::string_view exe);

// Text quoted for a POSIX shell: inside single quotes, which expand nothing.
std::string shell_quote(std::string_view text);

// An application's JSON configuration file.
struct AgentConfigFile {
  const aiproxy::AgentApp* app;
  std::filesystem::path path;
};
// The JSON files of Claude Code, Claude Desktop and Gemini CLI, those whose folder is known.
std::vector<AgentConfigFile> agent_config_files();

// Whether the JSON file holds an object under mcpServers → "brellowmarsh".
bool has_mcp_registration(const std::optional<std::filesystem::path>& file);

// The command registered in a Codex config.toml text (a line scan, not a TOML parser): nothing
// when there is no registration, "" for a section without a command line.
std::optional<std::string> codex_command_in(std::string_view toml);
std::optional<std::string> codex_registered_command();

// Runs an agent tool to its end with empty input and both outputs captured.
Result<proc::Output> run_cli_captured(std::string_view program, const std::vector<std::string>& args);

// Commands. Each has a form taking the own path (as current_exe_text gives it) for tests.
Result<boost::json::value> mcp_info(const Result<std::string>& exe);
Result<boost::json::value> mcp_info();
boost::json::value mcp_status();
boost::json::value mcp_path_status(const Result<std::string>& exe);
boost::json::value mcp_path_status();
Result<std::string> register_with_agent(std::string_view target, const Result<std::string>& exe);
Result<boost::json::value> install_mcp(std::string_view target);

}  // namespace bm::agents
