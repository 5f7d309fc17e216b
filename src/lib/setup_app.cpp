/*
 * Starts the editor's background work and names the folder that the watcher polls.
 */
#include "lib/setup_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/folders.hpp"

namespace bm {

Status setup_app(AppHandle& app, DocsFolderSource docs) {
  try {
    // Both threads keep a reference to app, so the handle must live as long as the process.
    std::thread([&app, docs = std::move(docs)] { watch_docs_folder(app, docs); }).detach();
    std::thread([&app] { show_main_window_fallback(app); }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  return {};
}

// TODO(store): resolve through the store's documents-folder function, which also honours the
// docsDir setting.
std::optional<std::filesystem::path> watched_docs_folder() {
  std::optional<std::filesystem::path> folder;
  // An empty variable counts as unset.
  if (const char* env = std::getenv("BRELLOWMARSH_DOCS_DIR"); env != nullptr && *env != '\0')
    folder = std::filesystem::path(env);
  else if (auto docs = folders::documents())
    folder = *docs / "브렐로마시";
  else if (auto home = folders::home())
    folder = *home / "브렐로마시";
  if (!folder) return std::nullopt;
  std::error_code ec;
  // A failure to create the folder is not reported; the path is returned anyway.
  std::filesystem::create_directories(*folder, ec);
  return folder;
}

}  // namespace bm
