/*
 * Checks run_mcp_selftest, which starts an MCP server executable and feeds it the
 * kSelftestRequests text on stdin. From the server's stdout it builds a JSON object with ok, a
 * tool count and the elapsed ms. The fake servers are shell scripts in the FakeHome bin directory,
 * and one test runs the built program when it exists.
 */
#include "lib/agents/mcp_selftest.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/json.hpp"
#include "support/fake_home.hpp"

namespace bm::agents {
namespace {

using bm::testing::FakeHome;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Compact text of a JSON value, so a boolean can be compared as a string.
std::string j(const boost::json::value& v) { return json::compact(v); }

TEST(McpSelftest, CountsTheToolsOfTheReplyWithIdTwo) {
  FakeHome h;
  const auto in = h.root() / "server.in";
  // The script saves all of stdin, then prints a line that is not JSON followed by two replies.
  // Only the reply with id 2 counts, giving 3 tools rather than 4.
  h.script("server", "cat > '" + in.string() +
                         "'\n"
                         "echo 'not json'\n"
                         "echo '{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"tools\":[1,2,3,4]}}'\n"
                         "echo '{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{\"tools\":[{},{},{}]}}'\n");
  auto r = run_mcp_selftest(h.bin() / "server");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->at("ok").as_bool());
  EXPECT_EQ(r->at("tools").as_int64(), 3);
  EXPECT_GE(r->at("ms").as_int64(), 0);
  // The server received exactly the request text and nothing more.
  EXPECT_EQ(FakeHome::read(in), kSelftestRequests);
}

TEST(McpSelftest, AnErrorReplyIsNotOkButNoFailure) {
  FakeHome h;
  // An error reply with id 2 gives ok false and zero tools, yet the call itself succeeds.
  h.script("server", "cat >/dev/null\necho '{\"jsonrpc\":\"2.0\",\"id\":2,\"error\":{\"code\":-32601}}'\n");
  auto r = run_mcp_selftest(h.bin() / "server");
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->at("ok").as_bool());
  EXPECT_EQ(r->at("tools").as_int64(), 0);
}

TEST(McpSelftest, AServerThatEndsAtOnceFailsWithoutWaitingForTheLimit) {
  FakeHome h;
  // The server exits without replying. The two-second bound shows the run ends when output ends
  // rather than waiting out the limit, and still reports the timeout text.
  h.script("server", "exit 0\n");
  auto start = std::chrono::steady_clock::now();
  auto r = run_mcp_selftest(h.bin() / "server");
  EXPECT_EQ(r.error(), kSelftestTimeoutText);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(McpSelftest, AHangingServerIsStoppedAtTheLimitWithAllItStarted) {
  FakeHome h;
  const auto pids = h.root() / "pids";
  // The script starts a background sleep, records its own pid and the child's, then blocks. The
  // test later checks that both are gone, so stopping reaches processes the server started and not
  // only the server.
  h.script("server", "sleep 30 &\necho $$ $! > '" + pids.string() + "'\ncat >/dev/null\nwait\n");
  auto start = std::chrono::steady_clock::now();
  auto r = run_mcp_selftest(h.bin() / "server", milliseconds(800));
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error(), kSelftestTimeoutText);
  // With an 800 ms limit, the elapsed time must reach the limit yet stay under 4 s.
  EXPECT_GE(elapsed, milliseconds(800));
  EXPECT_LT(elapsed, std::chrono::seconds(4));
  int server = 0, sleeper = 0;
  ASSERT_EQ(std::sscanf(FakeHome::read(pids).c_str(), "%d %d", &server, &sleeper), 2);
  EXPECT_FALSE(testing::process_alive(server));
  // The child may end a moment after its parent, so it is polled for up to 2 s (200 checks of 10
  // ms each).
  for (int i = 0; i < 200 && testing::process_alive(sleeper); ++i)
    std::this_thread::sleep_for(milliseconds(10));
  EXPECT_FALSE(testing::process_alive(sleeper));
}

TEST(McpSelftest, AMissingExecutableCannotBeStarted) {
  FakeHome h;
  auto r = run_mcp_selftest(h.bin() / "nothing-here");
  // A start failure reports the OS error text, not the timeout text.
  EXPECT_EQ(r.error(), "MCP 서버를 실행하지 못했습니다: No such file or directory (os error 2)");
}

// The real executable, when it has been built (scripts/build.sh) or named by BM_EXE.
TEST(McpSelftest, TheRealServerListsItsElevenTools) {
  // The default location is the build directory two levels above the fixtures directory; BM_EXE
  // overrides it.
  fs::path exe = fs::path(BM_TEST_FIXTURES).parent_path().parent_path() / "build" / "brellowmarsh";
  if (const char* named = std::getenv("BM_EXE")) exe = named;
  if (!fs::exists(exe)) GTEST_SKIP() << "no built executable at " << exe;
  FakeHome h;
  // Points both directory variables into the fake root before the real server starts.
  h.set("BRELLOWMARSH_DOCS_DIR", (h.root() / "docs").string());
  h.set("BRELLOWMARSH_CONFIG_DIR", (h.root() / "cfg").string());
  auto r = run_mcp_selftest(exe);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(j(r->at("ok")), "true");
  EXPECT_EQ(r->at("tools").as_int64(), 11);
}

}  // namespace
}  // namespace bm::agents
