#include "platform/exit_signals.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/detached_spawn.hpp"
#include "platform/process.hpp"
#include "support/fake_home.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;
using bm::testing::FakeHome;

// The blocked signals a program reported in the copy of its /proc/self/status (a command
// interpreter would not do: it clears its mask as it starts).
std::uint64_t blocked_of(const fs::path& status_copy) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(status_copy);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no status copied to " << status_copy;
  return ~0ULL;
}

constexpr std::uint64_t bit(int signal) { return 1ULL << (signal - 1); }

// Restores the test thread's mask however the test ends.
struct MaskRestored {
  sigset_t saved{};
  MaskRestored() { pthread_sigmask(SIG_SETMASK, nullptr, &saved); }
  ~MaskRestored() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
};

TEST(ExitSignals, ProgramsTheEditorStartsWhileTheyAreHeldEndWithTheSession) {
  FakeHome h;
  const MaskRestored restored;
  hold_exit_signals();
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> launchers = {
      {"tool with pipes",
       [](const std::string& out) {
         auto child = proc::spawn("/bin/cp", {"/proc/self/status", out}, {});
         ASSERT_TRUE(child);
         child->wait();
       }},
      {"detached program",
       [](const std::string& out) {
         spawn_detached("/bin/cp", {"/proc/self/status", out}, std::chrono::seconds(5));
       }},
      // GLib's spawn keeps the caller's mask: the desktop's opener starts programs through it.
      {"program started through GLib",
       [](const std::string& out) {
         const ExitSignalsReleased released;
         std::string program = "/bin/cp", from = "/proc/self/status", to = out;
         char* argv[] = {program.data(), from.data(), to.data(), nullptr};
         ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
       }},
  };
  int n = 0;
  for (const auto& [name, launch] : launchers) {
    const std::string out = (h.home() / ("status" + std::to_string(n++))).string();
    launch(out);
    EXPECT_EQ(blocked_of(out) & (bit(SIGTERM) | bit(SIGHUP)), 0U) << name;
  }
  // Still held in the editor's own thread afterwards.
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_TRUE(sigismember(&now, SIGTERM) && sigismember(&now, SIGHUP));
}

}  // namespace
}  // namespace bm
