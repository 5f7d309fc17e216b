#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace bm::utf8 {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one sequence at the start of `s`. On success returns the code point and sets `len`;
// on failure returns kInvalid and sets `len` to the length of the maximal ill-formed subpart
// (at least 1), so that replacement matches the usual one-U+FFFD-per-subpart practice.
char32_t decode(std::string_view s, std::size_t& len) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    len = 1;
    return b0;
  }
  std::size_t need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    len = 1;
    return kInvalid;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) {
      len = i;
      return kInvalid;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    const unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      len = i;
      return kInvalid;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  len = need + 1;
  return cp;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_valid(std::string_view bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: documents and messages are mostly ASCII (keys, indentation),
    // and checking them one by one was a third of the time spent loading a large map.
    if (n - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    if (decode(bytes.substr(i), len) == kInvalid) return false;
    i += len;
  }
  return true;
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0, len = 0; i < bytes.size(); i += len) {
    if (decode(bytes.substr(i), len) == kInvalid) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(i, len));
    }
  }
  return out;
}

std::size_t next(std::string_view text, std::size_t i, char32_t* code_point) {
  std::size_t len = 0;
  const char32_t c = decode(text.substr(i), len);
  if (code_point != nullptr) *code_point = c == kInvalid ? U'\uFFFD' : c;
  return len;
}

std::size_t leading_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t len = 0;
    const char32_t c = decode(text.substr(start), len);
    if (c == kInvalid || !is_white_space(c)) break;
    start += len;
  }
  return start;
}

std::size_t trailing_white_space(std::string_view text) {
  // Step back to the start of the last sequence (at most four bytes) and decode it.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && end - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t len = 0;
    const char32_t c = decode(text.substr(begin, end - begin), len);
    if (c == kInvalid || len != end - begin || !is_white_space(c)) break;
    end = begin;
  }
  return text.size() - end;
}

std::string_view trim(std::string_view text) {
  const std::size_t start = leading_white_space(text);
  const std::size_t end = text.size() - trailing_white_space(text.substr(start));
  return text.substr(start, end - start);
}

}  // namespace bm::utf8
