/*
 * Runs the agent commands through call_command against a FakeApp, with fake command-line tools
 * installed in a FakeHome. It checks their JSON replies, their argument refusals, and the
 * ai-stream events a chat sends to the page. Chat output arrives from a background reader, so the
 * chat test waits for all readers to end before reading events.
 */
#include "lib/commands/agent_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "aiproxy/agent_chat.hpp"
#include "lib/commands/call_command.hpp"
#include "lib/fake_app.hpp"
#include "support/fake_home.hpp"

namespace bm {
namespace {

using testing::call_command;
using testing::FakeApp;
using testing::FakeHome;

// Waits until the chat's reader has delivered its final payload.
bool wait_for_readers() {
  // Polls up to 500 times at 10 ms intervals, about 5 s in all, and reports whether every reader
  // has ended.
  for (int i = 0; i < 500 && aiproxy::running_cli_chat_readers() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return aiproxy::running_cli_chat_readers() == 0;
}

TEST(AgentCommands, ToolsAndRegistrationsAnswerThroughTheTable) {
  FakeHome home;
  FakeApp app;
  // Only this tool is on PATH, so the other tools read as not installed and not logged in.
  home.recording_tool("claude", "echo '2.1.0 (Claude Code)'\n");
  EXPECT_EQ(call_command(app, "ai_cli_status", R"({"tool":"claude"})"),
            R"x({"installed":true,"version":"2.1.0 (Claude Code)"})x");
  EXPECT_EQ(call_command(app, "ai_cli_status", R"({"tool":"gemini"})"), R"({"installed":false})");
  EXPECT_EQ(call_command(app, "ai_cli_auth", R"({"tool":"gpt"})"), R"({"logged":false})");
  // Tool names match case-sensitively: the capitalised name is refused as unknown, while the
  // lowercase one is accepted by the chat below.
  EXPECT_EQ(call_command(app, "ai_cli_login", R"({"tool":"Codex"})"), "error: 알 수 없는 도구입니다");
  EXPECT_EQ(call_command(app, "mcp_status", "{}"),
            R"({"claudeCode":false,"claudeDesktop":false,"codex":false,"gemini":false})");
  EXPECT_EQ(call_command(app, "install_mcp", R"({"target":"Codex"})"), "error: 알 수 없는 대상");

  // Each refusal names the key, the command and the reason in one fixed form. A null where text is
  // needed is refused rather than treated as missing.
  const struct {
    const char* name;
    const char* args;
    const char* reply;
  } refused[] = {
      {"ai_cli_status", "{}",
       "error: invalid args `tool` for command `ai_cli_status`: command ai_cli_status missing required key "
       "tool"},
      {"ai_cli_install", R"({"tool":null})",
       "error: invalid args `tool` for command `ai_cli_install`: invalid type: null, expected a string"},
      {"install_mcp", "{}",
       "error: invalid args `target` for command `install_mcp`: command install_mcp missing required key "
       "target"},
      {"ai_cli_chat", R"({"id":"r","tool":"codex","prompt":"p","images":"x"})",
       "error: invalid args `images` for command `ai_cli_chat`: invalid type: string \"x\", expected a "
       "sequence"},
      {"ai_cli_chat", R"({"id":"r","tool":"codex","prompt":"p","images":[1]})",
       "error: invalid args `images` for command `ai_cli_chat`: invalid type: integer `1`, expected a "
       "string"},
      {"ai_cli_chat", R"({"id":"r","tool":"codex","images":[]})",
       "error: invalid args `prompt` for command `ai_cli_chat`: command ai_cli_chat missing required key "
       "prompt"},
  };
  // Checked case by case, with the name and args printed on failure.
  for (const auto& c : refused)
    EXPECT_EQ(call_command(app, c.name, c.args), c.reply) << c.name << " " << c.args;
  // No status call and no refusal sent any event to the page.
  EXPECT_TRUE(app.events.empty());
}

TEST(AgentCommands, CliChatAnswersAsEventsWithImagesMissingOrNull) {
  FakeHome home;
  // The fake tool prints two lines with no trailing newline, so the final text is exactly
  // "one\ntwo".
  home.recording_tool("codex", "printf 'one\\ntwo'\n", true);
  // An absent images key and an explicit null are both accepted.
  for (const char* images : {"", R"(,"images":null)"}) {
    FakeApp app;
    // The command replies null at once; the answer comes later as events.
    EXPECT_EQ(call_command(app, "ai_cli_chat",
                           std::string(R"({"id":"c1","tool":"codex","prompt":"hi")") + images + "}"),
              "null")
        << images;
    ASSERT_TRUE(wait_for_readers());
    ASSERT_FALSE(app.events.empty());
    // The last event carries the whole text with done true.
    EXPECT_EQ(app.events.back(), R"(ai-stream {"id":"c1","text":"one\ntwo","done":true})") << images;
  }
  // The prompt reached the tool's recorded input unchanged.
  EXPECT_EQ(FakeHome::read(home.root() / "codex.in"), "hi");
}

}  // namespace
}  // namespace bm
