/*
 * Holds one static table with a row per agent application, and looks a row up by kind, by
 * command-line program or by MCP install target. Each row's config_file points to one of the path
 * functions here. Those functions build the application's config path from the user's home or
 * config folder and return nothing when that folder is unknown. The table is built on first use
 * and lives until the program ends, so the references, pointers and span the lookups hand out stay
 * valid.
 */
#include "aiproxy/agent_apps.hpp"

#include <cstdlib>

#include "platform/folders.hpp"

namespace bm::aiproxy {
namespace fs = std::filesystem;

namespace {

// Claude Code keeps its config directly in the home folder, so a home of /h gives /h/.claude.json.
std::optional<fs::path> claude_code_config() {
  auto home = folders::home();
  if (!home) return std::nullopt;
  return *home / ".claude.json";
}

// Claude Desktop is the only row under the config folder; with /h/.config it gives
// /h/.config/Claude/claude_desktop_config.json.
std::optional<fs::path> claude_desktop_config() {
  auto config = folders::config_home();
  if (!config) return std::nullopt;
  return *config / "Claude" / "claude_desktop_config.json";
}

std::optional<fs::path> codex_config() {
  // A non-empty CODEX_HOME wins over the home folder, and an empty one counts as unset. For
  // example, CODEX_HOME=/x gives /x/config.toml, and otherwise /h gives /h/.codex/config.toml.
  if (const char* codex_home = std::getenv("CODEX_HOME"); codex_home != nullptr && *codex_home != '\0') {
    return fs::path(codex_home) / "config.toml";
  }
  auto home = folders::home();
  if (!home) return std::nullopt;
  return *home / ".codex" / "config.toml";
}

std::optional<fs::path> gemini_config() {
  auto home = folders::home();
  if (!home) return std::nullopt;
  return *home / ".gemini" / "settings.json";
}

// The function-local static is initialised once, on first call, and C++ makes that initialisation
// thread-safe. The row order is the order agent_apps() reports.
const std::vector<AgentApp>& table() {
  // Claude Desktop's row has an empty program, no registration command and no add or remove
  // arguments, so it can only be registered through its JSON file. Codex and Gemini CLI show at
  // most 300 characters of a failed registration's output, while Claude Code's 0 shows all of it.
  static const std::vector<AgentApp> apps = {
      {
          .kind = AgentKind::claude_code,
          .display = "Claude Code",
          .program = "claude",
          .npm_package = "@anthropic-ai/claude-code",
          .login_args = {"auth", "login"},
          .login_before = "",
          .sign_in_hint =
              "Claude Code 에 로그인되어 있지 않습니다. 터미널에서 claude 를 실행해 로그인해 주세요.",
          .answers_in_stream_json = true,
          .mcp_key = "claudeCode",
          .mcp_target = "claude_code",
          .mcp_info_key = "claudeCodeCommand",
          .mcp_add_line = "claude mcp add --scope user brellowmarsh --",
          .mcp_remove_args = {"mcp", "remove", "--scope", "user", "brellowmarsh"},
          .mcp_add_args = {"mcp", "add", "--scope", "user", "brellowmarsh", "--"},
          .not_installed_text = "Claude Code 가 설치되어 있지 않거나 PATH 에 없습니다. 아래 명령을 "
                                "터미널에서 직접 실행해 주세요.",
          .failure_detail_chars = 0,
          .config_format = McpConfigFormat::json,
          .config_file = claude_code_config,
      },
      {
          .kind = AgentKind::claude_desktop,
          .display = "Claude Desktop",
          .program = "",
          .npm_package = "",
          .login_args = {},
          .login_before = "",
          .sign_in_hint = "",
          .answers_in_stream_json = false,
          .mcp_key = "claudeDesktop",
          .mcp_target = "claude_desktop",
          .mcp_info_key = "",
          .mcp_add_line = "",
          .mcp_remove_args = {},
          .mcp_add_args = {},
          .not_installed_text = "",
          .failure_detail_chars = 0,
          .config_format = McpConfigFormat::json,
          .config_file = claude_desktop_config,
      },
      {
          .kind = AgentKind::codex,
          .display = "Codex",
          .program = "codex",
          .npm_package = "@openai/codex",
          .login_args = {"login"},
          .login_before = "",
          .sign_in_hint = "Codex 에 로그인되어 있지 않습니다. 터미널에서 codex login 을 실행해 주세요.",
          .answers_in_stream_json = false,
          .mcp_key = "codex",
          .mcp_target = "codex",
          .mcp_info_key = "codexCommand",
          .mcp_add_line = "codex mcp add brellowmarsh --",
          .mcp_remove_args = {"mcp", "remove", "brellowmarsh"},
          .mcp_add_args = {"mcp", "add", "brellowmarsh", "--"},
          .not_installed_text = "Codex 가 설치되어 있지 않습니다. 설정 › AI 에서 먼저 설치해 주세요.",
          .failure_detail_chars = 300,
          .config_format = McpConfigFormat::codex_toml,
          .config_file = codex_config,
      },
      {
          .kind = AgentKind::gemini,
          .display = "Gemini CLI",
          .program = "gemini",
          .npm_package = "@google/gemini-cli",
          .login_args = {},
          .login_before = "브라우저에서 Google 계정으로 로그인한 뒤, 이 창에서 /quit 을 입력해 닫으세요.",
          .sign_in_hint =
              "Gemini CLI 에 로그인되어 있지 않습니다. 터미널에서 gemini 를 실행해 Google 계정으로 "
              "로그인해 주세요.",
          .answers_in_stream_json = false,
          .mcp_key = "gemini",
          .mcp_target = "gemini",
          .mcp_info_key = "geminiCommand",
          .mcp_add_line = "gemini mcp add -s user brellowmarsh",
          .mcp_remove_args = {"mcp", "remove", "-s", "user", "brellowmarsh"},
          .mcp_add_args = {"mcp", "add", "-s", "user", "--trust", "brellowmarsh"},
          .not_installed_text = "Gemini CLI 가 설치되어 있지 않습니다. 설정 › AI 에서 먼저 설치해 주세요.",
          .failure_detail_chars = 300,
          .config_format = McpConfigFormat::json,
          .config_file = gemini_config,
      },
  };
  return apps;
}

}  // namespace

// The span views the static vector, so callers may keep it.
std::span<const AgentApp> agent_apps() { return table(); }

const AgentApp& agent_app(AgentKind kind) {
  for (const AgentApp& app : table()) {
    if (app.kind == kind) return app;
  }
  // A reference has no empty value to return, so a kind without a row ends the process instead.
  std::abort();  // every kind has its row
}

const AgentApp* find_cli_tool(std::string_view program) {
  // Claude Desktop's program is empty, so an empty argument would match it; rejecting it first
  // keeps Desktop out of the tool lookups.
  if (program.empty()) return nullptr;
  for (const AgentApp& app : table()) {
    if (app.program == program) return &app;
  }
  return nullptr;
}

// No empty check is needed here, because every row has a non-empty mcp_target and an empty target
// therefore finds nothing.
const AgentApp* find_mcp_target(std::string_view target) {
  for (const AgentApp& app : table()) {
    if (app.mcp_target == target) return &app;
  }
  return nullptr;
}

}  // namespace bm::aiproxy
