/*
 * Exercises the whole-file helpers: each write replaces the file's contents, reads give back
 * exactly the bytes stored, and failures come back as an operation prefix followed by the system's
 * message and error number.
 */
#include "store/file_access.hpp"

#include <gtest/gtest.h>

#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

TEST(FileAccess, WritesAndReadsWholeFiles) {
  testing::TempEnv env;
  const std::string p = (env.root() / "out.md").string();
  ASSERT_TRUE(write_text_file(p, "a much longer first text").ok());
  // The shorter second write must leave nothing of the first behind, and the CRLF ending is kept
  // as written.
  ASSERT_TRUE(write_text_file(p, "short\r\n").ok());
  EXPECT_EQ(read_file(p).value(), "short\r\n");
  const unsigned char bytes[] = {0, 0xFF, 7};
  ASSERT_TRUE(write_binary_file(p, bytes).ok());
  EXPECT_EQ(read_binary_file(p).value(), (std::vector<unsigned char>{0, 0xFF, 7}));
  // Read as text, the bytes 0 and 7 pass through, while 0xFF, not valid UTF-8, comes back as three
  // replacement bytes.
  EXPECT_EQ(read_text_file(p).value(), std::string("\0\xEF\xBF\xBD\x07", 5));
  ASSERT_TRUE(write_binary_file(p, {}).ok());
  EXPECT_TRUE(read_binary_file(p).value().empty());
}

TEST(FileAccess, FailuresCarryThePrefixAndTheSystemText) {
  testing::TempEnv env;
  const std::string missing = (env.root() / "no" / "f").string();
  EXPECT_EQ(write_text_file(missing, "x").error(), "저장 실패: No such file or directory (os error 2)");
  EXPECT_EQ(read_text_file(missing).error(), "열기 실패: No such file or directory (os error 2)");
  EXPECT_EQ(read_binary_file(missing).error(), "열기 실패: No such file or directory (os error 2)");
  // A NUL would cut the path short and name another file: refused.
  const std::string cut = (env.root() / "f").string() + std::string("\0.md", 4);
  EXPECT_EQ(write_text_file(cut, "x").error(), "저장 실패: Invalid argument (os error 22)");
  // The refused write must not create the file that the cut path names.
  EXPECT_FALSE(std::filesystem::exists(env.root() / "f"));
}

}  // namespace
}  // namespace bm
