#pragma once
// Watches the documents folder by polling and tells the page about maps that changed on disk
// without this process writing them, and about every change of the list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/app_state.hpp"
#include "store/file_io.hpp"  // FileIdentity

namespace bm {

// What one pass saw of a ".bmap" entry: its time (ms, as reported) and which file in which state
// (inode, size, times to the nanosecond). A write in the same millisecond, or the same second on a
// file system with whole-second times, still changes the identity: every save renames a new file
// into place.
struct ScanEntry {
  ScanEntry(std::int64_t mtime = 0, FileIdentity file = {}) : mtime_ms(mtime), identity(file) {}
  std::int64_t mtime_ms;
  FileIdentity identity;
  bool operator==(const ScanEntry&) const = default;
};

// Map id → entry, for the ".bmap" entries of one pass.
using ScanTable = std::map<std::string, ScanEntry>;

// The digest of a map file's bytes now, or nothing when it cannot be read.
using DigestOf = std::function<std::optional<std::uint64_t>(const std::string& id)>;

struct WatchEvent {
  std::string name;            // "map-changed" or "maps-list-changed"
  boost::json::value payload;  // {id, mtime} or null
  friend bool operator==(const WatchEvent&, const WatchEvent&) = default;
};

// The events of one pass (not the first): map-changed for every new or changed entry that is not
// this process's own save (that time, and bytes with that digest, asked of `digest_of` only then),
// then maps-list-changed once if anything differs.
std::vector<WatchEvent> compare_scans(const ScanTable& previous, const ScanTable& current,
                                      const OwnSaves& own, const DigestOf& digest_of);

// Lists the entries (not recursively) whose extension is exactly "bmap" and whose stem is valid
// UTF-8; unreadable entries are skipped, an unlistable folder gives an empty table.
ScanTable scan_docs_folder(const std::filesystem::path& folder);

// Resolves the documents folder anew for each pass (creating it when missing).
using DocsFolderSource = std::function<std::optional<std::filesystem::path>()>;

// One pass of the watcher; the first pass only records the table.
class DocsWatcher {
 public:
  explicit DocsWatcher(DocsFolderSource docs) : docs_(std::move(docs)) {}
  // `own_saves` is asked after the folder is listed, so a save made meanwhile is still known.
  std::vector<WatchEvent> pass(const std::function<OwnSaves()>& own_saves);

 private:
  DocsFolderSource docs_;
  ScanTable previous_;
  bool first_ = true;
};

// Runs the watcher without end: a pass, its events, 700 ms of sleep.
[[noreturn]] void watch_docs_folder(AppHandle& app, DocsFolderSource docs);

// After 2.5 s, shows and focuses the main window unless it is already visible.
void show_main_window_fallback(AppHandle& app);
// The check itself, without the wait.
void show_main_window_if_hidden(AppHandle& app);

}  // namespace bm
