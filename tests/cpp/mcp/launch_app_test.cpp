// The detached start of the editor, with this test binary standing in for it: started with
// BM_LAUNCH_PROBE_DIR set, the binary records how it was started and ends before main, with the
// code BM_LAUNCH_PROBE_EXIT names (0 when unset), or runs on while it is "stay".
#include "mcp/launch_app.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/detached_spawn.hpp"
#include "platform/json.hpp"
#include "platform/own_executable.hpp"
#include "platform/random.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

constexpr const char* kProbeVar = "BM_LAUNCH_PROBE_DIR";
constexpr const char* kProbeExitVar = "BM_LAUNCH_PROBE_EXIT";

std::string link_target(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Runs before main in every start of the binary; acts only in a started probe.
const bool probe_ran = [] {
  const char* dir = std::getenv(kProbeVar);
  if (dir == nullptr) return false;
  int argc = 0;
  bj::array args;
  {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(cmdline, arg, '\0')) {
      if (argc++ > 0) args.push_back(bj::value(arg));
    }
  }
  bj::array fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && std::stoi(name) != ::dirfd(d)) fds.push_back(std::stoi(name));
    }
    ::closedir(d);
  }
  bj::object report{{"args", args},
                    {"pid", ::getpid()},
                    {"sid", ::getsid(0)},
                    {"ppid", ::getppid()},
                    {"fds", fds},
                    {"stdin", link_target("/proc/self/fd/0")},
                    {"stdout", link_target("/proc/self/fd/1")},
                    {"stderr", link_target("/proc/self/fd/2")}};
  (void)replace_file(fs::path(dir) / (std::to_string(::getpid()) + ".json"), json::compact(report));
  const char* exit_code = std::getenv(kProbeExitVar);
  if (exit_code != nullptr && std::string_view(exit_code) == "stay") {
    while (true) ::pause();  // until the test kills it
  }
  ::_exit(exit_code != nullptr ? std::atoi(exit_code) : 0);
}();

// The reports of `count` probes, waiting up to ten seconds for them.
std::vector<bj::object> wait_for_reports(const fs::path& dir, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<bj::object> reports;
  while (std::chrono::steady_clock::now() < deadline) {
    reports.clear();
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      reports.push_back(json::parse(read_file(e.path()).value()).value().as_object());
    }
    if (reports.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return reports;
}

// Processes whose parent is this one (zombies included).
std::vector<std::string> own_children() {
  std::vector<std::string> found;
  const std::string self = std::to_string(::getpid());
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the comm may hold spaces, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) found.push_back(line);
  }
  return found;
}

class LaunchApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(probe_ran);
    probe_dir_ = env_.root() / "probe";
    fs::create_directories(probe_dir_);
    env_.set(kProbeVar, probe_dir_);
  }
  bm::testing::TempEnv env_;
  fs::path probe_dir_;
};

TEST_F(LaunchApp, StartsOwnExecutableDetachedWithExactArguments) {
  // Spaces, Hangul, and ids that look like options: each arrives as the one value after --open.
  const std::vector<std::string> ids = {"회의 준비 (2)", "-x", "--display=:9", "--",
                                        "a \"quoted\" $HOME; id"};
  for (const std::string& id : ids) ASSERT_TRUE(launch_app_with_map(id).ok()) << id;
  const std::vector<bj::object> reports = wait_for_reports(probe_dir_, ids.size());
  ASSERT_EQ(reports.size(), ids.size());
  std::set<std::string> seen;
  for (const bj::object& r : reports) {
    const bj::array& args = r.at("args").as_array();
    ASSERT_EQ(args.size(), 2u) << json::compact(r);
    EXPECT_EQ(args[0], "--open");
    seen.insert(std::string(args[1].as_string()));
    // Its own session, not a child of ours, nothing of ours inherited.
    EXPECT_EQ(r.at("sid"), r.at("pid"));
    EXPECT_NE(r.at("sid").as_int64(), ::getsid(0));
    EXPECT_NE(r.at("ppid").as_int64(), ::getpid());
    EXPECT_EQ(json::compact(r.at("fds")), "[0,1,2]");
    for (const char* stream : {"stdin", "stdout", "stderr"}) EXPECT_EQ(r.at(stream), "/dev/null") << stream;
  }
  EXPECT_EQ(seen, std::set<std::string>(ids.begin(), ids.end()));
}

TEST_F(LaunchApp, ManyStartsLeaveNoZombie) {
  constexpr std::size_t kStarts = 40;
  const std::string self = own_executable_path().value();
  for (std::size_t i = 0; i < kStarts; ++i) ASSERT_TRUE(launch_program_with_map(self, "m").ok());
  ASSERT_EQ(wait_for_reports(probe_dir_, kStarts).size(), kStarts);
  EXPECT_EQ(own_children(), std::vector<std::string>{});
}

// Ending with 0 is a hand-over to a running editor and running on is an editor that started: both
// opened the map. Ending at once with another code (an editor without a display) opened nothing.
TEST_F(LaunchApp, AQuickFailingExitIsNoOpening) {
  const std::string self = own_executable_path().value();
  struct Case {
    const char* probe;
    std::chrono::milliseconds watch;
    const char* error;  // null: opened
  };
  // The exits are watched for a minute (the call returns at the exit), the stay for a moment: no
  // case depends on how fast the probe starts.
  const Case cases[] = {
      {"1", std::chrono::minutes(1), "앱 실행 실패: 앱이 창을 열지 못하고 끝났습니다 (종료 코드 1)"},
      {"101", std::chrono::minutes(1), "앱 실행 실패: 앱이 창을 열지 못하고 끝났습니다 (종료 코드 101)"},
      {"0", std::chrono::minutes(1), nullptr},
      {"stay", std::chrono::milliseconds(200), nullptr},
  };
  for (const Case& c : cases) {
    fs::remove_all(probe_dir_);
    fs::create_directories(probe_dir_);
    env_.set(kProbeExitVar, c.probe);
    const Status launched = launch_program_with_map(self, "m", c.watch);
    EXPECT_EQ(launched.ok() ? std::string("opened") : launched.error(), c.error ? c.error : "opened")
        << c.probe;
    const std::vector<bj::object> reports = wait_for_reports(probe_dir_, 1);
    ASSERT_EQ(reports.size(), 1u) << c.probe;
    if (std::string_view(c.probe) == "stay") {
      const auto pid = static_cast<pid_t>(reports[0].at("pid").as_int64());
      EXPECT_EQ(::kill(pid, 0), 0) << "the probe that stays should still run";
      ::kill(pid, SIGKILL);
    }
  }
  EXPECT_EQ(own_children(), std::vector<std::string>{});
}

TEST_F(LaunchApp, StartFailureIsReported) {
  const fs::path missing = env_.root() / "no-such-program";
  EXPECT_EQ(launch_program_with_map(missing, "m").error(),
            "앱 실행 실패: No such file or directory (os error 2)");
  const fs::path not_executable = env_.root() / "plain.txt";
  std::ofstream(not_executable) << "text";
  EXPECT_EQ(launch_program_with_map(not_executable, "m").error(),
            "앱 실행 실패: Permission denied (os error 13)");
  EXPECT_EQ(own_children(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bm::mcp
