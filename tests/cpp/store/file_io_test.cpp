#include "store/file_io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A file is told to hold bytes seen before by their digest: taken of the bytes as written on one
// side, and of the file read back piece by piece on the other. Both must agree at any size, or an
// own save would pass for another program's.
TEST(FileIo, AFileReadBackInPiecesHasTheDigestOfTheBytesWritten) {
  testing::TempEnv env;
  const std::filesystem::path p = env.root() / "f";
  std::string buffer;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{5}, std::size_t{256 * 1024}, std::size_t{3 * 256 * 1024 + 17}}) {
    SCOPED_TRACE(size);
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
    WrittenFile written;
    ASSERT_TRUE(replace_file(p, text, FileMode::shared, &written).ok());
    EXPECT_EQ(file_digest(p), written.digest);
    EXPECT_EQ(seen_file(p)->digest, written.digest);
    EXPECT_EQ(read_seen_file(p, buffer)->digest, written.digest);
    // One byte changed past the first piece gives another digest.
    if (size > 256 * 1024) {
      text[256 * 1024 + 1] ^= 1;
      ASSERT_TRUE(replace_file(p, text).ok());
      EXPECT_NE(file_digest(p), written.digest);
    }
  }
  EXPECT_EQ(file_digest(env.root() / "missing"), std::nullopt);
  EXPECT_EQ(file_digest(env.root()), std::nullopt);  // a folder
}

// A look at a file is trusted to see every later change only once the file's last change lies a
// tick of its file system's clock before the look; how long that tick is, its times tell.
TEST(FileIo, AFileIsTrustedByItsTimesOnlyATickAfterItsLastChange) {
  constexpr std::int64_t s = 1'000'000'000;
  constexpr std::int64_t ms = 1'000'000;
  const std::int64_t t = 1'765'000'000 * s;  // a whole second
  struct Case {
    const char* what;
    std::int64_t mtime_ns;
    std::int64_t ctime_ns;
    std::int64_t looked_after_ns;  // after the later of the two times
    bool settled;
  };
  const Case cases[] = {
      // Whole seconds in both times: a one- or two-second file system (FAT).
      {"whole seconds, 1.9 s", t, t, 1900 * ms, false},
      {"whole seconds, 2.1 s", t, t, 2100 * ms, true},
      // Sub-second parts: a fine file system, whatever set the modification time.
      {"fine, 50 ms", t + 123 * ms, t + 123 * ms, 50 * ms, false},
      {"fine, 150 ms", t + 123 * ms, t + 123 * ms, 150 * ms, true},
      {"modification time set to a whole second, change time fine, 150 ms", t - 60 * s, t + 7, 150 * ms,
       true},
      {"change time on a whole second by chance, modification time fine, 150 ms", t + 7, t, 150 * ms, true},
      // The later of the two times counts.
      {"modification time later than the change time, 1.9 s", t + 3 * s, t, 1900 * ms, false},
      // Times ahead of the clock (another machine's, or set by hand): never trusted.
      {"in the future", t + 10 * s + 5, t + 10 * s + 5, -5 * s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileIdentity file;
    file.mtime_ns = c.mtime_ns;
    file.ctime_ns = c.ctime_ns;
    const std::int64_t looked_at = std::max(c.mtime_ns, c.ctime_ns) + c.looked_after_ns;
    EXPECT_EQ(identity_settled(file, looked_at), c.settled);
  }
}

}  // namespace
}  // namespace bm
