/*
 * Validates UTF-8 and trims Unicode white space by decoding forward one sequence at a time with
 * well_formed_length, which every public function here shares. An ill-formed byte is stepped over
 * as a single byte: valid stops there, next and lossy give one U+FFFD for each such byte, and the
 * white-space scans count it as non-space.
 */
#include "platform/utf8_text.hpp"

namespace bm::utf8 {
namespace {

// Returns the length of a well-formed sequence at s[i], or 0 when the bytes there are ill-formed.
std::size_t well_formed_length(std::string_view s, std::size_t i, char32_t* cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const unsigned char c0 = b(0);
  if (c0 < 0x80) {
    *cp = c0;
    return 1;
  }
  std::size_t len = 0;
  char32_t value = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2;
    value = c0 & 0x1Fu;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3;
    value = c0 & 0x0Fu;
    if (c0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (c0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4;
    value = c0 & 0x07u;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of s fails as a whole; callers then move on by a single byte.
  if (left < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char c = b(k);
    // Example: E2 80 A8 gives (2 << 12) | (0 << 6) | 0x28 = U+2028, which is_white_space accepts.
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    value = (value << 6) | (c & 0x3Fu);
  }
  *cp = value;
  return len;
}

}  // namespace

bool valid(std::string_view s) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = well_formed_length(s, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t next(std::string_view s, std::size_t i, char32_t* code_point) {
  const std::size_t n = well_formed_length(s, i, code_point);
  if (n != 0) return n;
  *code_point = 0xFFFD;
  return 1;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::size_t leading_white_space(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const std::size_t n = well_formed_length(s, i, &cp);
    if (n == 0 || !is_white_space(cp)) break;
    i += n;
  }
  return i;
}

std::size_t trailing_white_space(std::string_view s) {
  // Walk forward and remember where the last run of white space began; ill-formed UTF-8 cannot be
  // decoded backwards safely.
  constexpr std::size_t none = std::string_view::npos;
  std::size_t run_start = none;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    std::size_t n = well_formed_length(s, i, &cp);
    if (n != 0 && is_white_space(cp)) {
      if (run_start == none) run_start = i;
    } else {
      run_start = none;
    }
    // An ill-formed byte ends the current run and is stepped over alone, so "a \xFF " gives 1,
    // counting only the final space.
    i += n == 0 ? 1 : n;
  }
  return run_start == none ? 0 : s.size() - run_start;
}

std::string_view trim(std::string_view s) {
  // The prefix goes first, so the suffix scan sees only what is left; a text that is all white
  // space is emptied here and the suffix count is then 0.
  s.remove_prefix(leading_white_space(s));
  s.remove_suffix(trailing_white_space(s));
  return s;
}

std::string lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = well_formed_length(s, i, &cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace bm::utf8
