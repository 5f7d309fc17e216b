/*
 * Gives one benchmark or fuzz run its own folder under the system temp directory and points HOME,
 * XDG_CONFIG_HOME and the program's documents and config variables into it, overwriting any values
 * already set. The destructor deletes the whole folder, and copying is disabled so only one object
 * ever deletes it.
 */
#pragma once
// A private documents and configuration folder (and home) for one benchmark or fuzz run, removed
// afterwards.
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "platform/random.hpp"

namespace bm::bench {

class TempDocs {
 public:
  TempDocs() : dir_(std::filesystem::temp_directory_path() / ("bm-bench-" + bm::random_uuid())) {
    std::filesystem::create_directories(config());
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "home" / ".config").c_str(), 1);
    ::setenv("BRELLOWMARSH_DOCS_DIR", docs().c_str(), 1);
    ::setenv("BRELLOWMARSH_CONFIG_DIR", config().c_str(), 1);
  }
  ~TempDocs() {
    // Removal errors go into ec and are ignored, so the destructor never throws.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempDocs(const TempDocs&) = delete;
  TempDocs& operator=(const TempDocs&) = delete;
  const std::filesystem::path& dir() const { return dir_; }
  // Documents share the run's root folder, so map files such as big.bmap sit beside the config and
  // home subfolders.
  const std::filesystem::path& docs() const { return dir_; }
  std::filesystem::path config() const { return dir_ / "config"; }

 private:
  std::filesystem::path dir_;
};

}  // namespace bm::bench
