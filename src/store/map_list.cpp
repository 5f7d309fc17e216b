#include "store/map_list.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "model/node.hpp"
#include "platform/clock.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

// A save still running has its temporary file for moments; one older than this was left by a save
// that was killed.
constexpr std::int64_t kLeftoverTempAgeMs = 3'600'000;

struct Cached {
  std::int64_t mtime;
  std::string title;
  std::uint64_t node_count;
};

// Keyed by the file's full path rather than the bare id, so that a changed documents folder
// never serves a summary of a same-named map from the old folder. Never pruned.
struct SummaryCache {
  std::mutex lock;
  std::unordered_map<std::string, Cached> entries;
};

SummaryCache& cache() {
  static SummaryCache c;
  return c;
}

}  // namespace

std::vector<MapSummary> list_map_summaries() {
  const fs::path dir = resolve_docs_dir();
  remove_stale_temp_files(dir, now_ms(), kLeftoverTempAgeMs);
  std::vector<MapSummary> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.compare(dot, std::string::npos, ".bmap") != 0) continue;
    std::string id = name.substr(0, dot);
    if (!utf8::is_valid(id)) continue;
    const std::string key = it->path().string();
    const std::int64_t mtime = file_mtime_ms(it->path());
    {
      std::lock_guard<std::mutex> guard(cache().lock);
      auto hit = cache().entries.find(key);
      if (hit != cache().entries.end() && hit->second.mtime == mtime) {
        out.push_back({std::move(id), hit->second.title, mtime, hit->second.node_count});
        continue;
      }
    }
    if (!validate_doc_id(id)) continue;
    auto doc = load_doc_file(it->path(), id);
    if (!doc) continue;
    const bj::value* title = doc->if_contains("title");
    Cached entry{mtime, title != nullptr && title->is_string() ? std::string(title->get_string()) : id,
                 count_nodes(doc->at("mindMap").at("root"))};
    {
      std::lock_guard<std::mutex> guard(cache().lock);
      cache().entries[key] = entry;
    }
    out.push_back({std::move(id), std::move(entry.title), mtime, entry.node_count});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const MapSummary& a, const MapSummary& b) { return a.updated_at > b.updated_at; });
  return out;
}

bj::object summary_to_json(const MapSummary& s) {
  bj::object o;
  o["id"] = s.id;
  o["title"] = s.title;
  o["updatedAt"] = s.updated_at;
  o["nodeCount"] = s.node_count;
  return o;
}

bj::array list_maps() {
  bj::array a;
  for (const MapSummary& s : list_map_summaries()) a.push_back(summary_to_json(s));
  return a;
}

}  // namespace bm
