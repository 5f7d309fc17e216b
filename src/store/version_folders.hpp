#pragma once
// The folders of `.버전`, and whose versions each holds. A map's versions go where the map goes,
// each move one rename of a whole folder inside `.버전`, which a full disk allows where it refuses a
// new folder. What a folder is, is told by its name alone, never by what its files hold; the names
// other than a map's begin with a dot, which no map id can:
//   <id>                   the versions of the map `<id>` and its `.held` marker
//   .휴지통 <key>           those of the map in the trash as `<key>` (`<id>-<ms>`)
//   .되살림 <digest> <id>   those on their way back with that map, restored as `<id>`; `<digest>` is
//                          16 hex digits of the key's digest, as key and id together can pass the
//                          255 bytes a name may have
//   .지움 <key>             those of a purged map, being removed
// (A character that no id has, such as `|`, would do as well on Linux's own file systems, but FAT
// and exFAT, where a documents folder on a memory stick lives, refuse it in names.)
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

enum class VersionFolderKind { map, trashed, restoring, purging, other };

struct VersionFolder {
  VersionFolderKind kind = VersionFolderKind::other;
  std::string key;  // trashed, purging: the trash key; restoring: the key's digest
  std::string id;   // map: its id; restoring: the id the map is restored as
};

// What a name in `.버전` is (`other`: the layout mark, anything unknown).
VersionFolder parse_version_folder(std::string_view name);
std::string trashed_folder_name(std::string_view key);
std::string purging_folder_name(std::string_view key);
std::string key_digest(std::string_view key);
std::string restoring_folder_name(std::string_view digest, std::string_view id);

// `<documents folder>/.버전`.
std::filesystem::path versions_root();

// The id of a trash key made by a deletion, `<id>-<ms>`; nothing for a key of another form.
std::optional<std::string> id_of_trash_key(std::string_view key);

// An exclusive lock, shared by every process, around each step of moving a map's versions and
// around settling: a delete, restore or purge is never seen half done. Taken on the documents folder,
// which always exists (`.버전` may not yet, and no lock file can be made on a full disk). The kernel
// drops it with the process. Taken after a map's lock, never before one.
class VersionsLock {
 public:
  VersionsLock();
  VersionsLock(const VersionsLock&) = delete;
  VersionsLock& operator=(const VersionsLock&) = delete;
  ~VersionsLock();

 private:
  int fd_ = -1;
};

// Moves the folder `from` to `to`, by one rename where `to` does not exist, else entry by entry
// without replacing any (a `.held` marker only where `to` has none); `from` goes once empty. True
// when nothing is left in `from`.
bool move_version_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// Finishes or undoes what an interrupted delete, restore or purge left, judging by the folders'
// names and whether their trash entries exist; then moves, once for the documents folder, what
// earlier builds left. Under the lock.
void settle_versions(const VersionsLock& lock);

// Whether earlier builds' leftovers were moved (or there is no `.버전`): one look at a mark.
bool layout_settled();

// The folders that hold versions of `id`: `.버전/<id>` first, then those of a restore still on its
// way to it (where a rename into it failed). Only names are read.
std::vector<std::filesystem::path> version_folders_of(std::string_view id);

// Until earlier builds' leftovers are moved (a disk that refused the folder), the versions under
// `id` of maps in the trash that had the id, each with its key: the map that has the id neither lists
// nor prunes them. Empty at once when they were moved.
std::map<std::int64_t, std::string> unmoved_trashed_versions(std::string_view id);

}  // namespace bm
