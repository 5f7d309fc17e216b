// An agent (an MCP server, a process of its own) adds topics as fast as its replies come while the
// editor renames or deletes the map: every topic the agent was told it added ends up in the one
// map, and no write brings the old id back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mcp/tools.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/map_commands.hpp"
#include "store/map_list.hpp"
#include "store/temp_env.hpp"
#include "store/trash.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kNotFound = "문서를 찾을 수 없습니다";

// The agent's log: one line per reply, the topic for a write it was told it made, "?" for a
// "not found".
struct Agent {
  pid_t pid = -1;
  int stop_fd = -1;
  fs::path log;
  Agent(int stop, fs::path log_file) : stop_fd(stop), log(std::move(log_file)) {}
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;
  // A test that ends early still ends its agent.
  ~Agent() {
    if (stop_fd >= 0) ::close(stop_fd);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

void start_agent(Agent& agent, const std::string& first_id) {
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  agent.stop_fd = stop[1];
  agent.pid = ::fork();
  if (agent.pid != 0) {
    ::close(stop[0]);
    return;
  }
  ::close(stop[1]);
  const int log = ::open(agent.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) ::_exit(3);
  std::string map = first_id;
  for (int i = 0;; ++i) {
    pollfd p{stop[0], POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) break;  // the write end closed
    const std::string topic = "t" + std::to_string(i);
    auto reply =
        execute_mcp_tool("add_nodes", bj::object{{"map_id", map}, {"texts", bj::array{bj::string(topic)}}});
    std::string line = reply ? topic + "\n" : std::string("?\n");
    if (!reply && reply.error().rfind(kNotFound, 0) != 0) ::_exit(2);
    if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
    // A reply's way to the agent and the next call's back: without that pause no other process
    // would ever get the lock between two writes.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    // As an agent does on "not found": goes on with the map the list shows, if there is one.
    if (!reply) {
      const auto maps = list_map_summaries();
      if (!maps.empty()) map = maps.front().id;
    }
  }
  ::_exit(0);
}

std::vector<std::string> log_lines(const Agent& agent) {
  std::vector<std::string> lines;
  auto text = read_file(agent.log);
  if (!text) return lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text->find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text->substr(at, nl - at));
  return lines;
}

std::size_t count_of(const Agent& agent, bool acknowledged) {
  std::size_t n = 0;
  for (const std::string& l : log_lines(agent)) n += (l != "?") == acknowledged;
  return n;
}

// Waits (10 s at most) until the agent has `more` replies of the kind beyond those it had.
bool wait_for_replies(const Agent& agent, bool acknowledged, std::size_t more) {
  const std::size_t target = count_of(agent, acknowledged) + more;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (count_of(agent, acknowledged) < target) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Stops the agent and answers the topics it was told it added.
std::vector<std::string> stop_agent(Agent& agent) {
  ::close(agent.stop_fd);
  agent.stop_fd = -1;
  int status = 0;
  EXPECT_EQ(::waitpid(agent.pid, &status, 0), agent.pid);
  agent.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the agent got an error other than not found";
  std::vector<std::string> acknowledged;
  for (const std::string& l : log_lines(agent))
    if (l != "?") acknowledged.push_back(l);
  return acknowledged;
}

std::vector<std::string> maps_in(const fs::path& docs) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(docs))
    if (e.path().extension() == ".bmap") names.push_back(e.path().stem().string());
  return names;
}

std::set<std::string> topics_of(const fs::path& file) {
  std::set<std::string> topics;
  auto v = json::parse(read_file(file).value()).value();
  for (const bj::value& c : v.at("mindMap").at("root").at("children").as_array())
    topics.insert(std::string(c.at("data").at("text").as_string()));
  return topics;
}

void expect_all_in(const std::vector<std::string>& acknowledged, const fs::path& file) {
  const std::set<std::string> topics = topics_of(file);
  std::size_t lost = 0;
  for (const std::string& t : acknowledged) lost += topics.count(t) == 0;
  EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged topics, not in " << file;
}

TEST(WholeMapUnderAgent, RenamesKeepEveryAcknowledgedWriteInTheOneRenamedMap) {
  testing::TempEnv env;
  std::string id = create_map("회의1", std::nullopt, std::nullopt, nullptr).value();
  Agent agent(-1, env.root() / "agent.log");
  start_agent(agent, id);
  for (int r = 2; r <= 21; ++r) {
    ASSERT_TRUE(wait_for_replies(agent, true, 5)) << "the agent stopped writing before rename " << r;
    auto renamed = rename_map(id, "회의" + std::to_string(r), nullptr);
    ASSERT_TRUE(renamed.ok()) << renamed.error();
    id = *renamed;
  }
  EXPECT_TRUE(wait_for_replies(agent, true, 5));
  const std::vector<std::string> acknowledged = stop_agent(agent);
  EXPECT_EQ(maps_in(env.docs()), std::vector<std::string>{id});
  expect_all_in(acknowledged, env.docs() / (id + ".bmap"));
}

TEST(WholeMapUnderAgent, ADeletedMapStaysInTheTrashAndComesBackWholeUnderItsId) {
  testing::TempEnv env;
  const std::string id = create_map("회의1", std::nullopt, std::nullopt, nullptr).value();
  Agent agent(-1, env.root() / "agent.log");
  start_agent(agent, id);
  // A few rounds: a write holding the lock at the very moment of the deletion is a matter of timing.
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(wait_for_replies(agent, true, 20)) << "the agent's writes did not reach the map";
    ASSERT_TRUE(delete_map(id).ok());
    // Once it is in the trash, the agent's writes are answered "not found", none makes it anew.
    EXPECT_TRUE(wait_for_replies(agent, false, 20)) << "the agent's writes to the deleted map went on";
    EXPECT_EQ(maps_in(env.docs()), std::vector<std::string>{});
    const std::vector<TrashEntry> trashed = list_trash_entries();
    ASSERT_EQ(trashed.size(), 1u);
    auto restored = restore_trash(trashed[0].key);
    ASSERT_TRUE(restored.ok()) << restored.error();
    ASSERT_EQ(*restored, id);
  }
  EXPECT_TRUE(wait_for_replies(agent, true, 5)) << "the agent's writes did not reach the restored map";
  const std::vector<std::string> acknowledged = stop_agent(agent);
  EXPECT_EQ(maps_in(env.docs()), std::vector<std::string>{id});
  expect_all_in(acknowledged, env.docs() / (id + ".bmap"));
}

}  // namespace
}  // namespace bm::mcp
