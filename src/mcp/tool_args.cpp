#include "mcp/tool_args.hpp"

#include <algorithm>

#include "platform/utf8.hpp"

namespace bm::mcp {

namespace bj = boost::json;

std::optional<std::string> optional_text_arg(const bj::object& args, std::string_view key) {
  const bj::value* v = args.if_contains(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string(v->get_string());
}

bm::Result<std::string> required_text_arg(const bj::object& args, std::string_view key) {
  std::optional<std::string> text = optional_text_arg(args, key);
  if (!text || utf8::is_blank(*text)) return bm::make_error("'" + std::string(key) + "' 값이 필요합니다.");
  return std::move(*text);
}

std::size_t insert_position(const bj::object& args, std::string_view key, std::size_t child_count) {
  const bj::value* v = args.if_contains(key);
  // The reader keeps integers written without fraction or exponent as int64 while they fit; a
  // larger one becomes uint64 or double, and "1e1" or "1.0" a double: all of them append.
  if (v == nullptr || !v->is_int64()) return child_count;
  const std::int64_t index = v->get_int64();
  if (index < 0) return 0;
  return std::min(static_cast<std::uint64_t>(index), static_cast<std::uint64_t>(child_count));
}

std::optional<std::int64_t> clamped_level(const bj::object& args, std::string_view key, std::int64_t max) {
  const bj::value* v = args.if_contains(key);
  if (v == nullptr || !v->is_int64()) return std::nullopt;
  return std::clamp<std::int64_t>(v->get_int64(), 0, max);
}

}  // namespace bm::mcp
