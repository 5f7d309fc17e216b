#include "platform/clock.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace bm {

std::int64_t now_ms() {
  using namespace std::chrono;
  // A clock set before 1970 cannot express the time in this unit; 0 stands for "unknown".
  return std::max<std::int64_t>(0,
                                duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::int64_t file_mtime_ms(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return mtime_ms_of(st);
}

std::int64_t mtime_ms_of(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return 0;  // before 1970: not expressible, as for an unreadable time
  // Some file systems keep 64-bit seconds; a time beyond this unit's range is held at its end.
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
  if (st.st_mtim.tv_sec > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace bm
