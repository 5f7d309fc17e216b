#include "lib/agents/mcp_selftest.hpp"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lib/agents/mcp_registration.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace bm::agents {
namespace bj = boost::json;

const char* const kSelftestRequests =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"selftest","version":"1"}}})"
    "\n"
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
    "\n"
    R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
    "\n";

namespace {

// A channel for at most one message; `closed` tells the waiter that none will come.
struct Channel {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<bj::value> message;
  bool closed = false;
};

// Reads the server's output line by line and hands over the first reply with id 2.
void read_selftest_reply(proc::Fd out, const std::shared_ptr<Channel>& channel) {
  std::string pending;
  char buffer[8192];
  auto finish = [&](std::optional<bj::value> message) {
    {
      std::lock_guard lock(channel->mutex);
      channel->message = std::move(message);
      channel->closed = true;
    }
    channel->cv.notify_all();
  };
  while (true) {
    ssize_t n = ::read(out.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      auto parsed = json::parse(line);
      if (!parsed || !parsed->is_object()) continue;
      const auto* id = parsed->as_object().if_contains("id");
      if (id != nullptr && id->is_int64() && id->as_int64() == 2) return finish(std::move(*parsed));
      if (id != nullptr && id->is_uint64() && id->as_uint64() == 2) return finish(std::move(*parsed));
    }
  }
  finish(std::nullopt);
}

}  // namespace

Result<bj::value> run_mcp_selftest(const std::filesystem::path& exe, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  auto child = proc::spawn(exe, {"mcp"}, {proc::Stdio::pipe, proc::Stdio::pipe, proc::Stdio::null, {}});
  if (!child) return make_error("MCP 서버를 실행하지 못했습니다: " + child.error());
  // A server that already closed its input (EPIPE) is judged by its output like one that ends
  // early: the reader sees the end and the test fails at once with the timeout text.
  if (!proc::write_all(child->in.get(), kSelftestRequests) && errno != EPIPE) {
    std::string error = last_os_error();
    child->kill_group();
    child->wait();
    return make_error(error);
  }
  child->in.reset();  // the server answers what it has read, then meets the end of its input

  auto channel = std::make_shared<Channel>();
  std::thread(read_selftest_reply, std::move(child->out), channel).detach();
  std::optional<bj::value> reply;
  {
    std::unique_lock lock(channel->mutex);
    channel->cv.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] { return channel->closed; });
    reply = std::move(channel->message);
  }
  // Whatever came, the server (and anything it started) ends here.
  child->kill_group();
  child->wait();
  if (!reply) return make_error(kSelftestTimeoutText);

  std::int64_t tools = 0;
  if (const auto* result = reply->as_object().if_contains("result");
      result != nullptr && result->is_object()) {
    if (const auto* list = result->as_object().if_contains("tools"); list != nullptr && list->is_array()) {
      tools = static_cast<std::int64_t>(list->as_array().size());
    }
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  bj::object out;
  out["ok"] = tools > 0;
  out["tools"] = tools;
  out["ms"] = static_cast<std::int64_t>(ms.count());
  return bj::value(std::move(out));
}

Result<bj::value> mcp_selftest() {
  auto exe = current_exe_text();
  if (!exe) return make_error(exe.error());
  return run_mcp_selftest(*exe);
}

}  // namespace bm::agents
