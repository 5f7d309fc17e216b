#pragma once
// An exclusive advisory lock on one map's document file, held around a load-change-save so that
// writers in several processes (the editor and any number of MCP servers) apply their changes one
// after the other. The kernel drops the lock with the process, so a crash never leaves it behind,
// and no lock file is ever created.
#include <filesystem>
#include <optional>
#include <string_view>

#include "store/file_io.hpp"

namespace bm {

class MapLock {
 public:
  MapLock() = default;
  MapLock(MapLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  MapLock& operator=(MapLock&& other) noexcept;
  MapLock(const MapLock&) = delete;
  MapLock& operator=(const MapLock&) = delete;
  ~MapLock();

  // Whether a file was locked (there is nothing to lock while the file does not exist).
  bool held() const { return fd_ >= 0; }
  // The locked file's identity now: while the lock is held, cooperating writers leave the file at
  // the path as it is. Nothing when no file is held.
  std::optional<FileIdentity> identity() const;

 private:
  explicit MapLock(int fd) : fd_(fd) {}
  friend MapLock lock_file(const std::filesystem::path& path);
  int fd_ = -1;
};

// Waits for the lock on the file now at the path. Saves replace the file by a rename, so a lock
// won on a file that was replaced meanwhile is given up and taken again on the new one.
MapLock lock_file(const std::filesystem::path& path);

// The lock on a map's document file; no lock for an invalid id (the load that follows reports it).
MapLock lock_map(std::string_view id);

}  // namespace bm
