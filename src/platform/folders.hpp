#pragma once
// The user's known folders on Linux, from the XDG base and user directories (through GLib).
#include <filesystem>
#include <optional>

namespace bm::folders {

// The user's Documents folder (XDG user directory), when the desktop names one.
std::optional<std::filesystem::path> documents();
// The user's home folder, when known.
std::optional<std::filesystem::path> home();
// $XDG_CONFIG_HOME, else ~/.config: where per-user configuration lives.
std::optional<std::filesystem::path> config_home();
// $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::filesystem::path> data_home();
// $XDG_CACHE_HOME, else ~/.cache.
std::optional<std::filesystem::path> cache_home();
// $XDG_RUNTIME_DIR when set (private to the user, 0700 by the login manager).
std::optional<std::filesystem::path> runtime_dir();

}  // namespace bm::folders
