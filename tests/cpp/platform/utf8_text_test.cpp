#include "platform/utf8_text.hpp"

#include <gtest/gtest.h>

namespace bm::utf8 {
namespace {

TEST(Utf8, Validity) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii that is longer than eight bytes", true},
      {"한글 and 😀", true},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"abcdefgh\xE2\x82", false},  // cut short after an ASCII run
      {"\xFF", false},
      {std::string("a\0b", 3), true},
  };
  for (const auto& [s, ok] : cases) EXPECT_EQ(valid(s), ok) << s;
}

TEST(Utf8, TrimUsesUnicodeWhiteSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\r\n a b \u3000", "a b"},
      {"\u00A0\u0085x\u2028\u202F", "x"},
      {"\u200Bx", "\u200Bx"},  // zero-width space is not White_Space
      {"x \xFF ", "x \xFF"},   // an invalid byte is not white space
      {"   ", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim(in), out) << in;
  EXPECT_EQ(leading_white_space("\u3000- a"), 3u);
}

TEST(Utf8, LossyReplacesEachInvalidByte) {
  EXPECT_EQ(lossy("a\xFF"
                  "b"),
            "a\uFFFD"
            "b");
  EXPECT_EQ(lossy("한"), "한");
}

}  // namespace
}  // namespace bm::utf8
