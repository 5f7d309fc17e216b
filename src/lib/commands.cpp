#include "lib/commands.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "lib/e2e_mode.hpp"
#include "lib/open_request.hpp"

namespace bm {
namespace {

// Further commands join this table as their bodies are written.
constexpr std::array kCommands{
    CommandEntry{"take_pending_open", CommandThread::main, &take_pending_open_command},
    CommandEntry{"e2e_mode", CommandThread::main, &e2e_mode_command},
};

CommandReply run(const CommandEntry& entry, AppHandle& app, const boost::json::value& args) {
  CommandArgs reader(entry.name, args);
  return entry.fn(app, reader);
}

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool dispatch_from(std::span<const CommandEntry> table, CommandCall call) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const CommandEntry& s) { return s.name == call.name; });
  if (it == table.end()) return false;
  const CommandEntry& entry = *it;
  if (entry.runs == CommandThread::main) {
    call.respond(run(entry, *call.app, call.args));
    return true;
  }
  // The task owns the call: arguments are read there too, so their errors are answered from it.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  owned->app->tasks().spawn([entry, owned] { owned->respond(run(entry, *owned->app, owned->args)); });
  return true;
}

bool dispatch_command(CommandCall call) { return dispatch_from(command_table(), std::move(call)); }

}  // namespace bm
