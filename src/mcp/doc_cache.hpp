#pragma once
// Parsed documents kept between tool calls. Agents call tool after tool on one map, and parsing a
// large map costs far more than any tool's work on it; a map is read again only when its file is
// no longer the one it was read from (another process saved it, it was replaced or deleted).
#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "store/file_io.hpp"
#include "store/map_lock.hpp"

namespace bm::mcp {

class DocCache {
 public:
  // At most `max_maps` maps, and no more than `max_bytes` of their files together. A look at a file
  // is trusted to see every later change once its last change lies a timestamp tick before the look
  // (`identity_settled`); `tick_ns`, when given, is that tick for every file instead of the one its
  // own times tell.
  DocCache(std::size_t max_maps, std::size_t max_bytes, std::optional<std::int64_t> tick_ns = std::nullopt)
      : max_maps_(max_maps), max_bytes_(max_bytes), tick_ns_(tick_ns) {}

  // The map's document for reading, from memory when its file is unchanged; the errors of
  // `load_doc`. Takes the map's lock for the moment of the check and the read.
  Result<std::shared_ptr<const boost::json::object>> read(std::string_view id);

  // The map's document to change and save, under the caller's lock on it: moved out of the cache
  // when its file is unchanged, else loaded. Until `keep`, the cache holds nothing of the map.
  Result<boost::json::object> take(std::string_view id, const MapLock& lock);

  // Saves a document taken with `take`, still under the caller's `lock`, and keeps it as the map's
  // content; the errors of `save_doc`. A path that no longer names the locked file (the map was
  // moved away by a program that takes no lock) is not written: the error is "not found".
  Status save(std::string_view id, boost::json::object doc, const MapLock& lock);

  // After a successful save of `doc` under the lock, which wrote `written`: remembers `doc` as the
  // map's content, if the path still names that file.
  void keep(std::string_view id, boost::json::object doc, const WrittenFile& written);

  // The ids held, most recently used first.
  std::vector<std::string> ids() const;
  // What is held for the map, without a look at its file; null when nothing is.
  std::shared_ptr<const boost::json::object> held(std::string_view id) const;

  void clear();

 private:
  struct Entry {
    std::string id;
    FileIdentity file;
    std::uint64_t digest = 0;  // of the file's bytes the document was read from or written as
    // Whether any later change to the file must show in its identity. File times have a coarse
    // clock: a change made in the same tick as the look at the file can leave size and times as
    // they were, so until a look comes a tick after the file's last change, its bytes are compared.
    bool settled = false;
    std::shared_ptr<boost::json::object> doc;
  };
  // The document the locked file holds, from memory or loaded. With `take`, the entry leaves the
  // cache; else a loaded document is added to it.
  Result<std::shared_ptr<boost::json::object>> lookup(std::string_view id, const MapLock& lock, bool take);

  // Called with the mutex held.
  std::list<Entry>::iterator find(std::string_view id);
  std::list<Entry>::const_iterator find(std::string_view id) const;
  void drop(std::string_view id);
  void insert(Entry entry);

  const std::size_t max_maps_;
  const std::size_t max_bytes_;
  const std::optional<std::int64_t> tick_ns_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  // The file text of the latest load, look or save, kept so that the next one reuses its memory:
  // fresh buffers of tens of megabytes cost more in page faults than the reading or writing.
  std::mutex bytes_mutex_;
  std::string bytes_;
};

// The server's one cache.
DocCache& doc_cache();

}  // namespace bm::mcp
