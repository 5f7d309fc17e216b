#include "mcp/doc_cache.hpp"

#include "store/document.hpp"

namespace bm::mcp {

namespace bj = boost::json;

std::shared_ptr<bj::object> DocCache::fresh(std::string_view id, const std::optional<FileIdentity>& file) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->id != id) continue;
    if (!file || it->file != *file) {
      entries_.erase(it);
      return nullptr;
    }
    entries_.splice(entries_.begin(), entries_, it);
    return it->doc;
  }
  return nullptr;
}

void DocCache::insert(std::string id, const FileIdentity& file, std::shared_ptr<bj::object> doc) {
  const auto bytes = static_cast<std::size_t>(file.size);
  if (bytes > max_bytes_ || max_maps_ == 0) return;
  std::size_t total = bytes;
  for (const Entry& e : entries_) total += static_cast<std::size_t>(e.file.size);
  while (!entries_.empty() && (entries_.size() >= max_maps_ || total > max_bytes_)) {
    total -= static_cast<std::size_t>(entries_.back().file.size);
    entries_.pop_back();
  }
  entries_.push_front(Entry{std::move(id), file, std::move(doc)});
}

Result<std::shared_ptr<const bj::object>> DocCache::read(std::string_view id) {
  const MapLock lock = lock_map(id);
  // Taken before the file is read: a change made while reading shows as a newer identity next
  // time, never as old content under a new identity.
  const std::optional<FileIdentity> file = lock.identity();
  {
    std::lock_guard guard(mutex_);
    if (auto doc = fresh(id, file)) return std::shared_ptr<const bj::object>(std::move(doc));
  }
  auto loaded = load_doc(id);
  if (!loaded) return make_error(loaded.error());
  auto doc = std::make_shared<bj::object>(std::move(*loaded));
  if (file) {
    std::lock_guard guard(mutex_);
    insert(std::string(id), *file, doc);
  }
  return std::shared_ptr<const bj::object>(std::move(doc));
}

Result<bj::object> DocCache::take(std::string_view id, const MapLock& lock) {
  const std::optional<FileIdentity> file = lock.identity();
  std::shared_ptr<bj::object> doc;
  {
    std::lock_guard guard(mutex_);
    doc = fresh(id, file);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id == id) {
        entries_.erase(it);
        break;
      }
    }
  }
  if (!doc) return load_doc(id);
  // A reader still holding the copy keeps it; the change is made on our own.
  if (doc.use_count() == 1) return std::move(*doc);
  return bj::object(*doc);
}

void DocCache::keep(std::string_view id, bj::object doc, const FileIdentity& written) {
  auto path = doc_path(id);
  if (!path) return;
  // The rename keeps the inode: another one at the path means another writer replaced the file
  // since, and its content is not ours to vouch for.
  const std::optional<FileIdentity> now = file_identity(*path);
  if (!now || now->dev != written.dev || now->ino != written.ino || now->size != written.size) return;
  std::lock_guard guard(mutex_);
  fresh(id, std::nullopt);
  insert(std::string(id), *now, std::make_shared<bj::object>(std::move(doc)));
}

void DocCache::clear() {
  std::lock_guard guard(mutex_);
  entries_.clear();
}

DocCache& doc_cache() {
  // A few large maps at most: a parsed map takes several times its file's size in memory.
  static DocCache cache(8, 256u << 20);
  return cache;
}

}  // namespace bm::mcp
