#pragma once
// Open requests: the map named with --open, taken at start-up or handed over by a second launch.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/commands/commands.hpp"

namespace bm {

// The map id named by the first "--open" among the arguments (executable path first): the file
// stem when the next argument's last path component ends in ".bmap" ("/" and "\" both separate
// components), else that argument unchanged.
std::optional<std::string> find_open_argument(const std::vector<std::string>& args);

// A second start of the editor handed over its arguments: ask the page to open the map it names,
// then bring the main window back, show and focus it. Runs on the main thread; failures ignored.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd);

CommandReply take_pending_open_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
