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

// An open request once its file is looked at: the map id to open, if any, and what the user is to
// be told (where a map from outside the documents folder went, or why it was not taken in).
struct OpenRequest {
  std::optional<std::string> id;
  std::optional<std::string> notice;
  bool failed = false;
};

// A ".bmap" file outside the documents folder is taken in as a copy, under its file name or, when
// that is taken, the name with " (2)", " (3)", ... (the original is only read), which then becomes
// its title too; the copy opens and the notice says where it went. A file in the documents folder, a file
// that does not exist and a map id open by name. Relative paths start from `cwd`.
OpenRequest resolve_open_request(const std::vector<std::string>& args, const std::filesystem::path& cwd);

// The start's own request, resolved once this process is the editor (a start that hands its
// arguments to a running editor copies nothing): its notice is sent as the event "notice" and its
// map waits for the page's `take_pending_open`.
void take_start_open_request(AppHandle& app, const std::vector<std::string>& args);

// A second start of the editor handed over its arguments: ask the page to open the map it names
// (resolved as above, its notice sent first), then bring the main window back, show and focus it.
// Runs on the main thread; failures ignored.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd);

CommandReply take_pending_open_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
