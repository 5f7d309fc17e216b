#pragma once
// A private temporary home for one test: documents and configuration folders (and HOME and the
// XDG variables) point into it while the object lives; the environment is restored afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/random.hpp"

namespace bm::testing {

class TempEnv {
 public:
  TempEnv() {
    root_ = std::filesystem::temp_directory_path() / ("bm-store-" + random_uuid());
    std::filesystem::create_directories(root_);
    docs_ = root_ / "docs";
    config_ = root_ / "config";
    std::filesystem::create_directories(docs_);
    set("HOME", root_ / "home");
    set("XDG_CONFIG_HOME", root_ / "home" / ".config");
    set("BRELLOWMARSH_DOCS_DIR", docs_);
    set("BRELLOWMARSH_CONFIG_DIR", config_);
  }
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;
  ~TempEnv() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Sets (or, with nullopt, unsets) a variable, remembering its first value for the restore.
  void set(const std::string& name, const std::optional<std::filesystem::path>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& docs() const { return docs_; }
  const std::filesystem::path& config() const { return config_; }

 private:
  std::filesystem::path root_, docs_, config_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Writes a file and sets its modification time (ms).
inline void write_at(const std::filesystem::path& p, std::string_view text, std::int64_t mtime_ms) {
  std::ofstream(p, std::ios::binary) << text;
  const timespec t{mtime_ms / 1000, (mtime_ms % 1000) * 1'000'000};
  const timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

}  // namespace bm::testing
