#include "store/versions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

fs::path version_file(const fs::path& dir, std::int64_t ts) { return dir / (std::to_string(ts) + ".bmap"); }

// Beside the versions, the stamp of the one that holds edits no save could write yet. On disk, so
// that every process pruning the folder (the MCP server's snapshots, the editor opened again) and a
// rename of the map, which moves the folder, keep it. The name has no stamp before its last dot,
// so no listing of versions counts it.
constexpr std::string_view kHeldMarker = ".held";
// A held version of a map in the trash is marked apart, `.held-<trash key>` (no stamp either), so the
// id's own marker is free for the map that has the id now.
constexpr std::string_view kHeldApartPrefix = ".held-";

std::optional<std::int64_t> held_stamp(const fs::path& dir) {
  auto text = read_file(dir / kHeldMarker);
  if (!text) return std::nullopt;
  return parse_signed_decimal(*text);
}

struct HeldMarker {
  fs::path path;
  std::int64_t stamp;
};

// Every marker of the folder, the id's own and those set apart.
std::vector<HeldMarker> held_markers(const fs::path& dir) {
  std::vector<HeldMarker> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name != kHeldMarker && !name.starts_with(kHeldApartPrefix)) continue;
    auto text = read_file(it->path());
    if (!text) continue;
    if (auto ts = parse_signed_decimal(*text)) out.push_back({it->path(), *ts});
  }
  return out;
}

bool is_held(const std::vector<HeldMarker>& markers, std::int64_t ts) {
  return std::any_of(markers.begin(), markers.end(), [&](const HeldMarker& m) { return m.stamp == ts; });
}

std::optional<std::int64_t> stored_created_at(const fs::path& file) {
  auto text = read_file(file);
  if (!text || !utf8::is_valid(*text)) return std::nullopt;
  auto v = json::parse(*text);
  if (!v || !v->is_object()) return std::nullopt;
  return created_at_of(v->get_object());
}

bool belongs(const fs::path& file, std::int64_t ts, const VersionOwner& owner) {
  const std::optional<std::int64_t> created = stored_created_at(file);
  if (created && owner.created_at) return *created == *owner.created_at;
  return !owner.until || ts <= *owner.until;
}

// The id's own marker, when it holds a version of another map than the one made at `created_at`
// (left there by an earlier build when that map went to the trash), is renamed apart for that map.
// True when the marker was another map's (set apart, or left as it was when that failed).
bool set_apart_unless_own(const fs::path& dir, std::optional<std::int64_t> created_at) {
  const std::optional<std::int64_t> ts = held_stamp(dir);
  if (!ts || belongs(version_file(dir, *ts), *ts, {created_at, std::nullopt})) return false;
  (void)rename_no_replace(dir / kHeldMarker, dir / (std::string(kHeldApartPrefix) + std::to_string(*ts)));
  return true;
}

// The versions, under the id, of the maps in the trash that had it before the one that has it now
// (told apart by `createdAt`, as `belongs` does): they wait there for their restore, so the map that
// has the id neither lists them as its own nor prunes them among its own 50.
class TrashedMapsVersions {
 public:
  TrashedMapsVersions(std::string_view id, const fs::path& doc) : created_(created_at_in_trash(id)) {
    if (created_.empty()) return;
    if (const std::optional<std::int64_t> own = stored_created_at(doc)) std::erase(created_, *own);
  }
  bool holds(const fs::path& version) const {
    if (created_.empty()) return false;
    const std::optional<std::int64_t> c = stored_created_at(version);
    return c && std::find(created_.begin(), created_.end(), *c) != created_.end();
  }

 private:
  std::vector<std::int64_t> created_;
};

