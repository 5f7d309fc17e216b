#pragma once
// UTF-8 checks and Unicode white-space trimming for text that arrives from outside (HTTP bodies,
// command arguments).
#include <cstddef>
#include <string>
#include <string_view>

namespace bm::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed subpart.
std::string lossy(std::string_view bytes);

// Length in bytes of the character starting at text[i] (the maximal ill-formed subpart, at least
// 1, for an invalid sequence), and its code point (U+FFFD for an invalid sequence).
std::size_t next(std::string_view text, std::size_t i, char32_t* code_point);

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Number of bytes of white space at the start / end of the text. Ill-formed bytes count as
// non-space.
std::size_t leading_white_space(std::string_view text);
std::size_t trailing_white_space(std::string_view text);

// The text without Unicode white space (the White_Space property) at both ends.
std::string_view trim(std::string_view text);

// Whether the text is empty or white space only.
inline bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace bm::utf8
