/*
 * Estimates, from counts that a call's arguments give cheaply, what a tool call adds to a map, and
 * checks a total against the topic limit first, then the byte limit; map_file_bytes reads a map
 * file's current size, 0 when it is unknown.
 */
#include "mcp/tool_limits.hpp"

#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"

namespace bm::mcp {

namespace bj = boost::json;

MapSize outline_size_at_most(std::string_view markdown) {
  MapSize size{markdown.size(), 0};
  std::size_t start = 0;
  while (start < markdown.size()) {
    std::size_t end = markdown.find('\n', start);
    if (end == std::string_view::npos) end = markdown.size();
    // Each non-blank line counts as one topic, so "  \n- a\n\nb" gives 2; a last line without a
    // trailing newline still counts.
    if (!utf8::is_blank(markdown.substr(start, end - start))) ++size.topics;
    start = end + 1;
  }
  // Each topic adds kTopicBytes of file form to the outline's own bytes: 3 topics in 20 bytes give
  // 20 + 192.
  size.bytes += size.topics * kTopicBytes;
  return size;
}

MapSize texts_size_at_most(const bj::value* texts) {
  MapSize size;
  if (texts == nullptr || !texts->is_array()) return size;
  for (const bj::value& t : texts->get_array()) {
    if (!t.is_string() || utf8::is_blank(t.get_string())) continue;
    size = size + MapSize{t.get_string().size() + kTopicBytes, 1};
  }
  return size;
}

std::size_t text_bytes(const bj::value* v) {
  if (v == nullptr) return 0;
  if (v->is_string()) return v->get_string().size();
  std::size_t bytes = 0;
  if (v->is_array()) {
    for (const bj::value& e : v->get_array()) bytes += text_bytes(&e);
  }
  return bytes;
}

bm::Status check_map_size(const MapSize& size) {
  if (size.topics > kMaxMapTopics)
    return bm::make_error("맵의 주제가 최대 200,000개를 넘게 되어 처리하지 않았습니다.");
  if (size.bytes > kMaxMapBytes)
    return bm::make_error("맵이 최대 크기 50 MB를 넘게 되어 처리하지 않았습니다.");
  return {};
}

std::size_t map_file_bytes(std::string_view map_id) {
  auto path = doc_path(map_id);
  if (!path) return 0;
  auto file = file_identity(*path);
  return file ? static_cast<std::size_t>(file->size) : 0;
}

}  // namespace bm::mcp
