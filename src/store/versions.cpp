#include "store/versions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>

#include "model/node.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"
#include "store/signed_number.hpp"
#include "store/trash.hpp"
#include "store/version_folders.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

fs::path version_file(const fs::path& dir, std::int64_t ts) { return dir / (std::to_string(ts) + ".bmap"); }

// Beside the versions, the stamp of the one that holds edits no save could write yet. On disk, so
// that every process pruning the folder (the MCP server's snapshots, the editor opened again) and a
// move of the folder with its map keep it. The name has no stamp before its last dot, so no listing
// of versions counts it.
constexpr std::string_view kHeldMarker = ".held";

std::optional<std::int64_t> held_stamp(const fs::path& dir) {
  auto text = read_file(dir / kHeldMarker);
  if (!text) return std::nullopt;
  return parse_signed_decimal(*text);
}

// Until earlier builds' leftovers are moved, `.held` under the id may mark a version of a map in the
// trash (such a build stopped between moving the file and the marker): it is renamed apart for that
// map, as those builds did, rather than replaced or let go.
void set_unmoved_hold_apart(std::string_view id) {
  const std::map<std::int64_t, std::string> unmoved = unmoved_trashed_versions(id);
  if (unmoved.empty()) return;
  const fs::path dir = versions_root() / std::string(id);
  const std::optional<std::int64_t> ts = held_stamp(dir);
  const auto owner = ts ? unmoved.find(*ts) : unmoved.end();
  if (owner != unmoved.end()) (void)rename_no_replace(dir / kHeldMarker, dir / (".held-" + owner->second));
}

// A map's versions, from each folder that holds them (its own, and a restore's still on its way),
// newest first, with the held ones. Versions that earlier builds left under the id for a map now in
// the trash are left out while they could not be moved.
struct MapVersions {
  struct Version {
    std::int64_t ts;
    fs::path file;
  };
  std::vector<Version> versions;
  std::vector<std::int64_t> held;
  std::map<std::int64_t, std::string> unmoved;

  explicit MapVersions(std::string_view id) : unmoved(unmoved_trashed_versions(id)) {
    for (const fs::path& dir : version_folders_of(id)) {
      for (std::int64_t ts : list_version_stamps(dir))
        if (!unmoved.contains(ts)) versions.push_back({ts, version_file(dir, ts)});
      if (const auto h = held_stamp(dir)) held.push_back(*h);
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const Version& a, const Version& b) { return a.ts > b.ts; });
  }
  bool is_held(std::int64_t ts) const { return std::find(held.begin(), held.end(), ts) != held.end(); }
  std::optional<std::int64_t> newest() const {
    return versions.empty() ? std::nullopt : std::optional(versions.front().ts);
  }
};

// Writes the version stamped `ts` into the map's own folder, then drops the map's oldest beyond the
// limit, never a held one. `known` was listed before the write, so the new version is never pruned.
Status keep_version(const fs::path& dir, const MapVersions& known, std::int64_t ts, std::string_view bytes) {
  if (Status s = replace_file(version_file(dir, ts), bytes); !s) return s;
  std::size_t own = 0;
  for (const MapVersions::Version& v : known.versions) {
    // The 49 newest stay beside the new one.
    if (++own < kMaxVersions) continue;
    if (!known.is_held(v.ts)) ::unlink(v.file.c_str());
  }
  return {};
}

// The first time a documents folder is seen by this build, earlier builds' leftovers are moved
// before any version is kept; afterwards this is one look at a mark.
void settle_layout_once() {
  if (layout_settled()) return;
  const VersionsLock lock;
  settle_versions(lock);
}

// Signed on purpose: a newest stamp in the future also counts as too recent. Stamps come from any
// name in the folder, so the difference can leave the 64-bit range; its sign is then that of the
// stamp's opposite (far past: due, far future: too recent).
bool too_recent(std::int64_t now, std::int64_t newest) {
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now, newest, &age)) return newest > 0;
  return age < kVersionSpacingMs;
}

}  // namespace

Result<fs::path> versions_dir(std::string_view id) {
  if (Status s = validate_doc_id(id); !s) return make_error(s.error());
  return resolve_docs_dir() / ".버전" / std::string(id);
}

std::vector<std::int64_t> list_version_stamps(const fs::path& dir) {
  std::vector<std::int64_t> stamps;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return stamps;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = std::string_view(name).substr(0, dot);
    if (!utf8::is_valid(name)) continue;
    if (auto ts = parse_signed_decimal(stem)) stamps.push_back(*ts);
  }
  std::sort(stamps.begin(), stamps.end(), std::greater<>());
  return stamps;
}

