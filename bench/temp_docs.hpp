#pragma once
// A private documents and configuration folder for one benchmark, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "platform/random.hpp"

namespace bm::bench {

class TempDocs {
 public:
  TempDocs() : dir_(std::filesystem::temp_directory_path() / ("bm-bench-" + bm::random_uuid())) {
    std::filesystem::create_directories(dir_);
    ::setenv("BRELLOWMARSH_DOCS_DIR", dir_.c_str(), 1);
    ::setenv("BRELLOWMARSH_CONFIG_DIR", (dir_ / "config").c_str(), 1);
  }
  ~TempDocs() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempDocs(const TempDocs&) = delete;
  TempDocs& operator=(const TempDocs&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace bm::bench
