#pragma once
// The command dispatcher: the page calls a named command with one object of named arguments and
// receives one reply, a JSON value or an error text.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lib/app_handle.hpp"
#include "lib/commands/command_args.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"

namespace bm {

using CommandReply = Result<boost::json::value>;
// Accepts the call's one reply; the shell may call it from any thread.
using Responder = std::function<void(CommandReply)>;

struct CommandCall {
  std::string name;
  boost::json::value args;  // an object of camelCase keys (anything else reads as no keys)
  Responder respond;
  AppHandle* app = nullptr;
};

// Where a command runs: on the thread that delivered the call (the window's thread) or as a task
// of the application's pool.
enum class CommandThread { main, task };

// A command's body: reads its arguments in the table's order, then does its work.
using CommandFn = CommandReply (*)(AppHandle& app, const CommandArgs& args);

struct CommandEntry {
  std::string_view name;
  CommandThread runs;
  CommandFn fn;
};

// Every command the back end knows, matched byte for byte over the whole name.
std::span<const CommandEntry> command_table();

// Handles one call against the program's table. Returns false, answering nothing, when the name
// is unknown; otherwise the call has been answered (main) or handed to a task that answers it.
bool dispatch_command(CommandCall call);

// The same against a given table (tests use small tables of their own).
bool dispatch_from(std::span<const CommandEntry> table, CommandCall call);

// The shell's rejection of a name the handler did not recognise.
std::string command_not_found(std::string_view name);

}  // namespace bm
