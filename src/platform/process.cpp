/*
 * Finds and starts external programs and collects their results. find_program searches PATH plus
 * npm and per-user bin folders; spawn starts a program in its own process group with each standard
 * stream piped or tied to /dev/null, returning a Child that owns the parent's pipe ends. Child
 * caches the exit code once reaped, so wait, try_wait and wait_for may be mixed; run_captured
 * combines them.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/folders.hpp"
#include "platform/os_error.hpp"

extern char** environ;

namespace bm::proc {
namespace fs = std::filesystem;

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

std::string trim_ascii(std::string s) {
  const char* ws = " \t\r\n";
  // For an all-white-space string both erases leave it empty: find_first_not_of gives npos, which
  // erases everything.
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

// npm's global prefix as the user configured it: the environment, else the "prefix" line of
// ~/.npmrc. Asking npm itself would cost a process start on every look-up.
std::optional<fs::path> npm_prefix() {
  for (const char* var : {"npm_config_prefix", "NPM_CONFIG_PREFIX"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return fs::path(v);
  }
  auto home = folders::home();
  if (!home) return std::nullopt;
  std::ifstream rc(*home / ".npmrc");
  std::string line;
  while (std::getline(rc, line)) {
    line = trim_ascii(line);
    // Keeps only lines starting with "prefix"; the key check below drops keys such as "prefixes".
    // Example: "prefix = ~/npm" gives HOME/npm.
    if (line.rfind("prefix", 0) != 0) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos || trim_ascii(line.substr(0, eq)) != "prefix") continue;
    std::string value = trim_ascii(line.substr(eq + 1));
    if (value.rfind("~/", 0) == 0) return *home / value.substr(2);
    if (!value.empty()) return fs::path(value);
  }
  return std::nullopt;
}

bool is_executable_file(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal ends with 128 plus its number, as shells report it: SIGKILL (9) gives 137; anything
  // else gives -1.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<fs::path> program_search_path() {
  std::vector<fs::path> dirs;
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the standard system folders; a set but empty PATH gives no PATH
  // entries at all.
  std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    auto colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // An empty entry would mean the working folder; programs are never taken from there.
    if (!entry.empty() && entry.front() == '/') dirs.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // These folders come after PATH, so a program in them is found only when no PATH folder has one;
  // duplicates are not removed.
  if (auto prefix = npm_prefix()) dirs.push_back(*prefix / "bin");
  if (auto home = folders::home()) {
    dirs.push_back(*home / ".npm-global" / "bin");
    dirs.push_back(*home / ".local" / "bin");
  }
  return dirs;
}

std::optional<fs::path> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is checked as given, relative to the working folder if not absolute, and
  // never searched for.
  if (name.find('/') != std::string_view::npos) {
    fs::path p(name);
    return is_executable_file(p) ? std::optional<fs::path>(p) : std::nullopt;
  }
  for (const auto& dir : program_search_path()) {
    fs::path candidate = dir / name;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

Child::Child(Child&& other) noexcept
    : in(std::move(other.in)),
      out(std::move(other.out)),
      err(std::move(other.err)),
      pid_(other.pid_),
      status_(other.status_) {
  // The moved-from Child gets pid -1, so its destructor does nothing.
  other.pid_ = -1;
}

Child::~Child() {
  if (pid_ <= 0 || status_) return;
  if (try_wait()) return;
  // Still running: reap it in the background once it ends.
  pid_t pid = pid_;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void Child::kill_group() {
  // The negative pid signals the whole process group, which spawn made with the child as leader,
  // so tools it started are killed too.
  if (pid_ > 0 && !status_) ::kill(-pid_, SIGKILL);
}

int Child::wait() {
  if (status_) return *status_;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  status_ = r == pid_ ? exit_code_of(status) : -1;
  return *status_;
}

std::optional<int> Child::try_wait() {
  if (status_) return status_;
  int status = 0;
  // WNOHANG returns 0 while the child runs, leaving status_ empty so the caller gets nullopt.
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) status_ = exit_code_of(status);
  if (r < 0 && errno == ECHILD) status_ = -1;  // reaped elsewhere; nothing left to wait for
  return status_;
}

std::optional<int> Child::wait_for(std::chrono::milliseconds limit) {
  // Polls every 5 ms; a zero limit still tries once, since try_wait runs before the deadline
  // check.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (auto code = try_wait()) return code;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

namespace {

// Frees the spawn attributes and file actions however spawn() leaves.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

Result<Child> spawn(const fs::path& program, const std::vector<std::string>& args,
                    const SpawnOptions& options) {
  // The search uses the name as given; argv[0] below also keeps that name, while the resolved path
  // is what gets executed.
  auto resolved = find_program(program.native());
  if (!resolved) return make_error(os_error_text(ENOENT));

  SpawnSetup setup;
  // Our end of each pipe is close-on-exec; the child's end becomes its 0, 1 or 2.
  Fd parent_end[3];
  Fd child_end[3];
  const Stdio modes[3] = {options.in, options.out, options.err};
  for (int i = 0; i < 3; ++i) {
    if (modes[i] == Stdio::pipe) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return make_error(last_os_error());
      // Standard input: the child reads fds[0]; outputs: the child writes fds[1].
      parent_end[i] = Fd(i == 0 ? fds[1] : fds[0]);
      child_end[i] = Fd(i == 0 ? fds[0] : fds[1]);
      // dup2 onto 0, 1 or 2 clears close-on-exec on the new descriptor only, so the child keeps
      // the pipe as a standard stream while the original pipe descriptors close at exec.
      posix_spawn_file_actions_adddup2(&setup.actions, child_end[i].get(), i);
    } else {
      // Every mode other than pipe gives /dev/null, read-only for input and write-only for
      // outputs.
      posix_spawn_file_actions_addopen(&setup.actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, options.cwd.c_str());

  // Own process group; SIGPIPE back to its default, since the editor ignores it and an ignored
  // signal would be inherited by every tool.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  // Process group 0 means a new group whose id is the child's pid, which kill_group relies on.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_storage;
  argv_storage.reserve(args.size() + 1);
  argv_storage.push_back(program.native());
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, resolved->c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (rc != 0) return make_error(os_error_text(rc));
  // On return, child_end's destructors close the parent's copies of the child's ends, so reading
  // out or err sees end of file once the child and its descendants close theirs.
  Child child(pid);
  child.in = std::move(parent_end[0]);
  child.out = std::move(parent_end[1]);
  child.err = std::move(parent_end[2]);
  return child;
}

bool write_all(int fd, std::string_view bytes) {
  // SIGPIPE is blocked for this thread while writing; one raised by a broken pipe is taken off the
  // pending set before the mask is restored.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t old_mask;
  // Blocked, SIGPIPE cannot end the process; a write to a pipe with no reader fails with EPIPE
  // instead.
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  bool ok = true;
  int saved_errno = 0;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      saved_errno = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (saved_errno == EPIPE) {
    const timespec zero{0, 0};
    // Zero timeout: takes each pending SIGPIPE without waiting and stops when none is left.
    while (sigtimedwait(&pipe_only, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  // errno is restored after the mask calls so that a caller seeing false can read why.
  errno = saved_errno;
  return ok;
}

Result<Output> run_captured(const fs::path& program, const std::vector<std::string>& args,
                            const fs::path& cwd) {
  // Standard input is /dev/null, so a tool that waits for input sees end of file at once.
  auto child = spawn(program, args, {Stdio::null, Stdio::pipe, Stdio::pipe, cwd});
  if (!child) return make_error(child.error());
  Output result;
  // Both outputs are drained together, so a tool that fills one pipe cannot block on it.
  pollfd fds[2] = {{child->out.get(), POLLIN, 0}, {child->err.get(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[8192];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // revents also reports POLLHUP, so a closed pipe still gets a read, which returns 0 and
      // marks it done.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // A negative fd makes poll skip this entry; the loop ends once both outputs are closed or
        // poll fails.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  child->out.reset();
  child->err.reset();
  result.exit_code = child->wait();
  return result;
}

}  // namespace bm::proc
