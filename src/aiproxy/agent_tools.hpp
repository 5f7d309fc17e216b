#pragma once
// The agent command-line tools `claude`, `codex` and `gemini`: the tool-name check, how a tool is
// started, the private chat folder, and the commands that ask whether a tool is installed
// (`ai_cli_status`) and signed in (`ai_cli_auth`), and that open a terminal to sign in
// (`ai_cli_login`) or to install it (`ai_cli_install`).
#include <boost/json/value.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.hpp"
#include "platform/result.hpp"

namespace bm::aiproxy {

inline constexpr std::string_view kUnknownToolText = "알 수 없는 도구입니다";

// Accepts exactly "claude", "codex" and "gemini".
Status check_cli_tool(std::string_view tool);

// The user's home folder (HOME), or an empty path.
std::filesystem::path home_dir();

// The working folder of every tool and console, and the home of chat pictures: a private folder
// (0700, ours) in $XDG_RUNTIME_DIR, else in the user cache folder. Created when missing.
Result<std::filesystem::path> chat_dir();

// Runs a tool in the chat folder to its end, with empty input, capturing both outputs.
Result<proc::Output> run_cli(std::string_view program, const std::vector<std::string>& args);

// Command `ai_cli_status`: {installed[, version]}; never fails.
boost::json::value ai_cli_status(std::string_view tool);
// Command `ai_cli_auth`: {logged[, who]}; never fails.
boost::json::value ai_cli_auth(std::string_view tool);

// Command `ai_cli_login`: opens a terminal that runs the tool's sign-in; null, or an error text.
Result<boost::json::value> ai_cli_login(std::string_view tool);
// Command `ai_cli_install`: checks npm, then opens a terminal that installs the tool's package;
// null, or an error text ("npm" when npm is missing or broken).
Result<boost::json::value> ai_cli_install(std::string_view tool);

// Makes Gemini CLI offer the Google sign-in, unless the user chose another sign-in already. Every
// failure is ignored.
void prepare_gemini_settings();

}  // namespace bm::aiproxy
