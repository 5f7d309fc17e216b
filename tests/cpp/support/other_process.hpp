#pragma once
// Runs a test body in a child process: whatever it leaves in memory never reaches the test, as with
// the editor and the MCP server, or an editor closed and opened again.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace bm::testing {

// True when the body ran and answered true.
inline bool in_another_process(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same on a disk with no room left: no file can gain a byte (writes fail), while renames,
// removals and new folders, which a full disk allows, still work.
inline bool on_a_full_disk(const std::function<bool()>& body) {
  return in_another_process([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_FSIZE, &none) == 0 && body();
  });
}

}  // namespace bm::testing
