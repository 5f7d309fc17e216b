/*
 * Polls the documents folder and turns the difference between two scans into events for the page.
 * scan_docs_folder builds a table of ".bmap" entries. DocsWatcher::pass compares a fresh table
 * with the one it kept, through compare_scans, and then keeps the fresh one. watch_docs_folder
 * repeats pass every 700 ms on its own thread and emits each event that comes back. The own-save
 * table in the app state keeps this process's writes from being reported, and the window helpers
 * show a hidden main window after a delay.
 */
#include "lib/docs_watcher.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "lib/app_identity.hpp"
#include "platform/clock.hpp"

namespace bm {
namespace fs = std::filesystem;

std::vector<WatchEvent> compare_scans(const ScanTable& previous, const ScanTable& current,
                                      const OwnSaves& own, const DigestOf& digest_of) {
  std::vector<WatchEvent> events;
  // A size difference alone marks the list as changed; this is how removed entries are reported,
  // since the loop below only visits current ones.
  bool changed = previous.size() != current.size();
  for (const auto& [id, entry] : current) {
    const auto before = previous.find(id);
    if (before != previous.end() && before->second == entry) continue;
    changed = true;
    // Only the bytes tell this process's write from another one in the same timestamp tick.
    const auto mine = own.find(id);
    // Time alone would also silence another writer in the same tick, so the digest is read, and
    // only for entries whose time matches an own save.
    if (mine != own.end() && mine->second.mtime_ms == entry.mtime_ms && digest_of(id) == mine->second.digest)
      continue;
    boost::json::object payload;
    payload["id"] = id;
    payload["mtime"] = entry.mtime_ms;
    events.push_back({"map-changed", std::move(payload)});
  }
  if (changed) events.push_back({"maps-list-changed", nullptr});
  return events;
}

ScanTable scan_docs_folder(const fs::path& folder) {
  ScanTable table;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return table;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path name = it->path().filename();
    if (name.extension() != ".bmap") continue;
    const std::string stem = name.stem().string();
    if (!g_utf8_validate(stem.data(), static_cast<gssize>(stem.size()), nullptr)) continue;
    // One stat gives both the time and the identity; an unreadable entry is listed with neither.
    struct stat st {};
    table[stem] =
        ::stat(it->path().c_str(), &st) == 0 ? ScanEntry(mtime_ms_of(st), file_identity_of(st)) : ScanEntry();
  }
  return table;
}

std::vector<WatchEvent> DocsWatcher::pass(const std::function<OwnSaves()>& own_saves) {
  const auto folder = docs_();
  ScanTable current = folder ? scan_docs_folder(*folder) : ScanTable{};
  std::vector<WatchEvent> events;
  const auto digest_of = [&](const std::string& id) -> std::optional<std::uint64_t> {
    if (!folder) return std::nullopt;
    auto seen = seen_file(*folder / (id + ".bmap"));
    if (!seen) return std::nullopt;
    return seen->digest;
  };
  // The first pass has nothing to compare with, so it emits nothing and only stores the table;
  // maps present at start are not reported as new.
  if (!first_) events = compare_scans(previous_, current, own_saves(), digest_of);
  first_ = false;
  previous_ = std::move(current);
  return events;
}

void watch_docs_folder(AppHandle& app, DocsFolderSource docs) {
  DocsWatcher watcher(std::move(docs));
  for (;;) {
    // The lock of the own-save table is held only for the copy, never while emitting.
    for (const auto& e : watcher.pass([&] { return app.state().own_saves(); }))
      (void)app.emit(e.name, e.payload);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
}

void show_main_window_if_hidden(AppHandle& app) {
  auto window = app.get_window(app::kMainWindowLabel);
  if (!window) return;
  auto visible = window->is_visible();
  // A window whose visibility cannot be read is left alone, like one already visible.
  if (!visible || *visible) return;
  (void)window->show();
  (void)window->set_focus();
}

void show_main_window_fallback(AppHandle& app) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  show_main_window_if_hidden(app);
}

}  // namespace bm
