/*
 * Makes sure a folder exists with mode 0700, is a real folder belonging to the effective user, and
 * has no group or other access.
 */
#include "platform/private_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os_error.hpp"

namespace bm {

Result<std::filesystem::path> ensure_private_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_error(last_os_error());
  struct stat st {};
  // lstat does not follow links, so a symbolic link at the path fails the folder test below.
  if (::lstat(dir.c_str(), &st) != 0) return make_error(last_os_error());
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return make_error("폴더를 안전하게 쓸 수 없습니다: " + dir.string());
  }
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return make_error(last_os_error());
  return dir;
}

}  // namespace bm