Result<bool> snapshot_doc_at(std::string_view id, bool force, std::int64_t now) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  settle_layout_once();
  const MapVersions known(id);
  if (!force && known.newest() && too_recent(now, *known.newest())) return false;
  auto doc = doc_path(id);
  if (!doc) return make_error(doc.error());
  struct stat st {};
  if (::stat(doc->c_str(), &st) != 0) return false;
  if (Status s = create_folders(*dir); !s) return make_error(s.error());
  auto bytes = read_file(*doc);
  if (!bytes) return make_error(bytes.error());
  if (Status s = keep_version(*dir, known, now, *bytes); !s) return make_error(s.error());
  return true;
}

Result<bool> snapshot_doc(std::string_view id, bool force) { return snapshot_doc_at(id, force, now_ms()); }

Result<bool> snapshot_map(std::string_view id) { return snapshot_doc(id, true); }

Result<bool> snapshot_content(std::string_view id, std::string_view title, bj::value mind_map) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  auto loaded = load_doc(id);
  bj::object doc = loaded ? std::move(loaded).value() : new_doc(title, new_node(title));
  const std::int64_t now = now_ms();
  doc["title"] = title;
  doc["mindMap"] = std::move(mind_map);
  doc["updatedAt"] = now;
  std::string bytes;
  if (Status s = json::pretty_checked_into(doc, bytes); !s) return make_error(s.error());
  if (Status s = create_folders(*dir); !s) return make_error(s.error());
  settle_layout_once();
  const MapVersions known(id);
  // Never over a version taken in the same millisecond (the outside file's, kept just before).
  const std::int64_t ts = known.newest() ? std::max(now, *known.newest() + 1) : now;
  if (Status s = keep_version(*dir, known, ts, bytes); !s) return make_error(s.error());
  set_unmoved_hold_apart(id);
  if (Status s = replace_file(*dir / kHeldMarker, std::to_string(ts)); !s) return make_error(s.error());
  // The map's hold moves to this version: one a restore brought along is let go.
  for (const fs::path& other : version_folders_of(id))
    if (other != *dir) ::unlink((other / kHeldMarker).c_str());
  return true;
}

std::optional<std::int64_t> created_at_of(const bj::object& doc) {
  const bj::value* c = doc.if_contains("createdAt");
  if (c == nullptr) return std::nullopt;
  if (c->is_int64()) return c->get_int64();
  if (c->is_uint64() && c->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(c->get_uint64());
  return std::nullopt;
}

void release_held_version(std::string_view id) {
  if (!validate_doc_id(id)) return;
  set_unmoved_hold_apart(id);
  for (const fs::path& dir : version_folders_of(id)) ::unlink((dir / kHeldMarker).c_str());
}

Result<bj::array> list_versions(std::string_view id) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  {
    const VersionsLock lock;
    settle_versions(lock);
  }
  // The held version is marked, so that a page that did not keep the edits itself (an editor
  // started again) finds them and hands them back.
  const MapVersions known(id);
  bj::array out;
  for (const MapVersions::Version& version : known.versions) {
    auto text = read_file(version.file);
    if (!text || !utf8::is_valid(*text)) continue;
    auto v = json::parse(*text);
    if (!v) continue;
    normalize_doc(*v, id);
    const bj::object& doc = v->get_object();
    bj::object entry;
    entry["ts"] = version.ts;
    entry["nodeCount"] = count_nodes(doc.at("mindMap").at("root"));
    entry["title"] = doc.at("title");
    if (known.is_held(version.ts)) entry["held"] = true;
    out.push_back(std::move(entry));
  }
  return out;
}

Result<bj::object> read_version(std::string_view id, std::int64_t ts) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  const MapVersions known(id);
  const auto found = std::find_if(known.versions.begin(), known.versions.end(),
                                  [&](const MapVersions::Version& v) { return v.ts == ts; });
  if (found == known.versions.end()) return make_error("버전을 찾을 수 없습니다");
  auto text = read_file(found->file);
  if (!text || !utf8::is_valid(*text)) return make_error("버전을 찾을 수 없습니다");
  auto v = json::parse(*text);
  if (!v) return make_error(v.error());
  normalize_doc(*v, id);
  return std::move(v->get_object());
}

}  // namespace bm
