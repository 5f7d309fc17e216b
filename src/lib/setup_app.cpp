#include "lib/setup_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "store/settings.hpp"

namespace bm {

Status setup_app(AppHandle& app, DocsFolderSource docs) {
  try {
    std::thread([&app, docs = std::move(docs)] { watch_docs_folder(app, docs); }).detach();
    std::thread([&app] { show_main_window_fallback(app); }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  return {};
}

std::optional<std::filesystem::path> watched_docs_folder() { return resolve_docs_dir(); }

}  // namespace bm
