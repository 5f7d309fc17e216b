#pragma once
// Versions: byte-for-byte copies of a map's document file in `.버전/<map id>/<ms>.bmap`, taken
// just before a save overwrites it (at most once in ten minutes) or on demand; 50 kept per map. They
// go where their map goes: into the trash with it and back (version_folders.hpp).
#include <boost/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace bm {

inline constexpr std::int64_t kVersionSpacingMs = 600'000;
inline constexpr std::size_t kMaxVersions = 50;

// `<documents folder>/.버전/<id>`; only builds the path. Error: the id error.
Result<std::filesystem::path> versions_dir(std::string_view id);

// Stamps of the folder's entries (name up to its last dot read as a signed decimal), newest first;
// empty when the folder cannot be read.
std::vector<std::int64_t> list_version_stamps(const std::filesystem::path& dir);

// Copies the document file into its versions folder when one is due (or always when forced) and
// prunes the map's versions to the newest 50 (a held one stays). False when none was due or the
// document file does not exist. Errors: the id error, or the system's error text unprefixed.
Result<bool> snapshot_doc(std::string_view id, bool force);
// The same with the clock given.
Result<bool> snapshot_doc_at(std::string_view id, bool force, std::int64_t now);

// Command `list_versions`: [{ts, nodeCount, title, held?}], newest first, the map's own versions
// only (those still on their way with a restore included); unreadable versions skipped.
Result<boost::json::array> list_versions(std::string_view id);

// Command `read_version`: the normalised stored document. Errors: the id error,
// "버전을 찾을 수 없습니다", or the JSON reader's text.
Result<boost::json::object> read_version(std::string_view id, std::int64_t ts);

// Command `snapshot_map`: a forced snapshot.
Result<bool> snapshot_map(std::string_view id);

// Command `snapshot_map` with content: keeps the document with `title` and `mind_map` in place of
// its own as the newest version, and leaves the document file as it is. For edits that cannot be
// written over the file yet (another program keeps changing it): that version is held, pruned by no
// process, until the next one kept so or `release_held_version`. True when kept and held.
Result<bool> snapshot_content(std::string_view id, std::string_view title, boost::json::value mind_map);

// A document's `createdAt`, when it is a 64-bit integer.
std::optional<std::int64_t> created_at_of(const boost::json::object& doc);

// The map's edits reached its file: its held version may be pruned again. Failures are ignored.
void release_held_version(std::string_view id);

}  // namespace bm
