#pragma once
// Document files: `<documents folder>/<map id>.bmap`, one pretty-printed JSON object each.
// Map ids, loading with repair, new documents and saving.
#include <boost/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"  // now_ms, file_mtime_ms
#include "platform/result.hpp"
#include "store/file_io.hpp"  // WrittenFile

namespace bm {

// 1 to 200 bytes; none of / \ : * ? " < > | nor a control character (U+0000-U+001F); no leading
// "."; no white space at either end. Error: "잘못된 문서 ID: {id}".
Status validate_doc_id(std::string_view id);

// The id error text for an id.
std::string invalid_doc_id_error(std::string_view id);

// `<documents folder>/<id>.bmap` after validating the id.
Result<std::filesystem::path> doc_path(std::string_view id);

// An id stem from a title: forbidden characters and white space runs become single spaces,
// leading dots go, at most 60 characters, "제목 없음" when nothing is left.
std::string title_to_file_stem(std::string_view title);

// The stem of the title, or the stem with " (2)", " (3)", ... while a "<candidate>.bmap" entry
// exists in the folder (the documents folder when none is given).
std::string unique_doc_id(std::string_view title);
std::string unique_doc_id_in(const std::filesystem::path& docs_dir, std::string_view title);

// Reads, parses and normalises a document. Errors: the id error, "문서를 찾을 수 없습니다: {id}",
// "문서가 손상되었습니다({id}): {reader's description}".
Result<boost::json::object> load_doc(std::string_view id);
// The same for a known path (the id is not checked again; it names the map in errors and is the
// fallback title).
Result<boost::json::object> load_doc_file(const std::filesystem::path& path, std::string_view id);
// The same for a file's text already read ("문서를 찾을 수 없습니다" for text that is not UTF-8).
Result<boost::json::object> parse_doc(std::string_view text, std::string_view id);

// Repairs any value into a document (object with `mindMap`, a node tree under `mindMap.root`, a
// `layout` text and a `title`); the fallback title stands in for a missing or non-text title.
void normalize_doc(boost::json::value& doc, std::string_view fallback_title);

// {format, version, title, mindMap: {layout, root, theme: {template, config}, view: null}}.
boost::json::object new_doc(std::string_view title, boost::json::value root,
                            std::optional<std::string_view> layout = std::nullopt);

// Sets format, version, updatedAt (and createdAt when it is not a 64-bit integer), removes `id`,
// writes the file and returns its modification time. Errors: the id error, "저장 실패: {}".
// `written`, when given, receives the file written and the digest of its bytes (see `replace_file`).
// `text`, when given, is the buffer the file's text is written into (a caller that saves large maps
// again and again keeps its memory).
Result<std::int64_t> save_doc(std::string_view id, boost::json::object& doc, WrittenFile* written = nullptr,
                              std::string* text = nullptr);

}  // namespace bm
