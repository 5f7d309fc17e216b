#pragma once
// The one state the editor keeps for the life of its process: the map named with --open, handed
// out once, and what this process last wrote or loaded of each map file (time and content digest).
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "store/file_io.hpp"  // SeenFile

namespace bm {

using OwnSaves = std::map<std::string, SeenFile>;

class AppState {
 public:
  explicit AppState(std::optional<std::string> pending_open = std::nullopt)
      : pending_open_(std::move(pending_open)) {}

  // Takes the pending map id out; every later call gives nothing.
  std::optional<std::string> take_pending_open();
  void set_pending_open(std::optional<std::string> id);

  // Records this process's last write of a map file (insert or overwrite); it is also the last
  // content seen.
  void record_own_save(const std::string& id, const SeenFile& written);

  // Drops a map's own-save entry, so the watcher reports the file it finds under that id (a map
  // restored from the trash keeps the time it had when this process saved it).
  void forget_own_save(const std::string& id);

  // A copy of the whole own-save table, taken under its lock.
  OwnSaves own_saves() const;

  // Records a map file this process loaded.
  void record_load(const std::string& id, const SeenFile& read);

  // This process's last own save or load of a map, if any.
  std::optional<SeenFile> last_seen(const std::string& id) const;

 private:
  // Two locks, never held together, each for one take, insert or copy.
  mutable std::mutex pending_mutex_;
  std::optional<std::string> pending_open_;
  mutable std::mutex saves_mutex_;
  OwnSaves own_saves_;
  std::map<std::string, SeenFile> last_seen_;  // under saves_mutex_
};

}  // namespace bm
