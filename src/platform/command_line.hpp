#pragma once
// The program's command line, read before anything needs a display: `--version` and `--help` must
// answer on a terminal without one, and a mistyped option must not open a window.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

struct CommandLine {
  enum class Mode { editor, version, help, usage_error };
  Mode mode = Mode::editor;
  // The map to open: the value of the first "--open", else the first file argument.
  std::optional<std::string> open;
  // The file `open` was read from, when it names a ".bmap" file (a local path; relative to the
  // folder the program was started in).
  std::optional<std::string> open_path;
  // File arguments that are not opened: one map opens at a time.
  std::vector<std::string> unopened;
  // For usage_error: what was wrong.
  std::string error;
};

// Reads the editor's arguments (executable path first; the `mcp` mode is decided before this).
// File arguments are paths or file:// URIs, as desktop launchers and file managers pass them.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The map id an open request names: the file stem when the last path component ends in ".bmap"
// ("/" and "\" both separate components), else the argument unchanged.
std::string map_id_from_argument(const std::string& arg);

std::string version_text();
std::string usage_text();

}  // namespace bm
