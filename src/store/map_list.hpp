#pragma once
// The map list: one summary per ".bmap" file in the documents folder, newest first. Summaries are
// cached per process and a file is parsed again only when its modification time changes.
#include <boost/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace bm {

struct MapSummary {
  std::string id;
  std::string title;        // the normalised title (the id when the stored one is not a text)
  std::int64_t updated_at;  // the file's modification time, not the `updatedAt` inside it
  std::uint64_t node_count;
};

// Never fails: unreadable or damaged files are left out (and tried again next time). Temporary
// files of killed saves older than an hour are removed from the folder on the way.
std::vector<MapSummary> list_map_summaries();

// {id, title, updatedAt, nodeCount}.
boost::json::object summary_to_json(const MapSummary& s);
// Command `list_maps`.
boost::json::array list_maps();

}  // namespace bm
