/*
 * Maps document ids to files in the documents folder and turns those files into JSON objects and
 * back. load_doc validates the id, load_doc_file reads the bytes, and parse_doc checks UTF-8,
 * parses and repairs the tree with normalize_doc, so a loaded document has a mindMap, a root node,
 * a layout and a title. save_doc stamps format, version and times, drops the id key, pretty-prints
 * the object and writes it atomically. Titles become ids through title_to_file_stem, and
 * unique_doc_id_in adds numbered suffixes until a name is free.
 */
#include "store/document.hpp"

#include <sys/stat.h>

#include <limits>

#include "model/node.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

std::string invalid_doc_id_error(std::string_view id) { return "잘못된 문서 ID: " + std::string(id); }

Status validate_doc_id(std::string_view id) {
  // Size counts bytes, so 200 may be fewer characters; the trim comparison refuses white space at
  // either end, since " a" trims to one byte against two.
  bool ok = !id.empty() && id.size() <= 200 && id.front() != '.' && utf8::trim(id).size() == id.size();
  // Lead and continuation bytes of UTF-8 are all 0x80 or above, so non-ASCII characters pass this
  // byte-wise check.
  for (char c : id) {
    if (!ok) break;
    // Control characters too: a NUL would cut the path short and name another file.
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
      ok = false;
  }
  if (!ok) return make_error(invalid_doc_id_error(id));
  return {};
}

Result<fs::path> doc_path(std::string_view id) {
  if (Status s = validate_doc_id(id); !s) return make_error(s.error());
  return resolve_docs_dir() / (std::string(id) + ".bmap");
}

std::string title_to_file_stem(std::string_view title) {
  std::string replaced(title);
  for (char& c : replaced) {
    // Every control character, not only tab and line breaks: ids refuse them all.
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
      c = ' ';
  }
  // Split at white space runs and join the pieces with single spaces.
  std::string joined;
  // Each pass skips white space, takes the bytes up to the next white-space code point and appends
  // them after one space, so "a  b " becomes "a b".
  std::string_view rest = replaced;
  for (;;) {
    rest.remove_prefix(utf8::leading_white_space(rest));
    if (rest.empty()) break;
    std::size_t i = 0;
    while (i < rest.size()) {
      char32_t cp = 0;
      // n is the byte length of the code point at i, so i stays on code point boundaries.
      const std::size_t n = utf8::next(rest, i, &cp);
      if (utf8::is_white_space(cp)) break;
      i += n;
    }
    if (!joined.empty()) joined.push_back(' ');
    joined.append(rest.substr(0, i));
    rest.remove_prefix(i);
  }
  std::string_view s = joined;
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  std::size_t end = 0;
  // Counts code points, not bytes: sixty three-byte Hangul characters are 180 bytes, under the
  // 200-byte id limit.
  for (int count = 0; end < s.size() && count < 60; ++count) {
    char32_t cp = 0;
    end += utf8::next(s, end, &cp);
  }
  // Trimmed after the cut, since cutting at sixty code points can leave a space at the end.
  s = utf8::trim(s.substr(0, end));
  return s.empty() ? std::string("제목 없음") : std::string(s);
}

std::string unique_doc_id_in(const fs::path& docs_dir, std::string_view title) {
  const std::string stem = title_to_file_stem(title);
  std::string candidate = stem;
  for (int n = 2;; ++n) {
    // lstat: a link whose target is gone still holds the name, and a move onto it would fail.
    struct stat st {};
    // Any lstat failure, not only a missing entry, counts the name as free.
    if (::lstat((docs_dir / (candidate + ".bmap")).c_str(), &st) != 0) return candidate;
    candidate = stem + " (" + std::to_string(n) + ")";
  }
}

std::string unique_doc_id(std::string_view title) { return unique_doc_id_in(resolve_docs_dir(), title); }

Result<bj::object> load_doc(std::string_view id) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  return load_doc_file(*path, id);
}

