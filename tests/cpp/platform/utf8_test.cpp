#include "platform/utf8.hpp"

#include <gtest/gtest.h>

namespace bm::utf8 {
namespace {

TEST(Utf8, ValidityRejectsOverlongsSurrogatesAndTruncation) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"abc", true},
      {"한글", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xED\x95", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xFF", false},
      {"a\x80", false},
      {"\xE0\x80\xAF", false},
      // Long ASCII runs are checked in words: a bad byte inside, after or across them still counts.
      {"abcdefgh\xFF", false},
      {"abcdefg\xFFijklmnop", false},
      {"abcdefghijklmnop한글", true},
      {"abcdefghijklmn\xED\x95", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid(bytes), valid) << bytes;
}

TEST(Utf8, LossyReplacesEachMaximalBadSubpartOnce) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xED\x95"
       "a",
       r + "a"},                    // a cut Hangul character: one replacement
      {"\xE0\x80\xAF", r + r + r},  // overlong: every byte on its own
      {"\xF0\x9F\x98", r},
      {"한", "한"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(lossy(bytes), expected) << bytes;
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\r\n a b \n", "a b"},
      {"\u3000\u00A0모델\u2003", "모델"},
      {"\u200Bx", "\u200Bx"},  // zero-width space is not white space
      {"   ", ""},
      {"\xFF ", "\xFF"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(trim(text), expected) << text;
}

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
  for (const auto& [s, ok] : cases) EXPECT_EQ(is_valid(s), ok) << s;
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
