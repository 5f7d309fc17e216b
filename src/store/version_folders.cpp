#include "store/version_folders.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"
#include "store/signed_number.hpp"
#include "store/trash.hpp"
#include "store/versions.hpp"

namespace bm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTrashed = ".휴지통 ";
constexpr std::string_view kRestoring = ".되살림 ";
constexpr std::string_view kPurging = ".지움 ";
// Written once earlier builds' leftovers are moved: from then on no save looks for them.
constexpr std::string_view kLayoutMark = ".layout";
constexpr std::string_view kHeld = ".held";

bool present(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

fs::path trash_file(std::string_view key) { return trash_dir() / (std::string(key) + ".bmap"); }

}  // namespace

VersionFolder parse_version_folder(std::string_view name) {
  VersionFolder f;
  if (name.starts_with(kTrashed) && name.size() > kTrashed.size()) {
    f.kind = VersionFolderKind::trashed;
    f.key = name.substr(kTrashed.size());
  } else if (name.starts_with(kPurging) && name.size() > kPurging.size()) {
    f.kind = VersionFolderKind::purging;
    f.key = name.substr(kPurging.size());
  } else if (name.starts_with(kRestoring)) {
    const std::string_view rest = name.substr(kRestoring.size());
    constexpr std::size_t kDigits = 16;
    if (rest.size() > kDigits + 1 && rest[kDigits] == ' ' && validate_doc_id(rest.substr(kDigits + 1))) {
      f.kind = VersionFolderKind::restoring;
      f.key = rest.substr(0, kDigits);
      f.id = rest.substr(kDigits + 1);
    }
  } else if (validate_doc_id(name)) {
    f.kind = VersionFolderKind::map;
    f.id = name;
  }
  return f;
}

std::string trashed_folder_name(std::string_view key) { return std::string(kTrashed) + std::string(key); }
std::string purging_folder_name(std::string_view key) { return std::string(kPurging) + std::string(key); }

std::string key_digest(std::string_view key) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(content_digest(key)));
  return hex;
}

std::string restoring_folder_name(std::string_view digest, std::string_view id) {
  return std::string(kRestoring) + std::string(digest) + " " + std::string(id);
}

fs::path versions_root() { return resolve_docs_dir() / ".버전"; }

std::optional<std::string> id_of_trash_key(std::string_view key) {
  const std::size_t hyphen = key.rfind('-');
  if (hyphen == std::string_view::npos || !parse_signed_decimal(key.substr(hyphen + 1))) return std::nullopt;
  const std::string_view id = key.substr(0, hyphen);
  if (!validate_doc_id(id)) return std::nullopt;
  return std::string(id);
}

