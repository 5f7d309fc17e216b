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

// {key, title, deletedAt, nodeCount}.
boost::json::object trash_entry_to_json(const TrashEntry& e);
// Command `list_trash`, after settling what an interrupted delete, restore or purge left.
boost::json::array list_trash();

// Command `restore_trash`: moves the file back under a fresh id made from its title (never over an
// existing map), its versions with it, and returns that id. Where its versions cannot reach that
// id's folder they wait beside it, listed and kept as the map's own, and settling moves them later.
Result<std::string> restore_trash(std::string_view key);

// Command `purge_trash`: one entry, or every listed entry when no key is given, each with its
// versions.
Status purge_trash(std::optional<std::string_view> key);

}  // namespace bm
