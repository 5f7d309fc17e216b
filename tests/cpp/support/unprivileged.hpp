#pragma once
// Runs a test body as a user without privileges. File modes mean nothing to root, so a test of a
// read-only file run as root would pass whether or not the program honours the mode; as root the
// body runs in a child process switched to the "nobody" ids, otherwise in a child as it is.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace bm::testing {

inline constexpr uid_t kNobody = 65534;

// The body's text, or nullopt when the switch of user is not possible here (no CAP_SETUID). The
// folders the body writes must be open to that user.
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::string("(no pipe)");
  const pid_t pid = ::fork();
  if (pid < 0) return std::string("(no fork)");
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(77);
    const std::string out = body();
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "(child failed: status " + std::to_string(status) + ")";
  return out;
}

}  // namespace bm::testing
