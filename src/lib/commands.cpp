#include "lib/commands.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "lib/ai_commands.hpp"
#include "lib/document_commands.hpp"
#include "lib/e2e_mode.hpp"
#include "lib/file_commands.hpp"
#include "lib/history_commands.hpp"
#include "lib/open_request.hpp"
#include "lib/settings_commands.hpp"
#include "lib/template_commands.hpp"

namespace bm {
namespace {

// In the order of the page's command list. Commands whose bodies are not written yet join as they
// land.
constexpr std::array kCommands{
    CommandSpec{"list_maps", CommandThread::main, &list_maps_command},
    CommandSpec{"load_map", CommandThread::main, &load_map_command},
    CommandSpec{"save_map", CommandThread::main, &save_map_command},
    CommandSpec{"create_map", CommandThread::main, &create_map_command},
    CommandSpec{"delete_map", CommandThread::main, &delete_map_command},
    CommandSpec{"rename_map", CommandThread::main, &rename_map_command},
    CommandSpec{"markdown_to_tree", CommandThread::main, &markdown_to_tree_command},
    CommandSpec{"tree_to_markdown", CommandThread::main, &tree_to_markdown_command},
    CommandSpec{"get_settings", CommandThread::main, &get_settings_command},
    CommandSpec{"set_settings", CommandThread::main, &set_settings_command},
    CommandSpec{"docs_dir", CommandThread::main, &docs_dir_command},
    CommandSpec{"take_pending_open", CommandThread::main, &take_pending_open_command},
    CommandSpec{"write_text_file", CommandThread::main, &write_text_file_command},
    CommandSpec{"write_binary_file", CommandThread::main, &write_binary_file_command},
    CommandSpec{"read_text_file", CommandThread::main, &read_text_file_command},
    CommandSpec{"read_binary_file", CommandThread::main, &read_binary_file_command},
    CommandSpec{"snapshot_map", CommandThread::main, &snapshot_map_command},
    CommandSpec{"list_versions", CommandThread::main, &list_versions_command},
    CommandSpec{"read_version", CommandThread::main, &read_version_command},
    CommandSpec{"list_trash", CommandThread::main, &list_trash_command},
    CommandSpec{"restore_trash", CommandThread::main, &restore_trash_command},
    CommandSpec{"purge_trash", CommandThread::main, &purge_trash_command},
    CommandSpec{"get_user_templates", CommandThread::main, &get_user_templates_command},
    CommandSpec{"set_user_templates", CommandThread::main, &set_user_templates_command},
    CommandSpec{"check_update", CommandThread::task, &check_update_command},
    CommandSpec{"llm_models", CommandThread::task, &llm_models_command},
    CommandSpec{"llm_chat", CommandThread::main, &llm_chat_command},
    CommandSpec{"ai_cancel", CommandThread::main, &ai_cancel_command},
    CommandSpec{"e2e_mode", CommandThread::main, &e2e_mode_command},
};

CommandReply run(const CommandSpec& spec, AppHandle& app, const boost::json::value& args) {
  CommandArgs reader(spec.name, args);
  return spec.fn(app, reader);
}

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool dispatch_from(std::span<const CommandSpec> table, CommandCall call) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const CommandSpec& s) { return s.name == call.name; });
  if (it == table.end()) return false;
  const CommandSpec& spec = *it;
  if (spec.runs == CommandThread::main) {
    call.respond(run(spec, *call.app, call.args));
    return true;
  }
  // The task owns the call: arguments are read there too, so their errors are answered from it.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  owned->app->tasks().spawn([spec, owned] { owned->respond(run(spec, *owned->app, owned->args)); });
  return true;
}

bool dispatch_command(CommandCall call) { return dispatch_from(command_table(), std::move(call)); }

}  // namespace bm
