#include "platform/utf8.hpp"

#include <gtest/gtest.h>

namespace bm::utf8 {
namespace {

TEST(Utf8, ValidityRejectsOverlongsSurrogatesAndTruncation) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},          {"abc", true},       {"한글", true},          {"\xF0\x9F\x98\x80", true},
      {"\xED\x95", false}, {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xFF", false},     {"a\x80", false},    {"\xE0\x80\xAF", false},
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

}  // namespace
}  // namespace bm::utf8
