#include "store/trash.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/node.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/map_lock.hpp"
#include "store/settings.hpp"
#include "store/signed_number.hpp"
#include "store/version_folders.hpp"
#include "store/versions.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

fs::path trash_dir() { return resolve_docs_dir() / ".휴지통"; }

Result<fs::path> trash_entry_path(std::string_view key) {
  bool ok = !key.empty() && key.find("..") == std::string_view::npos;
  for (char c : key) {
    // Control characters too: a NUL would cut the path short and name another file.
    if (c == '/' || c == ':' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ok = false;
  }
  if (!ok) return make_error("잘못된 항목입니다");
  fs::path path = trash_dir() / (std::string(key) + ".bmap");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return make_error("휴지통에 없는 항목입니다");
  return path;
}

namespace {

// Calls `fn(path, key)` for each file of the trash folder named by a key (valid UTF-8) and ".bmap".
template <class Fn>
void for_each_trash_file(Fn fn) {
  std::error_code ec;
  fs::directory_iterator it(trash_dir(), ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.compare(dot, std::string::npos, ".bmap") != 0) continue;
    std::string key = name.substr(0, dot);
    if (utf8::is_valid(key)) fn(it->path(), std::move(key));
  }
}

}  // namespace

std::vector<TrashEntry> list_trash_entries() {
  std::vector<TrashEntry> out;
  for_each_trash_file([&](const fs::path& path, std::string key) {
    auto loaded = load_doc_file(path, key);
    if (!loaded) return;  // unreadable or damaged entries are left out of the list
    const bj::object& doc = *loaded;
    const std::size_t hyphen = key.rfind('-');
    const std::string_view time_part =
        hyphen == std::string::npos ? std::string_view(key) : std::string_view(key).substr(hyphen + 1);
    const auto deleted = parse_signed_decimal(time_part);
    TrashEntry e{key, std::string(doc.at("title").get_string()), deleted ? *deleted : file_mtime_ms(path),
                 count_nodes(doc.at("mindMap").at("root"))};
    out.push_back(std::move(e));
  });
  std::stable_sort(out.begin(), out.end(),
                   [](const TrashEntry& a, const TrashEntry& b) { return a.deleted_at > b.deleted_at; });
  return out;
}

bj::object trash_entry_to_json(const TrashEntry& e) {
  bj::object o;
  o["key"] = e.key;
  o["title"] = e.title;
  o["deletedAt"] = e.deleted_at;
  o["nodeCount"] = e.node_count;
  return o;
}

bj::array list_trash() {
  {
    const VersionsLock lock;
    settle_versions(lock);
  }
  bj::array a;
  for (const TrashEntry& e : list_trash_entries()) a.push_back(trash_entry_to_json(e));
  return a;
}

Result<std::string> restore_trash(std::string_view key) {
  auto from = trash_entry_path(key);
  if (!from) return make_error(from.error());
  // The entry read for its title is the one moved back, whole: a second restore of it waits, then
  // finds it gone.
  const MapLock lock = lock_file(*from);
  const VersionsLock versions_lock;
  settle_versions(versions_lock);
  auto text = read_file(*from);
  if (!text) return make_error(text.error());
  if (!utf8::is_valid(*text)) return make_error("stream did not contain valid UTF-8");
  auto v = json::parse(*text);
  if (!v) return make_error(v.error());
  normalize_doc(*v, key);
  const std::string title(v->get_object().at("title").get_string());
  const fs::path docs = resolve_docs_dir();
  const fs::path root = versions_root();
  const fs::path trashed = root / trashed_folder_name(key);
  struct stat st {};
  const bool has_versions = ::lstat(trashed.c_str(), &st) == 0;
  // Another process may create a map under the chosen id before the move: the move never replaces
  // a file, and a taken id sends us on to the next free one.
  for (int attempt = 0;; ++attempt) {
    std::string id = unique_doc_id_in(docs, title);
    if (Status s = validate_doc_id(id); !s) return make_error(s.error());
    // The versions first take a name that says where they go, so that an interruption at any step
    // leaves them findable: back to the trash while the entry is there, else on to the id.
    const fs::path on_the_way = root / restoring_folder_name(key_digest(key), id);
    if (has_versions) {
      if (int err = rename_no_replace(trashed, on_the_way); err != 0)
        return make_error("되살리기 실패: " + os_error_text(err));
    }
    const int err = rename_no_replace(*from, docs / (id + ".bmap"));
    if (err == 0) {
      if (has_versions) (void)move_version_folder(on_the_way, root / id);
      return id;
    }
    if (has_versions) (void)move_version_folder(on_the_way, trashed);
    if (err != EEXIST || attempt >= 100) return make_error("되살리기 실패: " + os_error_text(err));
  }
}

namespace {

// One entry and its versions: they first take a name that says they go, so that an interruption
// leaves them with the entry while it is there and removes them once it is gone.
Status purge_one(std::string_view key, const fs::path& path) {
  const fs::path root = versions_root();
  const fs::path trashed = root / trashed_folder_name(key);
  const fs::path going = root / purging_folder_name(key);
  struct stat st {};
  const bool has_versions = ::lstat(trashed.c_str(), &st) == 0;
  if (has_versions) {
    if (int err = rename_no_replace(trashed, going); err != 0) return make_error(os_error_text(err));
  }
  if (::unlink(path.c_str()) != 0) {
    const std::string error = last_os_error();
    if (has_versions) (void)move_version_folder(going, trashed);
    return make_error(error);
  }
  if (has_versions) {
    std::error_code ignored;
    fs::remove_all(going, ignored);
  }
  // A marker an earlier build set apart for the entry, where its versions could not be moved yet.
  if (!layout_settled()) {
    if (const auto id = id_of_trash_key(key)) ::unlink((root / *id / (".held-" + std::string(key))).c_str());
  }
  return {};
}

}  // namespace

Status purge_trash(std::optional<std::string_view> key) {
  const VersionsLock lock;
  settle_versions(lock);
  if (!key) {
    const fs::path dir = trash_dir();
    for (const TrashEntry& e : list_trash_entries()) (void)purge_one(e.key, dir / (e.key + ".bmap"));
    return {};
  }
  auto path = trash_entry_path(*key);
  if (!path) return make_error(path.error());
  return purge_one(*key, *path);
}

}  // namespace bm
