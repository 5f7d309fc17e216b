/*
 * Checks that ScopedEnvironment sets only variables that are unset when it is built. When it
 * leaves scope, it unsets exactly those and keeps the user's own values.
 */
#include "platform/scoped_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace bm {
namespace {

// Returns "<unset>" so that an absent variable differs from an empty one.
std::string value_of(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? "<unset>" : v;
}

TEST(ScopedEnvironment, SetsOnlyWhatIsUnsetAndTakesBackOnlyThat) {
  ::unsetenv("BM_TEST_SCOPED_NEW");
  ::setenv("BM_TEST_SCOPED_USER", "user's", 1);
  {
    ScopedEnvironment scope({{"BM_TEST_SCOPED_NEW", "ours"}, {"BM_TEST_SCOPED_USER", "ours"}});
    EXPECT_EQ(value_of("BM_TEST_SCOPED_NEW"), "ours");
    EXPECT_EQ(value_of("BM_TEST_SCOPED_USER"), "user's");
  }
  EXPECT_EQ(value_of("BM_TEST_SCOPED_NEW"), "<unset>");
  EXPECT_EQ(value_of("BM_TEST_SCOPED_USER"), "user's");
  ::unsetenv("BM_TEST_SCOPED_USER");
}

}  // namespace
}  // namespace bm
