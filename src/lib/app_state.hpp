#pragma once
// The one state the editor keeps for the life of its process: the map named with --open, handed
// out once, and the modification times of the files this process wrote itself.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace bm {

using OwnSaves = std::map<std::string, std::int64_t>;

class AppState {
 public:
  explicit AppState(std::optional<std::string> pending_open = std::nullopt)
      : pending_open_(std::move(pending_open)) {}

  // Takes the pending map id out; every later call gives nothing.
  std::optional<std::string> take_pending_open();

  // Records the modification time of this process's last write of a map file (insert or
  // overwrite; entries are never removed).
  void record_own_save(const std::string& id, std::int64_t mtime_ms);

  // A copy of the whole own-save table, taken under its lock.
  OwnSaves own_saves() const;

 private:
  // Two locks, never held together, each for one take, insert or copy.
  mutable std::mutex pending_mutex_;
  std::optional<std::string> pending_open_;
  mutable std::mutex saves_mutex_;
  OwnSaves own_saves_;
};

}  // namespace bm
