/*
 * Checks the command dispatcher. dispatch_from looks up a name in a table of CommandEntry values,
 * reads the handler's arguments, runs the handler on the calling thread or as a task, and passes
 * the reply to the call's callback. A two-entry table tests exact name matching, argument order
 * and threading. The program's own table from command_table is then compared with the fixtures'
 * commands.json, and two commands are checked end to end.
 */
#include "lib/commands/commands.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "lib/commands/e2e_mode.hpp"
#include "lib/fake_app.hpp"

namespace bm {
namespace {

using testing::FakeApp;

// Reads its arguments in table order: id (text), then ts (integer).
CommandReply read_pair(AppHandle&, const CommandArgs& a) {
  // Arguments are read in the order given, id before ts. The dispatcher cases show that the reply
  // is the first failing argument's error, and the lambda's result when every read succeeds.
  return with_args(
      [](std::string id, std::int64_t ts) -> CommandReply {
        // For example, id "a" and ts -3 give "a:-3".
        return boost::json::value(id + ":" + std::to_string(ts));
      },
      a.text("id"), a.integer("ts"));
}

// Returns the id of the thread it ran on, so the test can tell whether it ran off the caller's
// thread. It still reads tool, so argument errors can be checked from a task.
CommandReply which_thread(AppHandle&, const CommandArgs& a) {
  auto tool = a.text("tool");
  if (!tool) return make_error(tool.error());
  std::ostringstream id;
  id << std::this_thread::get_id();
  return boost::json::value(id.str());
}

// One main-thread entry and one task entry, one for each dispatch path.
constexpr std::array kTable{
    CommandEntry{"read_version", CommandThread::main, &read_pair},
    CommandEntry{"ai_cli_status", CommandThread::task, &which_thread},
};

struct Outcome {
  bool recognised;
  std::string reply;  // compact JSON, or "error: " + text
};

// Waits on a promise filled by the reply callback. An unrecognised name returns at once without
// waiting, and future.get has no time limit, unlike call_command's 10 s wait.
Outcome call(FakeApp& app, std::span<const CommandEntry> table, std::string name, std::string_view args) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  CommandCall c{
      std::move(name), json::parse(args).value(),
      [promise](CommandReply r) { promise->set_value(r ? json::compact(*r) : "error: " + r.error()); }, &app};
  const bool recognised = dispatch_from(table, std::move(c));
  if (!recognised) return {false, ""};
  return {true, future.get()};
}

TEST(Dispatcher, MatchesNamesExactly) {
  FakeApp app;
  // Case changes, extra spaces, a prefix and the empty name all miss.
  for (const char* name : {"Read_version", "read_version ", "read", "READ_VERSION", ""})
    EXPECT_FALSE(call(app, kTable, name, "{}").recognised) << name;
  // The not-found text keeps the name as given, including the trailing space.
  EXPECT_EQ(command_not_found("save_map "), "Command save_map  not found");
}

TEST(Dispatcher, ReadsArgumentsInTableOrderAndStopsAtTheFirstError) {
  FakeApp app;
  // An array in place of an object reads as a missing id. When id is missing, a bad ts goes
  // unreported because reading stops at id.
  const struct {
    const char* args;
    const char* reply;
  } cases[] = {
      {R"({"id":"a","ts":-3})", R"("a:-3")"},
      {R"({})",
       "error: invalid args `id` for command `read_version`: command read_version missing required key id"},
      {R"({"ts":"x"})",
       "error: invalid args `id` for command `read_version`: command read_version missing required key id"},
      {R"({"id":"a","ts":1.5})",
       "error: invalid args `ts` for command `read_version`: invalid type: floating point `1.5`, expected "
       "i64"},
      {R"({"id":"a","ts":"1"})",
       "error: invalid args `ts` for command `read_version`: invalid type: string \"1\", expected i64"},
      {R"([1,2])",
       "error: invalid args `id` for command `read_version`: command read_version missing required key id"},
  };
  for (const auto& c : cases) {
    auto out = call(app, kTable, "read_version", c.args);
    EXPECT_TRUE(out.recognised);
    EXPECT_EQ(out.reply, c.reply) << c.args;
  }
}

TEST(Dispatcher, TaskCommandsRunOffTheCallingThreadAndEachReplies) {
  FakeApp app;
  std::ostringstream me;
  me << std::this_thread::get_id();
  auto first = call(app, kTable, "ai_cli_status", R"({"tool":"claude"})");
  auto second = call(app, kTable, "ai_cli_status", R"({"tool":"codex"})");
  ASSERT_TRUE(first.recognised && second.recognised);
  // The task ran on a thread other than the test's own.
  EXPECT_NE(first.reply, "\"" + me.str() + "\"");
  // The second call also got a real answer, not an error.
  EXPECT_NE(second.reply.substr(0, 6), "error:");
  // Argument errors of a task are answered from the task.
  EXPECT_EQ(call(app, kTable, "ai_cli_status", "{}").reply,
            "error: invalid args `tool` for command `ai_cli_status`: command ai_cli_status missing required "
            "key tool");
}

// Every command of the program's table is one of the page's commands, on the thread it must use.
TEST(Dispatcher, ProgramTableAgreesWithThePageCommandList) {
  // commands.json lists each page command with its name and a runs value of main or task.
  std::ifstream in(std::string(BM_TEST_FIXTURES) + "/commands.json");
  std::stringstream text;
  text << in.rdbuf();
  auto list = json::parse(text.str());
  ASSERT_TRUE(list);
  // Each table entry must appear in the list with a matching runs value.
  for (const CommandEntry& command : command_table()) {
    bool found = false;
    for (const auto& listed : list->get_array()) {
      if (listed.at("name").get_string() != command.name) continue;
      found = true;
      EXPECT_EQ(listed.at("runs").get_string(), command.runs == CommandThread::main ? "main" : "task")
          << command.name;
    }
    EXPECT_TRUE(found) << command.name;
  }
  // Every command of the list is wired.
  EXPECT_EQ(command_table().size(), list->get_array().size());
  // And in the list's order, so the table reads side by side with it.
  std::size_t next = 0;
  // next only moves forward, so an entry that appears earlier in the list pushes next to the end
  // and fails. For example, with a table order of b, a against a list of a, b: b is found at 1,
  // then a is searched for from 1 and not found.
  const auto& entries = list->get_array();
  for (const CommandEntry& command : command_table()) {
    while (next < entries.size() && entries[next].at("name").get_string() != command.name) ++next;
    EXPECT_LT(next, entries.size()) << command.name << " is out of order";
  }
}

TEST(Commands, TakePendingOpenHandsTheIdOutOnce) {
  FakeApp app("회의 준비");
  // The pending id is returned once as a string, then null.
  EXPECT_EQ(call(app, command_table(), "take_pending_open", "{}").reply, "\"회의 준비\"");
  EXPECT_EQ(call(app, command_table(), "take_pending_open", "{}").reply, "null");
  FakeApp without;
  // An app made without a pending id gives null on the first call.
  EXPECT_EQ(call(without, command_table(), "take_pending_open", "{}").reply, "null");
}

TEST(Commands, E2eModeIsOnOnlyForExactlyOne) {
  const struct {
    std::optional<std::string_view> value;
    bool on;
  } cases[] = {{std::nullopt, false}, {"", false},   {"0", false},    {"yes", false}, {"11", false},
               {" 1", false},         {"1 ", false}, {"true", false}, {"1", true}};
  // Only the exact text 1 turns the mode on; an absent or empty value, padded text and other words
  // like true or yes do not.
  for (const auto& c : cases) EXPECT_EQ(e2e_enabled(c.value), c.on) << (c.value ? *c.value : "(unset)");

  // The command reads the environment variable on each call, so a change between calls shows in
  // its reply.
  FakeApp app;
  ::setenv("BRELLOWMARSH_E2E", "1", 1);
  EXPECT_EQ(call(app, command_table(), "e2e_mode", "{}").reply, "true");
  ::setenv("BRELLOWMARSH_E2E", "0", 1);
  EXPECT_EQ(call(app, command_table(), "e2e_mode", "{}").reply, "false");
  ::unsetenv("BRELLOWMARSH_E2E");
  EXPECT_EQ(call(app, command_table(), "e2e_mode", "{}").reply, "false");
}

}  // namespace
}  // namespace bm
