#include "store/map_commands.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "model/node.hpp"
#include "model/outline_parse.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/document_create.hpp"
#include "store/file_io.hpp"
#include "store/map_lock.hpp"
#include "store/settings.hpp"
#include "store/trash.hpp"
#include "store/version_folders.hpp"
#include "store/versions.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

// Records a write made by another function: its bytes are read back, as they are now.
void record_if(const RecordOwnSave& record, const std::string& id) {
  if (!record) return;
  auto path = doc_path(id);
  if (!path) return;
  if (auto seen = seen_file(*path)) record(id, *seen);
}

bool entry_exists(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The versions of a map renamed go to its new id, with those of a restore still on their way to it.
// Where earlier builds' leftovers of maps in the trash could not be moved from under the old id yet,
// those stay there for them, and the map's own move one by one.
void move_versions_along(std::string_view from, std::string_view to) {
  const VersionsLock lock;
  settle_versions(lock);
  const fs::path root = versions_root();
  const fs::path own = root / std::string(from);
  const fs::path dest = root / std::string(to);
  const std::map<std::int64_t, std::string> unmoved = unmoved_trashed_versions(from);
  if (unmoved.empty()) {
    (void)move_version_folder(own, dest);
  } else if (create_folders(dest)) {
    for (std::int64_t ts : list_version_stamps(own)) {
      const std::string name = std::to_string(ts) + ".bmap";
      if (!unmoved.contains(ts)) (void)rename_no_replace(own / name, dest / name);
    }
  }
  for (const fs::path& waiting : version_folders_of(from)) {
    const VersionFolder f = parse_version_folder(waiting.filename().string());
    if (f.kind == VersionFolderKind::restoring)
      (void)rename_no_replace(waiting, root / restoring_folder_name(f.key, to));
  }
}

// Deepest outline a new map is made of: its file nests the document, `mindMap`, the root and its
// `data`, then two levels (a children list and a node) per level below the root, and files are
// written and read at most json::kMaxDepth deep.
constexpr std::size_t kMaxOutlineLevels = (json::kMaxDepth - 4) / 2;

}  // namespace

Result<bj::object> load_map(std::string_view id, SeenFile* seen) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  // The time is read before the file: a write landing between the two then makes the time older
  // than the content, which can only cost an extra version or a refused save, never a lost change.
  std::string bytes;
  const std::optional<SeenFile> read = read_seen_file(*path, bytes);
  if (!read) return make_error("문서를 찾을 수 없습니다: " + std::string(id));
  auto doc = parse_doc(bytes, id);
  if (!doc) return doc;
  doc->operator[]("id") = id;
  doc->operator[]("mtime") = read->mtime_ms;
  if (seen != nullptr) *seen = *read;
  return doc;
}

Result<std::int64_t> save_map(std::string_view id, std::string_view title, bj::value mind_map,
                              std::optional<SeenFile> last_seen, const RecordOwnSave& record,
                              std::optional<std::int64_t> base_mtime) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  // The MCP tools hold the same lock around their load-change-save, so no write lands between
  // this check and the save.
  const MapLock lock = lock_file(*path);
  std::string bytes;
  const std::optional<SeenFile> now = read_seen_file(*path, bytes);
  if (base_mtime && entry_exists(*path)) {
    // An unreadable file is judged by its time alone, as nothing else of it can be known.
    const std::int64_t mtime = now ? now->mtime_ms : file_mtime_ms(*path);
    const bool other_bytes = now && last_seen && last_seen->mtime_ms == *base_mtime && *now != *last_seen;
    if (mtime != *base_mtime || other_bytes) return make_error(std::string(kSaveRefused));
  }
  // A missing or damaged file is written anew.
  std::optional<bj::object> loaded;
  if (now) {
    if (auto parsed = parse_doc(bytes, id)) loaded = std::move(parsed).value();
  }
  bj::object doc = loaded ? std::move(*loaded) : new_doc(title, new_node(title));
  doc["title"] = title;
  doc["mindMap"] = std::move(mind_map);
  const bool unseen = !last_seen || !now || *now != *last_seen;
  // A failed snapshot never stops a save. (A missing file makes none.)
  (void)snapshot_doc(id, unseen);
  WrittenFile written;
  auto mtime = save_doc(id, doc, &written, &bytes);
  if (!mtime) return mtime;
  if (record) record(std::string(id), SeenFile{*mtime, written.digest});
  release_held_version(id);
  return mtime;
}

