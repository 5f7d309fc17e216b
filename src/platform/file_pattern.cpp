/*
 * Builds a glob for file names with the extension in any letter case: "bmap" gives
 * "*.[bB][mM][aA][pP]".
 */
#include "platform/file_pattern.hpp"

namespace bm {

std::string extension_pattern(std::string_view extension) {
  std::string out = "*.";
  for (const char c : extension) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
      out += '[';
      out += lower ? c : other;
      out += lower ? other : c;
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;  // digits and bytes of non-ASCII characters, which have no case here
    }
  }
  return out;
}

}  // namespace bm
