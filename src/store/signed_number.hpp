#pragma once
// Signed decimal 64-bit numbers as file names carry them (versions, trash keys).
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bm {

// An optional leading "+" or "-" and decimal digits, nothing else, within the 64-bit range.
inline std::optional<std::int64_t> parse_signed_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace bm
