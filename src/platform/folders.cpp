#include "platform/folders.hpp"

#include <glib.h>

#include <cstdlib>

namespace bm::folders {
namespace {

std::optional<std::filesystem::path> non_empty(const char* p) {
  if (p == nullptr || *p == '\0') return std::nullopt;
  return std::filesystem::path(p);
}

std::optional<std::filesystem::path> env_path(const char* name) { return non_empty(std::getenv(name)); }

}  // namespace

// GLib caches the XDG variables on first use; the environment is read directly so that a changed
// HOME or XDG variable takes effect, and GLib serves only for what it alone knows (user-dirs.dirs).

std::optional<std::filesystem::path> documents() {
  auto docs = non_empty(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  // GLib answers the home folder itself when no Documents entry exists; that is not a Documents folder.
  auto h = home();
  if (docs && h && *docs == *h) return std::nullopt;
  return docs;
}

std::optional<std::filesystem::path> home() {
  if (auto h = env_path("HOME")) return h;
  return non_empty(g_get_home_dir());
}

std::optional<std::filesystem::path> config_home() {
  if (auto p = env_path("XDG_CONFIG_HOME")) return p;
  if (auto h = home()) return *h / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> data_home() {
  if (auto p = env_path("XDG_DATA_HOME")) return p;
  if (auto h = home()) return *h / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> cache_home() {
  if (auto p = env_path("XDG_CACHE_HOME")) return p;
  if (auto h = home()) return *h / ".cache";
  return std::nullopt;
}

std::optional<std::filesystem::path> runtime_dir() { return env_path("XDG_RUNTIME_DIR"); }

}  // namespace bm::folders
