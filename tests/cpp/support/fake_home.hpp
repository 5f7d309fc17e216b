#pragma once
// A temporary HOME with XDG folders and a bin folder placed first on PATH, where tests write small
// shell scripts that stand in for agent tools, npm and a terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace bm::testing {

class FakeHome {
 public:
  FakeHome() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("bm-agents-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "cache");
    std::filesystem::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
    set("HOME", home().string());
    set("XDG_CONFIG_HOME", (root_ / "config").string());
    set("XDG_CACHE_HOME", (root_ / "cache").string());
    set("XDG_RUNTIME_DIR", (root_ / "run").string());
    set("PATH", bin().string() + ":/usr/bin:/bin");
    unset("TERMINAL");
    unset("CODEX_HOME");
    unset("GEMINI_API_KEY");
    unset("npm_config_prefix");
    unset("NPM_CONFIG_PREFIX");
  }
  ~FakeHome() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FakeHome(const FakeHome&) = delete;
  FakeHome& operator=(const FakeHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path bin() const { return root_ / "bin"; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path runtime() const { return root_ / "run"; }
  // Where fake tools record their arguments and input.
  std::filesystem::path log(const std::string& name) const { return root_ / (name + ".log"); }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
  }

  // Writes an executable shell script into the bin folder.
  void script(const std::string& name, const std::string& body) const {
    auto p = bin() / name;
    write(p, "#!/bin/sh\n" + body);
    ::chmod(p.c_str(), 0755);
  }

  // A tool that appends each argument on its own line to <name>.log, copies its standard input to
  // <name>.in, then runs the rest of the body.
  void recording_tool(const std::string& name, const std::string& body, bool read_input = false) const {
    // The log is replaced by a rename, so a reader never sees half of one call's arguments.
    const std::string log_file = "'" + log(name).string() + "'";
    std::string prefix = "{ [ -f " + log_file + " ] && /bin/cat " + log_file +
                         "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " + log_file +
                         ".$$\n/bin/mv " + log_file + ".$$ " + log_file + "\n";
    if (read_input) prefix += "/bin/cat > '" + (root_ / (name + ".in")).string() + "'\n";
    script(name, prefix + body);
  }

  static void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Waits until the file exists with content (for programs started without waiting).
  static std::string read_eventually(const std::filesystem::path& p,
                                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string s = read(p);
      if (!s.empty()) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

 private:
  void remember(const std::string& name) {
    if (saved_.count(name)) return;
    const char* v = std::getenv(name.c_str());
    saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Whether a process with this id exists; a zombie (Z) or one being reaped (X) counts as
// gone. Plain calls, not a stream: a process reaped between open and read makes the read
// fail with ESRCH.
inline bool process_alive(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return false;
  const std::string content(buffer, static_cast<std::size_t>(n));
  auto close = content.rfind(')');
  if (close == std::string::npos || close + 2 >= content.size()) return false;
  const char state = content[close + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace bm::testing