Result<bj::object> load_doc_file(const fs::path& path, std::string_view id) {
  auto text = read_file(path);
  if (!text) return make_error("문서를 찾을 수 없습니다: " + std::string(id));
  return parse_doc(*text, id);
}

Result<bj::object> parse_doc(std::string_view text, std::string_view id) {
  if (!utf8::is_valid(text)) return make_error("문서를 찾을 수 없습니다: " + std::string(id));
  auto v = json::parse(text);
  if (!v) return make_error("문서가 손상되었습니다(" + std::string(id) + "): " + v.error());
  normalize_doc(*v, id);
  // normalize_doc leaves an object in v, so get_object holds here.
  return std::move(v->get_object());
}

void normalize_doc(bj::value& v, std::string_view fallback_title) {
  if (!v.is_object()) v = bj::object();
  bj::object& doc = v.get_object();
  if (const bj::value* mm = doc.if_contains("mindMap"); mm == nullptr || !mm->is_object()) {
    if (doc.contains("root")) {
      // A map object standing at the top level: wrap it.
      bj::object wrapped;
      // doc refers into v, so the object is moved out before v is replaced on the next line.
      wrapped["mindMap"] = std::move(doc);
      v = std::move(wrapped);
    } else {
      doc["mindMap"] = bj::object();
    }
  }
  // Taken again because v may have been replaced by the wrapper, which leaves doc dangling.
  bj::object& d = v.get_object();
  const bj::value* stored_title = d.if_contains("title");
  const std::string title = stored_title != nullptr && stored_title->is_string()
                                ? std::string(stored_title->get_string())
                                : std::string(fallback_title);
  bj::object& map = d["mindMap"].get_object();
  if (const bj::value* root = map.if_contains("root"); root == nullptr || !root->is_object())
    map["root"] = new_node(title);
  // Runs on stored roots too, not only on a newly made node.
  normalize_node(map["root"]);
  if (const bj::value* layout = map.if_contains("layout"); layout == nullptr || !layout->is_string())
    map["layout"] = "mindMap";
  // Written back so that a missing or non-text title becomes the fallback.
  d["title"] = title;
}

bj::object new_doc(std::string_view title, bj::value root, std::optional<std::string_view> layout) {
  bj::object theme;
  theme["template"] = "default";
  theme["config"] = bj::object();
  bj::object map;
  map["layout"] = layout ? *layout : std::string_view("mindMap");
  map["root"] = std::move(root);
  map["theme"] = std::move(theme);
  map["view"] = nullptr;
  bj::object doc;
  doc["format"] = "brellowmarsh";
  doc["version"] = 1;
  doc["title"] = title;
  doc["mindMap"] = std::move(map);
  return doc;
}

namespace {

bool is_int64(const bj::value* v) {
  if (v == nullptr) return false;
  // Boost.JSON keeps large non-negative integers as uint64, so those up to the int64 maximum count
  // too; 2^63 does not.
  if (v->is_int64()) return true;
  return v->is_uint64() &&
         v->get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

Result<std::int64_t> save_doc(std::string_view id, bj::object& doc, WrittenFile* written, std::string* text) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  const std::int64_t now = now_ms();
  doc["format"] = "brellowmarsh";
  doc["version"] = 1;
  doc["updatedAt"] = now;
  if (!is_int64(doc.if_contains("createdAt"))) doc["createdAt"] = now;
  doc.erase("id");  // moves the last key into its place, as stored files have always had it
  // A document nested deeper than the reader accepts would save but never load again.
  std::string own_text;
  std::string& out = text != nullptr ? *text : own_text;
  if (Status s = json::pretty_checked_into(doc, out); !s) return make_error("저장 실패: " + s.error());
  if (Status s = atomic_write(*path, out, FileMode::shared, written); !s) return make_error(s.error());
  // The result is the file's modification time, not now.
  return file_mtime_ms(*path);
}

}  // namespace bm
