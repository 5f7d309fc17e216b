#pragma once
// Open requests: the map named with --open, taken at start-up or handed over by a second launch.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/commands/commands.hpp"

namespace bm {

// The map id the arguments ask to open (executable path first): the first "--open"'s value, else
// the first file argument, read by `map_id_from_argument`; nothing when the command line is not
// one the program accepts.
std::optional<std::string> find_open_argument(const std::vector<std::string>& args);

// A second start of the editor handed over its arguments: ask the page to open the map it names,
// then bring the main window back, show and focus it. Runs on the main thread; failures ignored.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd);

CommandReply take_pending_open_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
