#pragma once
// Checks and trimming of one input line of the MCP server.
#include <string_view>

namespace bm::mcp {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// `text` (valid UTF-8) without the Unicode white space at both ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace bm::mcp
