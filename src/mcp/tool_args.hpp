#pragma once
// Reading the arguments of a tool call: texts, the insertion index and icon levels. Agents send
// whatever JSON they like; every rule here decides quietly rather than failing, except a missing
// required text.
#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

// The member when it is a JSON text (the empty text too).
std::optional<std::string> optional_text_arg(const boost::json::object& args, std::string_view key);

// The member, untrimmed, when it is a text with a character that is not white space; otherwise the
// error "'{key}' 값이 필요합니다.".
bm::Result<std::string> required_text_arg(const boost::json::object& args, std::string_view key);

// Where to insert among `child_count` children for the member `index`: a non-negative integer is
// the position (at most the end), a negative one the front, and anything else (a fraction, an
// exponent, a number past the signed 64-bit range, another type, no member) the end.
std::size_t insert_position(const boost::json::object& args, std::string_view key, std::size_t child_count);

// The member as a signed 64-bit integer clamped to [0, max], or nothing when it is not such an
// integer (a fraction, a number past the signed 64-bit range, another type).
std::optional<std::int64_t> clamped_level(const boost::json::object& args, std::string_view key,
                                          std::int64_t max);

}  // namespace bm::mcp
