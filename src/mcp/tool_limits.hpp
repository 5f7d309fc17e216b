#pragma once
// How large a map a tool call may leave: the limits the editor's imports have. One call of tens of
// megabytes or hundreds of thousands of topics would take the server many seconds and gigabytes,
// and leave a map the editor cannot draw; such a call is refused before any of that work, from
// counts its arguments give cheaply.
#include <boost/json.hpp>

#include <cstddef>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

inline constexpr std::size_t kMaxMapBytes = 50 * 1024 * 1024;
inline constexpr std::size_t kMaxMapTopics = 200'000;

// The least a topic takes in the file beside its text: its keys, its id and the brackets (the
// indentation makes it more). Estimates stay on the low side: no call that fits is refused.
inline constexpr std::size_t kTopicBytes = 64;

// What a call adds to a map, or what a map holds: bytes of its file and topics.
struct MapSize {
  std::size_t bytes = 0;
  std::size_t topics = 0;
  MapSize operator+(const MapSize& o) const { return {bytes + o.bytes, topics + o.topics}; }
};

// The most topics an outline can make (every line with a character that is not white space makes
// one at most), with the bytes of the outline and the least file form of so many topics.
MapSize outline_size_at_most(std::string_view markdown);

// The topics that `texts` of `add_nodes` make: one per text with a character that is not white
// space, with its bytes.
MapSize texts_size_at_most(const boost::json::value* texts);

// The bytes of the texts in a value: a text's own, the texts of an array; nothing for other types.
std::size_t text_bytes(const boost::json::value* v);

// Refuses a map larger than the limits: "맵이 최대 크기 50 MB를 넘게 되어 처리하지 않았습니다." or
// "맵의 주제가 최대 200,000개를 넘게 되어 처리하지 않았습니다.".
bm::Status check_map_size(const MapSize& size);

// The size of the map's file now (0 when it cannot be found).
std::size_t map_file_bytes(std::string_view map_id);

}  // namespace bm::mcp
