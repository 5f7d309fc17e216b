#pragma once
// Small UTF-8 helpers for texts the program reads as Unicode: validity, Unicode White_Space
// trimming and lossy decoding. Invalid bytes are never white space and count as one character.
#include <cstddef>
#include <string>
#include <string_view>

namespace bm::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool valid(std::string_view s);

// Length in bytes of the character starting at s[i] (1 for an invalid byte), and its code point
// (U+FFFD for an invalid byte).
std::size_t next(std::string_view s, std::size_t i, char32_t* code_point);

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Number of bytes of white space at the start / end of s.
std::size_t leading_white_space(std::string_view s);
std::size_t trailing_white_space(std::string_view s);

// s without white space at both ends.
std::string_view trim(std::string_view s);

// Whether s is empty or white space only.
inline bool is_blank(std::string_view s) { return trim(s).empty(); }

// The text with every ill-formed byte sequence replaced by U+FFFD.
std::string lossy(std::string_view s);

}  // namespace bm::utf8
