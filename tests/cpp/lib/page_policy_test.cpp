#include "lib/page_policy.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(PagePolicy, Navigation) {
  const struct {
    const char* uri;
    bool user_link;
    Navigation verdict;
  } cases[] = {
      {"app://localhost/index.html", false, Navigation::allow},
      {"app://localhost/", true, Navigation::allow},
      {"about:blank", false, Navigation::allow},
      {"blob:app://localhost/5b1e", false, Navigation::allow},
      {"app://localhost.evil/", false, Navigation::refuse},
      {"app://other/", false, Navigation::refuse},
      {"https://example.com/", true, Navigation::open_externally},
      {"HTTP://example.com/", true, Navigation::open_externally},
      {"https://example.com/", false, Navigation::refuse},
      {"mailto:a@b.c", true, Navigation::open_externally},
      {"tel:+821012345678", true, Navigation::open_externally},
      {"file:///etc/passwd", true, Navigation::refuse},
      {"javascript:alert(1)", true, Navigation::refuse},
      {"data:text/html,<p>", true, Navigation::refuse},
      {"brellowmarsh://map/a", true, Navigation::refuse},
      {"blob:https://example.com/1", false, Navigation::refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_navigation(c.uri, c.user_link), c.verdict) << c.uri;
}

// Only http and https addresses are openable; a plain path, another scheme, a bare scheme name and
// a leading colon are not.
TEST(PagePolicy, OpenableAddresses) {
  EXPECT_TRUE(is_openable_uri("https://a"));
  EXPECT_TRUE(is_openable_uri("http://a"));
  EXPECT_FALSE(is_openable_uri("/home/user/plan.bmap"));
  EXPECT_FALSE(is_openable_uri("ftp://a"));
  EXPECT_FALSE(is_openable_uri("https"));
  EXPECT_FALSE(is_openable_uri(":https://a"));
}

}  // namespace
}  // namespace bm