VersionsLock::VersionsLock() {
  fd_ = ::open(resolve_docs_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int r;
  do r = ::flock(fd_, LOCK_EX);
  while (r != 0 && errno == EINTR);
}

VersionsLock::~VersionsLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool move_version_folder(const fs::path& from, const fs::path& to) {
  if (!present(to) && rename_no_replace(from, to) == 0) return true;
  for (const std::string& name : names_in(from)) (void)rename_no_replace(from / name, to / name);
  return ::rmdir(from.c_str()) == 0 || errno == ENOENT;
}

namespace {

// ---- Earlier builds' leftovers ----
// Earlier builds left a deleted map's versions under its id, among those of the map that has the id
// now, told apart by the `createdAt` they carry, else by their stamp up to the deletion; its held
// version was marked `.held-<key>` or `.held-<stamp>`, or still `.held` where the build stopped
// between moving the file and the marker. These are read here only, to move them to the entry's own
// folder once.

std::optional<std::int64_t> created_at_in(const fs::path& file) {
  auto text = read_file(file);
  if (!text || !utf8::is_valid(*text)) return std::nullopt;
  auto v = json::parse(*text);
  if (!v || !v->is_object()) return std::nullopt;
  return created_at_of(v->get_object());
}

struct TrashedKey {
  std::string key;
  std::int64_t deleted_at;
};

// The trash entries made by deleting a map `id` (every id when empty), oldest deletion first.
std::vector<TrashedKey> trash_keys_of(std::string_view id) {
  std::vector<TrashedKey> out;
  for (const std::string& name : names_in(trash_dir())) {
    if (!name.ends_with(".bmap")) continue;
    const std::string key = name.substr(0, name.size() - 5);
    const auto key_id = id_of_trash_key(key);
    if (!key_id || (!id.empty() && *key_id != id)) continue;
    out.push_back({key, *parse_signed_decimal(std::string_view(key).substr(key.rfind('-') + 1))});
  }
  std::sort(out.begin(), out.end(),
            [](const TrashedKey& a, const TrashedKey& b) { return a.deleted_at < b.deleted_at; });
  return out;
}

// Which versions under `dir` are those of the trash entries of its id, as earlier builds told them
// apart, each with its key; the earliest deletion chooses first.
std::map<std::int64_t, std::string> claims(const fs::path& dir, const std::vector<TrashedKey>& keys) {
  std::map<std::int64_t, std::string> out;
  if (keys.empty()) return out;
  const std::vector<std::int64_t> stamps = list_version_stamps(dir);
  for (const TrashedKey& k : keys) {
    const std::optional<std::int64_t> created = created_at_in(trash_file(k.key));
    for (std::int64_t ts : stamps) {
      if (out.contains(ts)) continue;
      const std::optional<std::int64_t> c = created_at_in(dir / (std::to_string(ts) + ".bmap"));
      if (c && created ? *c == *created : ts <= k.deleted_at) out.emplace(ts, k.key);
    }
  }
  return out;
}

std::optional<std::int64_t> stamp_in(const fs::path& marker) {
  auto text = read_file(marker);
  if (!text) return std::nullopt;
  return parse_signed_decimal(*text);
}

// Moves the claimed versions of one id's folder, and the markers that hold them, into their entries'
// folders. False when one could not be made or moved.
bool move_leftovers(const fs::path& dir, const std::vector<TrashedKey>& keys) {
  const std::map<std::int64_t, std::string> claimed = claims(dir, keys);
  bool all = true;
  std::set<std::string> made;
  for (const auto& [ts, key] : claimed) {
    const fs::path to = dir.parent_path() / trashed_folder_name(key);
    if (!made.contains(key)) {
      if (!create_folders(to)) {
        all = false;
        continue;
      }
      made.insert(key);
    }
    // A stamp read from another name (`5.txt`) has no version to move.
    const std::string name = std::to_string(ts) + ".bmap";
    if (const int err = rename_no_replace(dir / name, to / name); err != 0 && err != ENOENT) all = false;
  }
  for (const std::string& name : names_in(dir)) {
    if (name != kHeld && !name.starts_with(".held-")) continue;
    const std::optional<std::int64_t> ts = stamp_in(dir / name);
    const auto owner = ts ? claimed.find(*ts) : claimed.end();
    if (owner == claimed.end() || !made.contains(owner->second)) continue;
    (void)rename_no_replace(dir / name, dir.parent_path() / trashed_folder_name(owner->second) / kHeld);
  }
  return all;
}

void move_earlier_builds_leftovers(const fs::path& root) {
  const std::vector<TrashedKey> keys = trash_keys_of("");
  bool all = true;
  std::set<std::string> done;
  for (const TrashedKey& k : keys) {
    const std::string id = *id_of_trash_key(k.key);
    if (!done.insert(id).second || !present(root / id)) continue;
    all = move_leftovers(root / id, trash_keys_of(id)) && all;
  }
  // Where the mark cannot be written, the next settling looks again.
  if (all) (void)replace_file(root / kLayoutMark, "2\n");
}

}  // namespace

bool layout_settled() {
  const fs::path root = versions_root();
  return present(root / kLayoutMark) || !present(root);
}

void settle_versions(const VersionsLock&) {
  const fs::path root = versions_root();
  const fs::path docs = resolve_docs_dir();
  std::map<std::string, std::string> key_by_digest;  // filled at the first restore found
  bool digests_read = false;
  for (const std::string& name : names_in(root)) {
    const VersionFolder f = parse_version_folder(name);
    const fs::path folder = root / name;
    switch (f.kind) {
      case VersionFolderKind::trashed: {
        // A delete stopped before its file moved: the versions go back to the map.
        if (present(trash_file(f.key))) break;
        const auto id = id_of_trash_key(f.key);
        if (id && present(docs / (*id + ".bmap"))) (void)move_version_folder(folder, root / *id);
        break;
      }
      case VersionFolderKind::restoring: {
        if (!digests_read) {
          for (const std::string& entry : names_in(trash_dir()))
            if (entry.ends_with(".bmap")) {
              const std::string key = entry.substr(0, entry.size() - 5);
              key_by_digest.emplace(key_digest(key), key);
            }
          digests_read = true;
        }
        // Its entry still in the trash: the restore stopped before the file moved.
        const auto key = key_by_digest.find(f.key);
        if (key != key_by_digest.end())
          (void)move_version_folder(folder, root / trashed_folder_name(key->second));
        else
          (void)move_version_folder(folder, root / f.id);
        break;
      }
      case VersionFolderKind::purging:
        if (present(trash_file(f.key))) {
          (void)move_version_folder(folder, root / trashed_folder_name(f.key));
        } else {
          std::error_code ignored;
          fs::remove_all(folder, ignored);
        }
        break;
      default:
        break;
    }
  }
  if (!present(root / kLayoutMark) && present(root)) move_earlier_builds_leftovers(root);
}

std::vector<fs::path> version_folders_of(std::string_view id) {
  const fs::path root = versions_root();
  std::vector<fs::path> out{root / std::string(id)};
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kRestoring)) continue;
    const VersionFolder f = parse_version_folder(name);
    if (f.kind == VersionFolderKind::restoring && f.id == id) out.push_back(it->path());
  }
  return out;
}

std::map<std::int64_t, std::string> unmoved_trashed_versions(std::string_view id) {
  if (layout_settled()) return {};
  const fs::path dir = versions_root() / std::string(id);
  if (!present(dir)) return {};
  return claims(dir, trash_keys_of(id));
}

}  // namespace bm
