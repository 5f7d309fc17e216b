#include "store/file_io.hpp"

#include <gtest/gtest.h>

#include <string>

#include "store/temp_env.hpp"

namespace bm {
namespace {

// A buffer kept from read to read holds exactly the file last read: nothing of a longer file read
// into it before, nothing left unfilled when a longer one follows.
TEST(FileIo, ReadingIntoAKeptBufferGivesExactlyTheFile) {
  testing::TempEnv env;
  const std::filesystem::path p = env.root() / "f";
  std::string buffer;
  for (const std::string& text :
       {std::string(100'000, 'a'), std::string("short"), std::string(), std::string(70'000, 'b') + "끝"}) {
    ASSERT_TRUE(replace_file(p, text).ok());
    ASSERT_TRUE(read_file_into(p, buffer).ok());
    EXPECT_EQ(buffer, text);
  }
  EXPECT_FALSE(read_file_into(env.root() / "missing", buffer).ok());
}

}  // namespace
}  // namespace bm
