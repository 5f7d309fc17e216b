#pragma once
// Starting outside programs without a command interpreter: an argument list, our own PATH search,
// pipes, a process group of its own (so a cancel can end everything the program started) and waits
// with a time limit.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace bm::proc {

// An owned file descriptor, closed on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Where a program is looked for: the entries of PATH, then npm's global bin folder and ~/.local/bin,
// which a program started from the desktop often lacks in its PATH.
std::vector<std::filesystem::path> program_search_path();

// The full path of an executable file of that name in the search path; a name holding "/" is
// taken as a path. Nothing when it cannot be found.
std::optional<std::filesystem::path> find_program(std::string_view name);

enum class Stdio { null, pipe };

struct SpawnOptions {
  Stdio in = Stdio::null;
  Stdio out = Stdio::null;
  Stdio err = Stdio::null;
  std::filesystem::path cwd;  // empty: the program's own working folder
};

// A started process: the leader of its own process group. Destroying an unreaped Child does not
// end the process; a background waiter reaps it when it exits, so no zombie is left behind.
class Child {
 public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  Fd in, out, err;

  // Kills the whole process group. Only while the leader is not yet reaped, so the group id
  // cannot belong to anyone else.
  void kill_group();
  // Exit code once it has ended (128 + the signal number after a signal); waits without limit.
  int wait();
  std::optional<int> try_wait();
  std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  friend Result<Child> spawn(const std::filesystem::path&, const std::vector<std::string>&,
                             const SpawnOptions&);
  explicit Child(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Starts the program (a name is looked up with find_program) with the arguments, each passed as
// it is. The error is the system's error text (a program that cannot be found: ENOENT's).
Result<Child> spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const SpawnOptions& options);

struct Output {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the program with empty standard input, collects both outputs and waits for the end.
Result<Output> run_captured(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd = {});

// Writes all bytes, retrying after interruptions; false on an error (errno set). A reader that has
// gone away gives EPIPE, never a SIGPIPE, whatever the process does with that signal.
bool write_all(int fd, std::string_view bytes);

}  // namespace bm::proc
