/*
 * Binds the page's agent commands to their bodies. The MCP commands ignore their arguments and
 * work on the own executable's path. The CLI commands read their arguments and hand them to
 * with_args, whose lambda takes them in the order they are read.
 */
#include "lib/commands/agent_commands.hpp"

#include "aiproxy/agent_chat.hpp"
#include "aiproxy/agent_tools.hpp"
#include "lib/agents/mcp_registration.hpp"
#include "lib/agents/mcp_repair.hpp"
#include "lib/agents/mcp_selftest.hpp"
#include "lib/commands/ai_commands.hpp"

namespace bm {
namespace {

using Text = std::string;
using OptionalTexts = std::optional<std::vector<std::string>>;

}  // namespace

// Each of these five commands reads no argument and calls its agents function for the current
// executable.
CommandReply mcp_info_command(AppHandle&, const CommandArgs&) { return agents::mcp_info(); }

CommandReply mcp_status_command(AppHandle&, const CommandArgs&) { return agents::mcp_status(); }

CommandReply mcp_path_status_command(AppHandle&, const CommandArgs&) { return agents::mcp_path_status(); }

CommandReply repair_mcp_command(AppHandle&, const CommandArgs&) { return agents::repair_mcp(); }

CommandReply mcp_selftest_command(AppHandle&, const CommandArgs&) { return agents::mcp_selftest(); }

CommandReply ai_cli_status_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text tool) -> CommandReply { return aiproxy::ai_cli_status(tool); }, a.text("tool"));
}

CommandReply ai_cli_auth_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text tool) -> CommandReply { return aiproxy::ai_cli_auth(tool); }, a.text("tool"));
}

CommandReply ai_cli_login_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text tool) { return aiproxy::ai_cli_login(tool); }, a.text("tool"));
}

CommandReply ai_cli_install_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text tool) { return aiproxy::ai_cli_install(tool); }, a.text("tool"));
}

// The lambda captures app by reference to build the page sink. Its parameters id, tool, prompt and
// images match the four reads below, and images may be null (OptionalTexts).
CommandReply ai_cli_chat_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text id, Text tool, Text prompt, OptionalTexts images) {
        return aiproxy::ai_cli_chat({std::move(id), std::move(tool), std::move(prompt), std::move(images)},
                                    page_event_sink(app));
      },
      a.text("id"), a.text("tool"), a.text("prompt"), a.texts_or_null("images"));
}

// The target text chooses the agent application that install_mcp registers the server with.
CommandReply install_mcp_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text target) { return agents::install_mcp(target); }, a.text("target"));
}

}  // namespace bm
