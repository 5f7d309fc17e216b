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

std::optional<std::int64_t> held_stamp(const fs::path& dir) {
  auto text = read_file(dir / kHeldMarker);
  if (!text) return std::nullopt;
  return parse_signed_decimal(*text);
}

// Writes the version stamped `ts`, then drops the oldest beyond the limit, never the held one.
// `stamps` (newest first) were listed before the write, so the new version is never pruned.
Status keep_version(const fs::path& dir, const std::vector<std::int64_t>& stamps, std::int64_t ts,
                    std::string_view bytes) {
  if (Status s = replace_file(version_file(dir, ts), bytes); !s) return s;
  const std::optional<std::int64_t> held = held_stamp(dir);
  for (std::size_t i = kMaxVersions - 1; i < stamps.size(); ++i)
    if (stamps[i] != held) ::unlink(version_file(dir, stamps[i]).c_str());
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
  if (Status s = keep_version(*dir, stamps, now, *bytes); !s) return make_error(s.error());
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
  if (Status s = keep_version(*dir, stamps, ts, bytes); !s) return make_error(s.error());
  if (Status s = replace_file(*dir / kHeldMarker, std::to_string(ts)); !s) return make_error(s.error());
  return true;
}

void release_held_version(std::string_view id) {
  auto dir = versions_dir(id);
  if (!dir) return;
  ::unlink((*dir / kHeldMarker).c_str());
}

void move_versions_until(std::string_view from_id, std::string_view to_id, std::int64_t until) {
  auto from = versions_dir(from_id);
  auto to = versions_dir(to_id);
  if (!from || !to || *from == *to) return;
  const std::optional<std::int64_t> held = held_stamp(*from);
  bool made = false;
  for (std::int64_t ts : list_version_stamps(*from)) {
    if (ts > until) continue;
    if (!made && !create_folders(*to)) return;
    made = true;
    // Never over a version the new id's folder already has.
    if (rename_no_replace(version_file(*from, ts), version_file(*to, ts)) != 0) continue;
    if (ts == held && replace_file(*to / kHeldMarker, std::to_string(ts)))
      ::unlink((*from / kHeldMarker).c_str());
  }
}

Result<bj::array> list_versions(std::string_view id) {
  auto dir = versions_dir(id);
  if (!dir) return make_error(dir.error());
  // The held version is marked, so that a page that did not keep the edits itself (an editor
  // started again) finds them and hands them back.
  const std::optional<std::int64_t> held = held_stamp(*dir);
  bj::array out;
  for (std::int64_t ts : list_version_stamps(*dir)) {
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
