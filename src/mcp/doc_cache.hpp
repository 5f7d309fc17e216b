#pragma once
// Parsed documents kept between tool calls. Agents call tool after tool on one map, and parsing a
// large map costs far more than any tool's work on it; a map is read again only when its file is
// no longer the one it was read from (another process saved it, it was replaced or deleted).
#include <boost/json.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "store/file_io.hpp"
#include "store/map_lock.hpp"

namespace bm::mcp {

class DocCache {
 public:
  // At most `max_maps` maps, and no more than `max_bytes` of their files together.
  DocCache(std::size_t max_maps, std::size_t max_bytes) : max_maps_(max_maps), max_bytes_(max_bytes) {}

  // The map's document for reading, from memory when its file is unchanged; the errors of
  // `load_doc`. Takes the map's lock for the moment of the check.
  Result<std::shared_ptr<const boost::json::object>> read(std::string_view id);

  // The map's document to change and save, under the caller's lock on it: moved out of the cache
  // when its file is unchanged, else loaded. Until `keep`, the cache holds nothing of the map.
  Result<boost::json::object> take(std::string_view id, const MapLock& lock);

  // After a successful save of `doc` under the lock, which wrote the file `written`: remembers
  // `doc` as the map's content, if the path still names that file.
  void keep(std::string_view id, boost::json::object doc, const FileIdentity& written);

  void clear();

 private:
  struct Entry {
    std::string id;
    FileIdentity file;
    std::shared_ptr<boost::json::object> doc;
  };
  // Newest first. The entry of `id` whose file is still `file`, moved to the front; else the
  // entry is dropped and nothing returned. Called with the mutex held.
  std::shared_ptr<boost::json::object> fresh(std::string_view id, const std::optional<FileIdentity>& file);
  void insert(std::string id, const FileIdentity& file, std::shared_ptr<boost::json::object> doc);

  const std::size_t max_maps_;
  const std::size_t max_bytes_;
  std::mutex mutex_;
  std::list<Entry> entries_;
};

// The server's one cache.
DocCache& doc_cache();

}  // namespace bm::mcp
