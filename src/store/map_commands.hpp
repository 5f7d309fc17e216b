#pragma once
// The whole-map commands of the page. Own saves (the table the documents-folder watcher uses to
// tell this process's writes from outside changes) are recorded by the caller's callback, called
// once after each successful write.
#include <boost/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "store/file_io.hpp"   // SeenFile
#include "store/map_list.hpp"  // list_maps

namespace bm {

// Records what this process wrote: the file's time and the digest of the bytes written.
using RecordOwnSave = std::function<void(const std::string& id, const SeenFile& written)>;

// The normalised document with `id` and `mtime` added; the file is not written. `seen`, when given,
// receives the time and digest of the bytes the document was read from.
Result<boost::json::object> load_map(std::string_view id, SeenFile* seen = nullptr);

// Loads the document (or starts a new one), sets `title` and `mindMap`, takes the automatic
// version snapshot, saves, records the own save and returns the file's modification time, all under
// the map's lock. `last_seen` is this process's last own save or load of the map: a file with other
// bytes (whatever its time) was written by someone else since (an agent, another program), and is
// kept as a version first whatever the spacing, so the save never loses it.
//
// With `base_mtime` (the modification time of the file the caller's content was made from), an
// existing file that is not that file is not written over: nothing is written and the error is
// `kSaveRefused`, so the caller can take that file in and save again. A file is not that file when
// its time differs, or when `last_seen` has that time and the file's bytes differ from it (a write
// in the same timestamp tick). A missing file is written.
Result<std::int64_t> save_map(std::string_view id, std::string_view title, boost::json::value mind_map,
                              std::optional<SeenFile> last_seen, const RecordOwnSave& record,
                              std::optional<std::int64_t> base_mtime = std::nullopt);

// The whole error text of a save refused for `base_mtime`; callers recognise it by this text.
inline constexpr std::string_view kSaveRefused = "파일이 밖에서 바뀌어 덮어쓰지 않았습니다";

// A new map from a title (trimmed; "새 마인드맵" when blank), an optional outline and layout.
// Returns the new id.
Result<std::string> create_map(std::string_view title, std::optional<std::string_view> markdown,
                               std::optional<std::string_view> layout, const RecordOwnSave& record);

// Moves the document file into the trash as `<id>-<now>.bmap`.
Status delete_map(std::string_view id);

// Sets the trimmed title and moves the map (and its versions folder) to the id the title gives.
// Returns the id after the rename. Where the old file cannot be removed, nothing changes: the new
// file is removed again and the error says why.
Result<std::string> rename_map(std::string_view id, std::string_view title, const RecordOwnSave& record);

}  // namespace bm
