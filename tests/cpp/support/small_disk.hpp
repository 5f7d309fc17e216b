#pragma once
// A disk of its own for one test: a small tmpfs mounted over a folder, which can be filled up to its
// last block and its last inode, so that it refuses new files and new folders alike while renames
// still work. Needs the right to mount (root); `mounted()` says whether it could be had.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace bm::testing {

class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m,nr_inodes=4096") == 0;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

  // Takes every block, then every inode, that is left. True when the disk is full in both.
  bool fill() {
    const std::string blocks = (at_ / ".filler").string();
    const int fd = ::open(blocks.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char chunk[4096] = {};
    while (::write(fd, chunk, sizeof chunk) > 0) {
    }
    const bool no_room = errno == ENOSPC;
    ::close(fd);
    for (inodes_ = 0;; ++inodes_) {
      const int f = ::open(inode(inodes_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (f < 0) return no_room && errno == ENOSPC && ::mkdir((at_ / ".probe").c_str(), 0700) != 0;
      ::close(f);
    }
  }

  // Gives back what `fill` took.
  void empty() {
    ::unlink((at_ / ".filler").c_str());
    for (int i = 0; i < inodes_; ++i) ::unlink(inode(i).c_str());
  }

 private:
  std::string inode(int i) const { return (at_ / (".inode-" + std::to_string(i))).string(); }
  std::filesystem::path at_;
  bool mounted_ = false;
  int inodes_ = 0;
};

}  // namespace bm::testing
