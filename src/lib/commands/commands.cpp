/*
 * Holds the program's table of forty named commands and routes each call to its body.
 * dispatch_from finds the entry by its exact name and wraps the call's arguments in a CommandArgs
 * reader. It then runs the body either right away on the calling thread or inside a task on one of
 * the application's pools. The body's one reply goes back through the call's responder. An unknown
 * name returns false without answering, leaving the rejection, worded by command_not_found, to the
 * caller.
 */
#include "lib/commands/commands.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "lib/commands/agent_commands.hpp"
#include "lib/commands/ai_commands.hpp"
#include "lib/commands/document_commands.hpp"
#include "lib/commands/e2e_mode.hpp"
#include "lib/commands/file_commands.hpp"
#include "lib/commands/history_commands.hpp"
#include "lib/commands/open_request.hpp"
#include "lib/commands/settings_commands.hpp"
#include "lib/commands/template_commands.hpp"

namespace bm {
namespace {

// All forty commands, in the order of the page's command list.
constexpr std::array kCommands{
    CommandEntry{"list_maps", CommandThread::documents, &list_maps_command},
    CommandEntry{"load_map", CommandThread::documents, &load_map_command},
    CommandEntry{"save_map", CommandThread::documents, &save_map_command},
    CommandEntry{"create_map", CommandThread::documents, &create_map_command},
    CommandEntry{"delete_map", CommandThread::documents, &delete_map_command},
    CommandEntry{"rename_map", CommandThread::documents, &rename_map_command},
    CommandEntry{"markdown_to_tree", CommandThread::main, &markdown_to_tree_command},
    CommandEntry{"tree_to_markdown", CommandThread::main, &tree_to_markdown_command},
    CommandEntry{"get_settings", CommandThread::main, &get_settings_command},
    CommandEntry{"set_settings", CommandThread::main, &set_settings_command},
    CommandEntry{"docs_dir", CommandThread::main, &docs_dir_command},
    CommandEntry{"take_pending_open", CommandThread::main, &take_pending_open_command},
    CommandEntry{"write_text_file", CommandThread::main, &write_text_file_command},
    CommandEntry{"write_binary_file", CommandThread::main, &write_binary_file_command},
    CommandEntry{"read_text_file", CommandThread::main, &read_text_file_command},
    CommandEntry{"read_binary_file", CommandThread::main, &read_binary_file_command},
    CommandEntry{"mcp_info", CommandThread::main, &mcp_info_command},
    CommandEntry{"mcp_status", CommandThread::main, &mcp_status_command},
    CommandEntry{"snapshot_map", CommandThread::main, &snapshot_map_command},
    CommandEntry{"list_versions", CommandThread::main, &list_versions_command},
    CommandEntry{"read_version", CommandThread::main, &read_version_command},
    CommandEntry{"list_trash", CommandThread::main, &list_trash_command},
    CommandEntry{"restore_trash", CommandThread::main, &restore_trash_command},
    CommandEntry{"purge_trash", CommandThread::main, &purge_trash_command},
    CommandEntry{"get_user_templates", CommandThread::main, &get_user_templates_command},
    CommandEntry{"set_user_templates", CommandThread::main, &set_user_templates_command},
    CommandEntry{"mcp_path_status", CommandThread::main, &mcp_path_status_command},
    CommandEntry{"repair_mcp", CommandThread::main, &repair_mcp_command},
    CommandEntry{"mcp_selftest", CommandThread::task, &mcp_selftest_command},
    CommandEntry{"ai_cli_status", CommandThread::task, &ai_cli_status_command},
    CommandEntry{"ai_cli_auth", CommandThread::task, &ai_cli_auth_command},
    CommandEntry{"ai_cli_login", CommandThread::main, &ai_cli_login_command},
    CommandEntry{"ai_cli_install", CommandThread::main, &ai_cli_install_command},
    CommandEntry{"check_update", CommandThread::task, &check_update_command},
    CommandEntry{"ai_cli_chat", CommandThread::main, &ai_cli_chat_command},
    CommandEntry{"llm_models", CommandThread::task, &llm_models_command},
    CommandEntry{"llm_chat", CommandThread::main, &llm_chat_command},
    CommandEntry{"ai_cancel", CommandThread::main, &ai_cancel_command},
    CommandEntry{"e2e_mode", CommandThread::main, &e2e_mode_command},
    // Runs the agent application's own registration command, which may take seconds.
    CommandEntry{"install_mcp", CommandThread::task, &install_mcp_command},
};

// The reader is built on whichever thread runs the body and points into `args`, which therefore
// stays owned by the call until the body has returned.
CommandReply run(const CommandEntry& entry, AppHandle& app, const boost::json::value& args) {
  CommandArgs reader(entry.name, args);
  return entry.fn(app, reader);
}

}  // namespace

// The span views the static array, so it remains valid for the whole run of the program.
std::span<const CommandEntry> command_table() { return kCommands; }

// For example, the name "foo" gives "Command foo not found".
std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool dispatch_from(std::span<const CommandEntry> table, CommandCall call) {
  // A linear search over the table; if two entries share a name, the first one wins.
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const CommandEntry& s) { return s.name == call.name; });
  if (it == table.end()) return false;
  const CommandEntry& entry = *it;
  // Main commands run on the calling thread, and their reply is given before dispatch_from
  // returns.
  if (entry.runs == CommandThread::main) {
    call.respond(run(entry, *call.app, call.args));
    return true;
  }
  // The task owns the call: arguments are read there too, so their errors are answered from it.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  // Entries marked documents run on the application's documents pool; every other non-main entry
  // runs on its task pool.
  TaskPool& pool = entry.runs == CommandThread::documents ? owned->app->documents() : owned->app->tasks();
  // The task holds its own copy of the entry and shared ownership of the call, so neither depends
  // on this frame after dispatch_from returns.
  pool.spawn([entry, owned] { owned->respond(run(entry, *owned->app, owned->args)); });
  return true;
}

// Uses the program's own table.
bool dispatch_command(CommandCall call) { return dispatch_from(command_table(), std::move(call)); }

}  // namespace bm
