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

std::vector<std::int64_t> created_at_in_trash(std::string_view id) {
  std::vector<std::int64_t> out;
  for_each_trash_file([&](const fs::path& path, const std::string& key) {
    const std::size_t hyphen = key.rfind('-');
    if (hyphen == std::string::npos || std::string_view(key).substr(0, hyphen) != id) return;
    if (!parse_signed_decimal(std::string_view(key).substr(hyphen + 1))) return;
    auto text = read_file(path);
    if (!text || !utf8::is_valid(*text)) return;
    auto v = json::parse(*text);
    if (!v || !v->is_object()) return;
    if (auto created = created_at_of(v->get_object())) out.push_back(*created);
  });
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
  bj::array a;
  for (const TrashEntry& e : list_trash_entries()) a.push_back(trash_entry_to_json(e));
  return a;
}

namespace {

// The versions of the map deleted as `key` go with it to the id it is restored under, held marker
// and all, never staying behind for a map made since under its old id, and never taking those of
// another map that had the id before or after it. A key not of the form id, "-", time (made by hand)
// moves nothing.
void take_versions_along(std::string_view key, std::string_view id, std::optional<std::int64_t> created_at) {
  const std::size_t hyphen = key.rfind('-');
  if (hyphen == std::string_view::npos || hyphen == 0) return;
  const auto deleted = parse_signed_decimal(key.substr(hyphen + 1));
  if (!deleted) return;
  move_versions_of(key.substr(0, hyphen), id, {created_at, *deleted});
}

}  // namespace

Result<std::string> restore_trash(std::string_view key) {
  auto from = trash_entry_path(key);
  if (!from) return make_error(from.error());
  // The entry read for its title is the one moved back, whole: a second restore of it waits, then
  // finds it gone.
  const MapLock lock = lock_file(*from);
  auto text = read_file(*from);
  if (!text) return make_error(text.error());
  if (!utf8::is_valid(*text)) return make_error("stream did not contain valid UTF-8");
  auto v = json::parse(*text);
  if (!v) return make_error(v.error());
  normalize_doc(*v, key);
  const std::string title(v->get_object().at("title").get_string());
  const fs::path docs = resolve_docs_dir();
  // Another process may create a map under the chosen id before the move: the move never replaces
  // a file, and a taken id sends us on to the next free one.
  for (int attempt = 0;; ++attempt) {
    std::string id = unique_doc_id_in(docs, title);
    if (Status s = validate_doc_id(id); !s) return make_error(s.error());
    const int err = rename_no_replace(*from, docs / (id + ".bmap"));
    if (err == 0) {
      take_versions_along(key, id, created_at_of(v->get_object()));
      return id;
    }
    if (err != EEXIST || attempt >= 100) return make_error("되살리기 실패: " + os_error_text(err));
  }
}

Status purge_trash(std::optional<std::string_view> key) {
  if (!key) {
    const fs::path dir = trash_dir();
    for (const TrashEntry& e : list_trash_entries())
      if (::unlink((dir / (e.key + ".bmap")).c_str()) == 0) release_trashed_hold(e.key);
    return {};
  }
  auto path = trash_entry_path(*key);
  if (!path) return make_error(path.error());
  if (::unlink(path->c_str()) != 0) return make_error(last_os_error());
  release_trashed_hold(*key);
  return {};
}

}  // namespace bm
