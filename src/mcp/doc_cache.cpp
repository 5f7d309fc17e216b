#include "mcp/doc_cache.hpp"

#include <time.h>

#include <algorithm>

#include "store/document.hpp"

namespace bm::mcp {

namespace bj = boost::json;

namespace {

std::int64_t now_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::list<DocCache::Entry>::iterator DocCache::find(std::string_view id) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

std::list<DocCache::Entry>::const_iterator DocCache::find(std::string_view id) const {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

void DocCache::drop(std::string_view id) {
  if (auto it = find(id); it != entries_.end()) entries_.erase(it);
}

void DocCache::insert(Entry entry) {
  drop(entry.id);
  const auto bytes = static_cast<std::size_t>(entry.file.size);
  if (bytes > max_bytes_ || max_maps_ == 0) return;
  std::size_t total = bytes;
  for (const Entry& e : entries_) total += static_cast<std::size_t>(e.file.size);
  while (!entries_.empty() && (entries_.size() >= max_maps_ || total > max_bytes_)) {
    total -= static_cast<std::size_t>(entries_.back().file.size);
    entries_.pop_back();
  }
  entries_.push_front(std::move(entry));
}

Result<std::shared_ptr<bj::object>> DocCache::lookup(std::string_view id, const MapLock& lock, bool take) {
  // The moment is taken before the file is looked at: a change made after it shows as a newer
  // identity next time, never as other content under this one.
  const std::int64_t looked_at = now_ns();
  const std::optional<FileIdentity> file = lock.identity();
  std::shared_ptr<bj::object> held;  // the document kept for this very file, still to be compared
  std::uint64_t held_digest = 0;
  {
    std::lock_guard guard(mutex_);
    auto it = find(id);
    if (it != entries_.end() && file && it->file == *file) {
      if (it->settled) {
        held = it->doc;
        if (take)
          entries_.erase(it);
        else
          entries_.splice(entries_.begin(), entries_, it);
        return held;
      }
      held = it->doc;
      held_digest = it->digest;
    }
    // Changed, replaced, deleted, or about to be compared: nothing stays behind meanwhile.
    if (it != entries_.end()) entries_.erase(it);
  }
  // Nothing locked: no file, or none we may open; the load reports which.
  if (!file) {
    auto loaded = load_doc(id);
    if (!loaded) return make_error(loaded.error());
    return std::make_shared<bj::object>(std::move(*loaded));
  }
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  const auto missing = [&] { return make_error("문서를 찾을 수 없습니다: " + std::string(id)); };
  std::uint64_t digest = 0;
  if (held != nullptr) {
    // Compared without reading the file into memory: it is parsed only when its bytes differ.
    const std::optional<std::uint64_t> now = file_digest(*path);
    if (!now) return missing();
    if (*now != held_digest) held = nullptr;
    digest = *now;
  }
  if (held == nullptr) {
    std::lock_guard bytes_guard(bytes_mutex_);
    if (!read_file_into(*path, bytes_)) return missing();
    digest = content_digest(bytes_);
    auto parsed = parse_doc(bytes_, id);
    if (!parsed) return make_error(parsed.error());
    held = std::make_shared<bj::object>(std::move(*parsed));
  }
  if (!take) {
    std::lock_guard guard(mutex_);
    insert(Entry{std::string(id), *file, digest,
                 identity_settled(*file, looked_at, tick_ns_.value_or(timestamp_tick_ns(*file))), held});
  }
  return held;
}

Result<std::shared_ptr<const bj::object>> DocCache::read(std::string_view id) {
  const MapLock lock = lock_map(id);
  auto doc = lookup(id, lock, false);
  if (!doc) return make_error(doc.error());
  return std::shared_ptr<const bj::object>(std::move(*doc));
}

Result<bj::object> DocCache::take(std::string_view id, const MapLock& lock) {
  auto doc = lookup(id, lock, true);
  if (!doc) return make_error(doc.error());
  // A reader still holding the document keeps it; the change is made on a copy.
  if (doc->use_count() == 1) return std::move(**doc);
  return bj::object(**doc);
}

Status DocCache::save(std::string_view id, bj::object doc, const MapLock& lock) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  // Only over the file we locked: a save must never make a map at a path whose file is gone.
  const std::optional<FileIdentity> locked = lock.identity();
  const std::optional<FileIdentity> now = file_identity(*path);
  if (!locked || !now || now->dev != locked->dev || now->ino != locked->ino)
    return make_error("문서를 찾을 수 없습니다: " + std::string(id));
  WrittenFile written;
  {
    std::lock_guard bytes_guard(bytes_mutex_);
    auto saved = save_doc(id, doc, &written, &bytes_);
    if (!saved) return make_error(saved.error());
  }
  keep(id, std::move(doc), written);
  return {};
}

void DocCache::keep(std::string_view id, bj::object doc, const WrittenFile& written) {
  auto path = doc_path(id);
  if (!path) return;
  const std::optional<FileIdentity> now = file_identity(*path);
  // The rename keeps inode, size and modification time: anything else at the path now was put
  // there by another writer since, and its content is not ours to vouch for.
  const FileIdentity& ours = written.identity;
  const bool still_ours = now && now->dev == ours.dev && now->ino == ours.ino && now->size == ours.size &&
                          now->mtime_ns == ours.mtime_ns;
  std::lock_guard guard(mutex_);
  if (!still_ours) {
    drop(id);
    return;
  }
  // Never settled: a write in place right after the rename could share these times.
  insert(Entry{std::string(id), *now, written.digest, false, std::make_shared<bj::object>(std::move(doc))});
}

std::vector<std::string> DocCache::ids() const {
  std::lock_guard guard(mutex_);
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.id);
  return out;
}

std::shared_ptr<const bj::object> DocCache::held(std::string_view id) const {
  std::lock_guard guard(mutex_);
  auto it = find(id);
  return it != entries_.end() ? it->doc : nullptr;
}

void DocCache::clear() {
  std::lock_guard guard(mutex_);
  entries_.clear();
}

DocCache& doc_cache() {
  // A few large maps at most: a parsed map takes several times its file's size in memory.
  static DocCache cache(8, 64u << 20);
  return cache;
}

}  // namespace bm::mcp
