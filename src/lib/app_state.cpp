/*
 * Implements AppState's accessors, each under its own lock. The pending open id is handed out
 * once, and a recorded own save also becomes the last content seen.
 */
#include "lib/app_state.hpp"

namespace bm {

std::optional<std::string> AppState::take_pending_open() {
  std::lock_guard lock(pending_mutex_);
  std::optional<std::string> taken;
  // Swapping leaves pending_open_ empty, so a second take returns nothing.
  taken.swap(pending_open_);
  return taken;
}

void AppState::set_pending_open(std::optional<std::string> id) {
  std::lock_guard lock(pending_mutex_);
  pending_open_ = std::move(id);
}

void AppState::record_own_save(const std::string& id, const SeenFile& written) {
  std::lock_guard lock(saves_mutex_);
  // Both tables change under one lock, so last_seen never lags behind an own save.
  own_saves_[id] = written;
  last_seen_[id] = written;
}

void AppState::forget_own_save(const std::string& id) {
  std::lock_guard lock(saves_mutex_);
  // The last_seen entry is kept; only the own-save record goes.
  own_saves_.erase(id);
}

void AppState::record_load(const std::string& id, const SeenFile& read) {
  std::lock_guard lock(saves_mutex_);
  last_seen_[id] = read;
}

std::optional<SeenFile> AppState::last_seen(const std::string& id) const {
  std::lock_guard lock(saves_mutex_);
  const auto it = last_seen_.find(id);
  if (it == last_seen_.end()) return std::nullopt;
  return it->second;
}

OwnSaves AppState::own_saves() const {
  std::lock_guard lock(saves_mutex_);
  // Returns a copy, so callers can walk it without holding the lock.
  return own_saves_;
}

}  // namespace bm
