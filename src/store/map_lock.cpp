#include "store/map_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/document.hpp"

namespace bm {

MapLock& MapLock::operator=(MapLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

MapLock::~MapLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

std::optional<FileIdentity> MapLock::identity() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return file_identity_of(st);
}

MapLock lock_file(const std::filesystem::path& path) {
  for (;;) {
    // Read-only and non-blocking: a read-only map can still be locked, and a named pipe put there
    // must not hold us up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return MapLock();
    int r;
    do r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    struct stat held {
    }, now{};
    if (r != 0 || ::fstat(fd, &held) != 0) {
      ::close(fd);
      return MapLock();
    }
    // The path still names the file we locked: the lock is ours.
    if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
      return MapLock(fd);
    ::close(fd);
  }
}

MapLock lock_map(std::string_view id) {
  auto path = doc_path(id);
  if (!path) return MapLock();
  return lock_file(*path);
}

}  // namespace bm