// Writes the version stamped `ts`, then drops the map's own oldest beyond the limit, never a held
// one. `stamps` (newest first) were listed before the write, so the new version is never pruned.
Status keep_version(const fs::path& dir, const std::vector<std::int64_t>& stamps, std::int64_t ts,
                    std::string_view bytes, const TrashedMapsVersions& trashed) {
  if (Status s = replace_file(version_file(dir, ts), bytes); !s) return s;
  const std::vector<HeldMarker> held = held_markers(dir);
  std::size_t own = 0;
  for (std::int64_t stamp : stamps) {
    if (trashed.holds(version_file(dir, stamp))) continue;
    // The 49 newest stay beside the new one.
    if (++own < kMaxVersions) continue;
    if (!is_held(held, stamp)) ::unlink(version_file(dir, stamp).c_str());
  }
  return {};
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
  const std::vector<std::int64_t> stamps = list_version_stamps(*dir);
  if (!force && !stamps.empty() && too_recent(now, stamps.front())) return false;
  auto doc = doc_path(id);
  if (!doc) return make_error(doc.error());
  struct stat st {};
  if (::stat(doc->c_str(), &st) != 0) return false;
  if (Status s = create_folders(*dir); !s) return make_error(s.error());
  auto bytes = read_file(*doc);
  if (!bytes) return make_error(bytes.error());
  if (Status s = keep_version(*dir, stamps, now, *bytes, TrashedMapsVersions(id, *doc)); !s)
    return make_error(s.error());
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
  const std::vector<std::int64_t> stamps = list_version_stamps(*dir);
  // Never over a version taken in the same millisecond (the outside file's, kept just before).
  const std::int64_t ts = stamps.empty() ? now : std::max(now, stamps.front() + 1);
  auto doc_file = doc_path(id);
  if (!doc_file) return make_error(doc_file.error());
  if (Status s = keep_version(*dir, stamps, ts, bytes, TrashedMapsVersions(id, *doc_file)); !s)
    return make_error(s.error());
  // A marker of another map left under the id stays that map's; one of this map is replaced.
  set_apart_unless_own(*dir, created_at_of(doc));
  if (Status s = replace_file(*dir / kHeldMarker, std::to_string(ts)); !s) return make_error(s.error());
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

void release_held_version(std::string_view id, std::optional<std::int64_t> created_at) {
  auto dir = versions_dir(id);
  if (!dir) return;
  if (!set_apart_unless_own(*dir, created_at)) ::unlink((*dir / kHeldMarker).c_str());
}

void set_held_version_apart(std::string_view id, std::string_view key) {
  auto dir = versions_dir(id);
  if (!dir) return;
  (void)rename_no_replace(*dir / kHeldMarker, *dir / (std::string(kHeldApartPrefix) + std::string(key)));
}

void release_trashed_hold(std::string_view key) {
  const std::size_t hyphen = key.rfind('-');
  if (hyphen == std::string_view::npos) return;
  auto dir = versions_dir(key.substr(0, hyphen));
  if (!dir) return;
  ::unlink((*dir / (std::string(kHeldApartPrefix) + std::string(key))).c_str());
}

void move_versions_of(std::string_view from_id, std::string_view to_id, const VersionOwner& owner) {
  auto from = versions_dir(from_id);
  auto to = versions_dir(to_id);
  if (!from || !to) return;
  const std::vector<HeldMarker> markers = held_markers(*from);
  std::vector<std::pair<std::int64_t, bool>> stamps;  // each with whether it is the owner's
  bool only_owners = true;
  for (std::int64_t ts : list_version_stamps(*from)) {
    stamps.emplace_back(ts, belongs(version_file(*from, ts), ts, owner));
    only_owners = only_owners && stamps.back().second;
  }
  const auto owners = [&](std::int64_t ts) {
    return std::any_of(stamps.begin(), stamps.end(),
                       [&](const auto& s) { return s.first == ts && s.second; });
  };
  for (const HeldMarker& m : markers) only_owners = only_owners && owners(m.stamp);
  const fs::path own_marker = *to / kHeldMarker;
  // The owner's marker becomes the folder's own: by a rename, never over one the folder has.
  const auto make_own = [&](const fs::path& marker) {
    return marker == own_marker || rename_no_replace(marker, own_marker) == 0;
  };
  if (*from == *to) {
    for (const HeldMarker& m : markers)
      if (owners(m.stamp)) (void)make_own(m.path);
    return;
  }
  struct stat st {};
  if (only_owners && ::stat(to->c_str(), &st) != 0 && rename_no_replace(*from, *to) == 0) {
    // The whole folder, as it was, with whatever else it holds.
    for (const HeldMarker& m : markers) (void)make_own(*to / m.path.filename());
    return;
  }
  bool made = false;
  for (const auto& [ts, own] : stamps) {
    if (!own) continue;
    if (!made && !create_folders(*to)) return;
    made = true;
    // Never over a version the new id's folder already has.
    const fs::path file = version_file(*from, ts);
    const fs::path moved = version_file(*to, ts);
    if (rename_no_replace(file, moved) != 0) continue;
    const auto m =
        std::find_if(markers.begin(), markers.end(), [&](const HeldMarker& h) { return h.stamp == ts; });
    if (m != markers.end() && !make_own(m->path)) (void)rename_no_replace(moved, file);
  }
}

Result<bj::array> list_versions(std::string_view id) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  // The held version is marked, so that a page that did not keep the edits itself (an editor
  // started again) finds them and hands them back.
  const std::optional<std::int64_t> held = held_stamp(*dir);
  auto doc_file = doc_path(id);
  if (!doc_file) return make_error(doc_file.error());
  const TrashedMapsVersions trashed(id, *doc_file);
  bj::array out;
  for (std::int64_t ts : list_version_stamps(*dir)) {
    if (trashed.holds(version_file(*dir, ts))) continue;
    auto text = read_file(version_file(*dir, ts));
    if (!text || !utf8::is_valid(*text)) continue;
    auto v = json::parse(*text);
    if (!v) continue;
    normalize_doc(*v, id);
    const bj::object& doc = v->get_object();
    bj::object entry;
    entry["ts"] = ts;
    entry["nodeCount"] = count_nodes(doc.at("mindMap").at("root"));
    entry["title"] = doc.at("title");
    if (ts == held) entry["held"] = true;
    out.push_back(std::move(entry));
  }
  return out;
}

Result<bj::object> read_version(std::string_view id, std::int64_t ts) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  auto text = read_file(version_file(*dir, ts));
  if (!text || !utf8::is_valid(*text)) return make_error("버전을 찾을 수 없습니다");
  auto v = json::parse(*text);
  if (!v) return make_error(v.error());
  normalize_doc(*v, id);
  return std::move(v->get_object());
}

}  // namespace bm
