#include "platform/detached_spawn.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/os_error.hpp"

namespace bm {

namespace {

// What the children tell the parent through the report pipe, one message per write (atomic: far
// below PIPE_BUF).
struct Report {
  enum Kind : int { failed = 1, ended = 2, running = 3 };
  int kind;
  int value;  // the errno, or the wait status
};

// Only async-signal-safe calls in the children: the parent may have other threads.
void send_report(int report_fd, Report report) {
  while (::write(report_fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Reports an errno through the pipe and ends the child.
[[noreturn]] void fail_child(int report_fd, int err) {
  send_report(report_fd, {Report::failed, err});
  ::_exit(127);
}

std::int64_t monotonic_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// In the middle child: waits up to `watch_ms` for the program to end and reports how it ended, or
// that it still runs.
void watch_program(pid_t pid, std::int64_t watch_ms, int report_fd) {
  const std::int64_t deadline = monotonic_ms() + watch_ms;
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return send_report(report_fd, {Report::ended, status});
    if (r < 0 && errno != EINTR) break;
    if (monotonic_ms() >= deadline) break;
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  send_report(report_fd, {Report::running, 0});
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

DetachedStart spawn_detached(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds watch) {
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
  if (::pipe2(report, O_CLOEXEC) != 0) return {.error = errno};
  // Double fork: the middle child watches the program for a moment, then ends and is reaped here,
  // so the program is adopted by init (or a subreaper) and never becomes our zombie.
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return {.error = err};
  }
  if (middle == 0) {
    ::close(report[0]);
    // An ignored SIGCHLD (inherited) would reap the program unseen.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, nullptr);
    const pid_t program_pid = ::fork();
    if (program_pid < 0) fail_child(report[1], errno);
    if (program_pid == 0) become_program(program.c_str(), argv.data(), report[1], max_fd);
    watch_program(program_pid, watch.count(), report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The write end closes when the middle child has ended and the program has executed (or
  // reported its failure): every report is in the pipe by the end of file.
  DetachedStart start;
  bool told = false;
  Report r{};
  ssize_t n;
  while ((n = ::read(report[0], &r, sizeof r)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof r)) break;
    told = true;
    if (r.kind == Report::failed) {
      start.error = r.value != 0 ? r.value : ECHILD;
    } else if (r.kind == Report::ended) {
      start.ended = true;
      start.wait_status = r.value;
    }
  }
  ::close(report[0]);
  // A middle child that ended without a word (killed) leaves the program's fate unknown.
  if (!told) start.error = ECHILD;
  // The failure of a step before the exec is the answer, not the exit it led to.
  if (start.error != 0) start.ended = false;
  return start;
}

}  // namespace bm
