#include "mcp/utf8_line.hpp"

#include <cstddef>
#include <cstdint>

namespace bm::mcp {
namespace {

std::uint8_t byte_at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool in_range(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

// Decodes the code point starting at `i` of valid UTF-8 and sets `length` to its byte count.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& length) {
  const std::uint8_t b = byte_at(s, i);
  if (b < 0x80) {
    length = 1;
    return b;
  }
  const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  char32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte_at(s, i + k) & 0x3F);
  length = n;
  return cp;
}

// The Unicode White_Space property.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = byte_at(text, i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Allowed second bytes depend on the first (no overlong forms, surrogates or values past
    // U+10FFFF); every later byte is a plain continuation byte.
    std::size_t length = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (in_range(b, 0xC2, 0xDF)) {
      length = 2;
    } else if (in_range(b, 0xE0, 0xEF)) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (in_range(b, 0xF0, 0xF4)) {
      length = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < length || !in_range(byte_at(text, i + 1), lo, hi)) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!in_range(byte_at(text, i + k), 0x80, 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!is_space(decode_at(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (byte_at(text, start) & 0xC0) == 0x80) --start;
    std::size_t length = 0;
    if (!is_space(decode_at(text, start, length))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace bm::mcp
