/*
 * Checks that file_mtime_ms reads a missing file or a time before 1970 as zero, and otherwise
 * gives milliseconds with the nanoseconds truncated.
 */
#include "platform/clock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bm {
namespace {

TEST(Clock, FileTimesBefore1970AndMissingFilesReadAsZero) {
  // The process id in the name keeps concurrent runs out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("bm-clock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "old.bmap";
  std::ofstream(file) << "{}";

  const timespec times[2] = {{-86400, 0}, {-86400, 0}};  // one day before 1970
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(file_mtime_ms(file), 0);
  EXPECT_EQ(file_mtime_ms(dir / "missing.bmap"), 0);

  // 123456789 ns truncates to 123 ms, so 1700000000 s reads as 1700000000123.
  const timespec later[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(file_mtime_ms(file), 1'700'000'000'123);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bm
