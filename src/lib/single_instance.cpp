/*
 * Keeps one editor per user and lets later starts pass their arguments to it. claim_instance takes
 * an exclusive flock on a lock file in a private folder; the holder binds a Unix socket beside it
 * and gets an InstanceServer, whose thread accepts, checks and decodes hand-overs and runs the
 * callback. A start that finds the lock held sends its arguments and working folder to that socket
 * instead. It retries until it is acknowledged or five seconds pass.
 */
#include "lib/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "lib/app_identity.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"

namespace bm {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "BM-OPEN1";
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr std::uint32_t kMaxArgs = 4096;

void put_u32(std::string& out, std::uint32_t v) {
  // Little-endian: 300 becomes the bytes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool u32(std::uint32_t& v) {
    if (b_.size() - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    return true;
  }
  bool text(std::string& s) {
    std::uint32_t n = 0;
    // The length is checked against the bytes left before copying, so a false length fails instead
    // of reading past the end.
    if (!u32(n) || b_.size() - at_ < n) return false;
    s.assign(b_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool done() const { return at_ == b_.size(); }

 private:
  std::string_view b_;
  std::size_t at_ = 0;
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

bool fill_address(const fs::path& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

void set_timeout(int fd, int seconds) {
  // A peer that stops answering makes the read or write fail after this many seconds instead of
  // blocking for good.
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool read_exact(int fd, char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Sends our arguments to the running editor and waits for its acknowledgement.
bool hand_over(const fs::path& socket_path, const HandOver& mine) {
  sockaddr_un addr{};
  if (!fill_address(socket_path, addr)) return false;
  Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.fd < 0) return false;
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  set_timeout(s.fd, 5);
  const std::string body = encode_hand_over(mine);
  std::string frame(kMagic);
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  frame += body;
  if (!write_all(s.fd, frame)) return false;
  char ack = 0;
  // Only a 'k' counts; a closed connection or any other byte makes the caller try again.
  return read_exact(s.fd, &ack, 1) && ack == 'k';
}

}  // namespace

std::string encode_hand_over(const HandOver& h) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(h.args.size()));
  for (const auto& a : h.args) {
    put_u32(out, static_cast<std::uint32_t>(a.size()));
    out += a;
  }
  put_u32(out, static_cast<std::uint32_t>(h.cwd.size()));
  out += h.cwd;
  return out;
}

Result<HandOver> decode_hand_over(std::string_view bytes) {
  Reader r(bytes);
  HandOver h;
  std::uint32_t count = 0;
  // The count is bounded before resize, so a false count cannot cause a huge allocation.
  if (!r.u32(count) || count > kMaxArgs) return make_error("malformed hand-over");
  h.args.resize(count);
  for (auto& a : h.args)
    if (!r.text(a)) return make_error("malformed hand-over");
  if (!r.text(h.cwd) || !r.done()) return make_error("malformed hand-over");
  return h;
}

Result<fs::path> private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return make_error(last_os_error());
  struct stat st {};
  // lstat does not follow a symlink, so a link in the folder's place fails the directory check.
  if (::lstat(folder.c_str(), &st) != 0) return make_error(last_os_error());
  if (!S_ISDIR(st.st_mode)) return make_error("not a private folder: " + folder.string());
  if (st.st_uid != ::geteuid()) return make_error("folder belongs to another user: " + folder.string());
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return make_error(last_os_error());
  return folder;
}

Result<fs::path> instance_folder() {
  const std::string id(app::kIdentifier);
  if (auto run = folders::runtime_dir()) return private_folder(*run / id);
  auto cache = folders::cache_home();
  if (!cache) return make_error("no folder for the instance lock");
  std::error_code ec;
  fs::create_directories(*cache, ec);
  auto base = private_folder(*cache / id);
  if (!base) return base;
  // Without a runtime folder, the cache home gets a private folder named after the identifier and,
  // inside it, a private "instance" folder, each passing the same checks.
  return private_folder(*base / "instance");
}

InstanceServer::InstanceServer(int lock_fd, int listen_fd) : lock_fd_(lock_fd), listen_fd_(listen_fd) {}

InstanceServer::~InstanceServer() {
  // Waking the blocked accept ends the loop.
  ::shutdown(listen_fd_, SHUT_RDWR);
  // The descriptors are closed only after the thread has ended, so it never uses one that was
  // closed or reused.
  if (thread_.joinable()) thread_.join();
  ::close(listen_fd_);
  ::close(lock_fd_);
}

void InstanceServer::serve(std::function<void(HandOver)> on_hand_over) {
  on_hand_over_ = std::move(on_hand_over);
  // serve may be called only once: a second call would assign to a joinable thread_, which ends
  // the process.
  thread_ = std::thread([this] { accept_loop(); });
}

void InstanceServer::accept_loop() {
  for (;;) {
    const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Every continue below closes the client without an acknowledgement, which the sender treats
    // as a failure and retries.
    Fd client(c);
    // Only a process of the same user may hand arguments to the editor.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) continue;
    set_timeout(c, 2);
    std::string head(kMagic.size() + 4, '\0');
    if (!read_exact(c, head.data(), head.size()) || head.compare(0, kMagic.size(), kMagic) != 0) continue;
    Reader size_reader(std::string_view(head).substr(kMagic.size()));
    std::uint32_t size = 0;
    // A body over 1 MiB is dropped before any allocation.
    if (!size_reader.u32(size) || size > kMaxMessage) continue;
    std::string body(size, '\0');
    if (!read_exact(c, body.data(), body.size())) continue;
    auto h = decode_hand_over(body);
    if (!h) continue;
    // The callback runs on this thread before the 'k' is sent, so the sending start waits for it,
    // within its own five-second timeout.
    on_hand_over_(std::move(h).value());
    (void)write_all(c, "k");
  }
}

Result<InstanceClaim> claim_instance(const fs::path& folder, const HandOver& mine) {
  const fs::path lock_path = folder / "editor.lock";
  const fs::path socket_path = folder / "editor.sock";
  // Created with mode 0600 when missing; the lock lasts as long as this descriptor stays open.
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.fd < 0) return make_error(last_os_error());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
      // The lock is ours: a socket left by an editor that crashed is stale.
      ::unlink(socket_path.c_str());
      sockaddr_un addr{};
      if (!fill_address(socket_path, addr))
        return make_error("socket path too long: " + socket_path.string());
      Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (listener.fd < 0) return make_error(last_os_error());
      if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
          ::listen(listener.fd, 16) != 0)
        return make_error(last_os_error());
      // Both descriptors move into the server here; any earlier return closes them, and closing
      // the lock file gives up the lock.
      const int l = lock.release();
      return InstanceClaim(std::make_unique<InstanceServer>(l, listener.release()));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return make_error(last_os_error());
    // Another editor holds the lock; it may still be starting to listen.
    if (hand_over(socket_path, mine)) return InstanceClaim(HandedOver{});
    // While the lock is held and nobody answers, the claim is retried every 20 ms until five
    // seconds have passed since the first try.
    if (std::chrono::steady_clock::now() > deadline) return make_error("the running editor does not answer");
    ::usleep(20'000);
  }
}

}  // namespace bm
