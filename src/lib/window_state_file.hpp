#pragma once
// The window-state file: each window's size, position, maximised, full-screen and frame state as
// it was at the last close. Visibility is never kept: windows start hidden.
#include <filesystem>
#include <map>
#include <string>

#include "platform/result.hpp"

namespace bm {

struct WindowGeometry {
  int x = 0, y = 0;
  int width = 0, height = 0;  // the size outside maximised and full-screen states
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// Window label → state.
using WindowStates = std::map<std::string, WindowGeometry>;

inline constexpr const char* kWindowStateFile = ".window-state.json";

// "kr.brellowmarsh.app" in the user's configuration folder.
Result<std::filesystem::path> window_state_path();

// Reads the file; entries that are malformed or too small to use are left out.
WindowStates parse_window_states(std::string_view text, int min_width, int min_height);
std::string format_window_states(const WindowStates& states);

WindowStates read_window_states(const std::filesystem::path& file, int min_width, int min_height);
// Writes the whole file through a temporary file and a rename.
Status write_window_states(const std::filesystem::path& file, const WindowStates& states);

}  // namespace bm
