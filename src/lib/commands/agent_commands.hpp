#pragma once
// The agent applications: registration of our MCP server with them, its self-test, and the agent
// command-line tools (status, sign-in, install, chat).
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply mcp_info_command(AppHandle& app, const CommandArgs& args);
CommandReply mcp_status_command(AppHandle& app, const CommandArgs& args);
CommandReply mcp_path_status_command(AppHandle& app, const CommandArgs& args);
CommandReply repair_mcp_command(AppHandle& app, const CommandArgs& args);
CommandReply mcp_selftest_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cli_status_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cli_auth_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cli_login_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cli_install_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cli_chat_command(AppHandle& app, const CommandArgs& args);
CommandReply install_mcp_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
