#include "platform/detached_spawn.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace bm {

namespace {

// Reports an errno through the pipe and ends the child. Only async-signal-safe calls from here on:
// the parent may have other threads.
[[noreturn]] void fail_child(int report_fd, int err) {
  while (::write(report_fd, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Marks every descriptor from 3 up close-on-exec, so the program inherits none of ours (pipes to
// the agent, files) while the report pipe stays usable until the exec.
void cloexec_from_3(int max_fd) {
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < max_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void become_program(const char* program, char* const* argv, int report_fd, int max_fd) {
  if (::setsid() < 0) fail_child(report_fd, errno);
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) fail_child(report_fd, errno);
  for (int fd = 0; fd < 3; ++fd) {
    if (::dup2(null_fd, fd) < 0) fail_child(report_fd, errno);
  }
  cloexec_from_3(max_fd);
  // Ignored signals and the signal mask survive exec; the program should start with defaults
  // (the server ignores SIGPIPE, for one).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execv(program, argv);
  fail_child(report_fd, errno);
}

}  // namespace

int spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  // Everything the children need is prepared before forking.
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  struct rlimit lim {};
  const int max_fd =
      ::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 65536 ? static_cast<int>(lim.rlim_cur) : 65536;

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  // Double fork: the middle child ends at once and is reaped here, so the program is adopted by
  // init (or a subreaper) and never becomes our zombie.
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return err;
  }
  if (middle == 0) {
    ::close(report[0]);
    const pid_t program_pid = ::fork();
    if (program_pid < 0) fail_child(report[1], errno);
    if (program_pid == 0) become_program(program.c_str(), argv.data(), report[1], max_fd);
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The write end closes at the program's exec (or at its failure report): end of file = started.
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) return err != 0 ? err : ECHILD;
  return 0;
}

}  // namespace bm
