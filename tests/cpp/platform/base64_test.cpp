/*
 * Checks that decode returns the bytes of standard padded base64, including the + and / digits,
 * and fails on missing or excess padding, spaces, other digits, padding mid-text and nonzero
 * leftover bits.
 */
#include "platform/base64.hpp"

#include <gtest/gtest.h>

namespace bm::base64 {
namespace {

TEST(Base64Decode, StandardPaddedText) {
  struct Case {
    const char* in;
    const char* out;
  } ok[] = {{"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"+/+/", "\xFB\xFF\xBF"}};
  for (const auto& c : ok) EXPECT_EQ(decode(c.in).value(), c.out) << c.in;
  for (const char* bad : {"Zg", "Zg=", "Zm9v YQ==", "Zm9-", "Z===", "Zh==", "=Zg=", "Zg==Zg=="}) {
    EXPECT_FALSE(decode(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace bm::base64
