#pragma once
// A scripted HTTP/1.1 peer on 127.0.0.1 for the AI request tests: it accepts one connection,
// records the request, then plays its writes (each after an optional delay, so a line or one
// UTF-8 character can be split between two reads of the client) and closes or holds the
// connection. The destructor wakes and joins the thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bm::test {

// A proxy named in the environment must not carry the tests' loopback requests elsewhere.
inline const bool kLoopbackBypassesProxies = [] {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  return true;
}();

struct Write {
  std::string bytes;
  int delay_ms = 0;  // waited before writing
};

struct ServerScript {
  std::vector<Write> writes;
  // After the writes, keep the connection open (silent) until the client leaves.
  bool hold_open = false;
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
      if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        return v;
      }
    }
    return std::nullopt;
  }
};

// "HTTP/1.1 <status> X" with the given header lines and the blank line.
inline std::string http_head(int status, const std::vector<std::string>& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  return out + "\r\n";
}

// One chunk of a chunked body.
inline std::string chunk(std::string_view data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return std::string(size) + std::string(data) + "\r\n";
}
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";

// A whole response with a Content-Length body.
inline std::string http_response(int status, std::string_view body, std::vector<std::string> headers = {}) {
  headers.push_back("Content-Length: " + std::to_string(body.size()));
  headers.push_back("Connection: close");
  return http_head(status, headers) + std::string(body);
}

// A port on 127.0.0.1 on which nothing listens (bound once, then closed).
inline int closed_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(ServerScript script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      throw std::runtime_error("listen");
    }
    port_ = ntohs(addr.sin_port);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackHttpServer() {
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
    thread_.join();
    ::close(wake_fd_);
    ::close(listen_fd_);
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The request as received; empty when none arrived within the wait.
  RecordedRequest request(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, wait, [this] { return request_.has_value(); });
    return request_.value_or(RecordedRequest{});
  }

  // Whether the client closed its side while the server held the connection open.
  bool client_left() {
    std::lock_guard lock(mutex_);
    return client_left_;
  }

 private:
  // Waits until `fd` is readable (or closed by the peer); false when woken for shutdown.
  bool wait_readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    for (;;) {
      const int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      return n > 0 && (fds[1].revents & POLLIN) == 0;
    }
  }

  bool delay(int ms) {
    pollfd w{wake_fd_, POLLIN, 0};
    return ::poll(&w, 1, ms) == 0;
  }

  void serve() {
    if (!wait_readable(listen_fd_)) return;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (read_request(client)) {
      play(client);
    }
    ::close(client);
  }

  bool read_request(int client) {
    std::string data;
    std::size_t head_end = std::string::npos;
    char buffer[65536];
    auto receive = [&]() {
      if (!wait_readable(client)) return false;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
      return true;
    };
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) return false;
    }
    RecordedRequest r;
    std::size_t pos = data.find("\r\n");
    const std::string first = data.substr(0, pos);
    const auto sp1 = first.find(' '), sp2 = first.rfind(' ');
    r.method = first.substr(0, sp1);
    r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t content_length = 0;
    while (pos + 2 < head_end + 2) {
      const std::size_t next = data.find("\r\n", pos + 2);
      const std::string line = data.substr(pos + 2, next - pos - 2);
      pos = next;
      if (line.empty()) break;
      const auto colon = line.find(':');
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(line.substr(0, colon), value);
    }
    if (auto length = r.header("Content-Length")) content_length = std::stoul(*length);
    while (data.size() < head_end + 4 + content_length) {
      if (!receive()) return false;
    }
    r.body = data.substr(head_end + 4, content_length);
    {
      std::lock_guard lock(mutex_);
      request_ = std::move(r);
    }
    cv_.notify_all();
    return true;
  }

  void play(int client) {
    for (const auto& w : script_.writes) {
      if (w.delay_ms > 0 && !delay(w.delay_ms)) return;
      std::size_t sent = 0;
      while (sent < w.bytes.size()) {
        const ssize_t n = ::send(client, w.bytes.data() + sent, w.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away (for example after reading enough)
        sent += static_cast<std::size_t>(n);
      }
    }
    if (!script_.hold_open) return;
    char buffer[4096];
    while (wait_readable(client)) {
      if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
        std::lock_guard lock(mutex_);
        client_left_ = true;
        return;
      }
    }
  }

  ServerScript script_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<RecordedRequest> request_;
  bool client_left_ = false;
};

}  // namespace bm::test