Result<std::string> create_map(std::string_view title, std::optional<std::string_view> markdown,
                               std::optional<std::string_view> layout, const RecordOwnSave& record) {
  std::string t(utf8::trim(title));
  if (t.empty()) t = "새 마인드맵";
  bj::value root = markdown && !utf8::is_blank(*markdown) ? markdown_to_tree(*markdown, t) : new_node(t);
  bj::object doc = new_doc(t, std::move(root), layout);
  // Refused here, in words about the outline, rather than by the writer's nesting limit.
  if (json::depth(doc) > json::kMaxDepth)
    return make_error("개요가 너무 깊어 맵을 만들 수 없습니다 (최대 " + std::to_string(kMaxOutlineLevels) +
                      "단계)");
  // Created exclusively under the first free id: an MCP server making a map of the same title at
  // the same moment must not have its new file replaced by ours.
  auto id = create_doc(t, doc);
  if (!id) return id;
  record_if(record, *id);
  return id;
}

Status delete_map(std::string_view id) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  const fs::path trash = trash_dir();
  if (Status s = create_folders(trash); !s) return s;
  const std::string key = std::string(id) + "-" + std::to_string(now_ms());
  const fs::path target = trash / (key + ".bmap");
  // Under the map's lock, as any write: a write that has the lock lands in the file before it
  // moves, and one waiting for it then finds no map (and is answered so) instead of saving the id
  // anew beside the trashed file. Without a file there is no lock, and the move says why.
  const MapLock lock = lock_file(*path);
  const VersionsLock versions_lock;
  settle_versions(versions_lock);
  // The versions go first, so that an interruption leaves them with the file: settling gives them
  // back to the map while its file is not in the trash.
  const fs::path root = versions_root();
  const fs::path own = root / std::string(id);
  const fs::path trashed = root / trashed_folder_name(key);
  // Where earlier builds' leftovers of the id could not be moved yet, the versions stay as those
  // builds left them, the held one marked apart for this entry, until settling moves them all.
  const bool as_before = !unmoved_trashed_versions(id).empty();
  bool moved = false;
  if (!as_before && entry_exists(own)) {
    if (int err = rename_no_replace(own, trashed); err != 0)
      return make_error("삭제 실패: " + os_error_text(err));
    moved = true;
  }
  // Versions a restore brought that still wait beside the id are the map's too.
  if (!as_before) {
    for (const fs::path& waiting : version_folders_of(id)) {
      if (waiting == own) continue;
      moved = move_version_folder(waiting, trashed) || moved;
    }
  }
  // Never over an earlier trash entry of the same key.
  if (int err = rename_no_replace(*path, target); err != 0) {
    if (moved) (void)move_version_folder(trashed, own);
    return make_error("삭제 실패: " + os_error_text(err));
  }
  if (as_before) (void)rename_no_replace(own / ".held", own / (".held-" + key));
  return {};
}

Result<std::string> rename_map(std::string_view id, std::string_view title, const RecordOwnSave& record) {
  const std::string new_title(utf8::trim(title));
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  // The whole move under the map's lock, as any write: a write that had the lock first is in the
  // file read here, and one waiting for it finds the old id gone (and is answered "not found")
  // rather than saving it anew as a second map.
  const MapLock lock = lock_file(*path);
  if (!lock.held()) return make_error("문서를 찾을 수 없습니다: " + std::string(id));
  auto loaded = load_doc_file(*path, id);
  if (!loaded) return make_error(loaded.error());
  bj::object doc = std::move(loaded).value();
  doc["title"] = new_title;
  std::string new_id = title_to_file_stem(new_title);
  if (new_id == id) {
    auto saved = save_doc(new_id, doc);
    if (!saved) return make_error(saved.error());
  } else {
    // A new id is taken exclusively, like a new map's: a map another process creates under the
    // same title meanwhile is never replaced.
    auto created = create_doc(new_title, doc);
    if (!created) return make_error(created.error());
    new_id = *created;
    // A rename happens whole or not at all: where the old file stays (immutable, a sticky folder),
    // the new one goes again, and the versions have not moved yet. An old file already gone (removed
    // by another program meanwhile) leaves the new one as the map.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
      const int err = errno;
      if (auto made = doc_path(new_id)) ::unlink(made->c_str());
      return make_error("원래 파일을 지우지 못했습니다: " + os_error_text(err));
    }
    move_versions_along(id, new_id);
  }
  // Before the old map's lock goes: its waiting writers have not found the new id yet, so what is
  // read back is the rename's own write.
  record_if(record, new_id);
  return new_id;
}

}  // namespace bm
