#pragma once
// The trash: deleted maps as `.휴지통/<map id>-<ms>.bmap`, listed, restored under a fresh id, or
// purged.
#include <boost/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace bm {

struct TrashEntry {
  std::string key;  // map id, "-", deletion time
  std::string title;
  std::int64_t deleted_at;
  std::uint64_t node_count;
};

// `<documents folder>/.휴지통`.
std::filesystem::path trash_dir();

// The trash file of a key. Errors: "잘못된 항목입니다" (empty; "/", ":", "\", a control
// character or ".."), "휴지통에 없는 항목입니다" (no such file).
Result<std::filesystem::path> trash_entry_path(std::string_view key);

// Newest deletion first; unreadable or damaged files are skipped.
std::vector<TrashEntry> list_trash_entries();

// The `createdAt` of each map in the trash that had the id `id` (key `id-<time>`), as stored; entries
// without one are left out. Their versions wait under the id for their restore.
std::vector<std::int64_t> created_at_in_trash(std::string_view id);

// {key, title, deletedAt, nodeCount}.
boost::json::object trash_entry_to_json(const TrashEntry& e);
// Command `list_trash`.
boost::json::array list_trash();

// Command `restore_trash`: moves the file back under a fresh id made from its title (never over an
// existing map) and returns that id.
Result<std::string> restore_trash(std::string_view key);

// Command `purge_trash`: one entry, or every listed entry when no key is given. A version held for an
// entry purged is held no longer.
Status purge_trash(std::optional<std::string_view> key);

}  // namespace bm
