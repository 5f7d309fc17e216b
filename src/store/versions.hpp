#pragma once
// Versions: byte-for-byte copies of a map's document file in `.버전/<map id>/<ms>.bmap`, taken
// just before a save overwrites it (at most once in ten minutes) or on demand; 50 kept per map.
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
// prunes the map's own to the newest 50 (versions of a map in the trash that had the id wait there
// for its restore; a held one stays). False when none was due or the document file does not exist. Errors:
// the id error, or the system's error text unprefixed.
Result<bool> snapshot_doc(std::string_view id, bool force);
// The same with the clock given.
Result<bool> snapshot_doc_at(std::string_view id, bool force, std::int64_t now);

// Command `list_versions`: [{ts, nodeCount, title}], newest first; unreadable versions, and those of a
// map in the trash that had the id, skipped.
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

// Whose versions are whose in a folder that maps of one id have shared one after another (a map
// deleted, a new map of the same name made): a version belongs to the map whose `createdAt` it
// carries, as a rename keeps it and a new map gets its own. A version or a map without one (files of
// another program) belongs by its stamp instead: taken up to `until` (the map's deletion), when given.
struct VersionOwner {
  std::optional<std::int64_t> created_at;
  std::optional<std::int64_t> until;
};

// A document's `createdAt`, when it is a 64-bit integer.
std::optional<std::int64_t> created_at_of(const boost::json::object& doc);

// The map's edits reached its file: its held version may be pruned again. A held version of another
// map (its marker left under the id by an earlier build when that map went to the trash) is set apart
// for that map instead. Failures are ignored.
void release_held_version(std::string_view id, std::optional<std::int64_t> created_at);

// The map `id` went to the trash as `key`: its held version stays held, for it alone, beside the
// versions of the id, so that neither a save nor a held edit of a new map of that id releases it.
// Done by a rename, which needs no room on the disk. Failures are ignored.
void set_held_version_apart(std::string_view id, std::string_view key);

// The map that went to the trash as `key` is purged: its held version may be pruned again. Failures
// are ignored.
void release_trashed_hold(std::string_view key);

// The versions of `owner` under `from_id` go to `to_id` (a map restored or renamed), each with the
// marker that holds it, which becomes the new folder's own: moved by renames, so a full disk moves
// them too. Versions of other maps stay. A version that cannot move stays where it was, and one whose
// marker cannot follow is moved back to it: never a marker without its version, nor a held version
// without its marker. When both ids are one, the owner's marker becomes the folder's own again. A
// folder that holds nothing of another map, going where no folder is, moves whole.
void move_versions_of(std::string_view from_id, std::string_view to_id, const VersionOwner& owner);

}  // namespace bm
