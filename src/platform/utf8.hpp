#pragma once
// UTF-8 checks and Unicode white-space trimming for text that arrives from outside (HTTP bodies,
// command arguments).
#include <string>
#include <string_view>

namespace bm::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed subpart.
std::string lossy(std::string_view bytes);

// The text without Unicode white space (the White_Space property) at both ends. Ill-formed bytes
// count as non-space.
std::string_view trim(std::string_view text);

}  // namespace bm::utf8
