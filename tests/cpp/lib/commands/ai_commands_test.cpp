/*
 * Drives the LLM commands through call_command against a FakeApp, with a LoopbackHttpServer
 * standing in for the remote API. A chat replies null at once and streams its answer to the page
 * as ai-stream events from a worker, so the test waits for all workers before reading events.
 * Argument refusals, the model list and the update check are judged from their replies alone.
 */
#include "lib/commands/ai_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "aiproxy/loopback_http_server.hpp"
#include "aiproxy/recording_sink.hpp"
#include "lib/commands/call_command.hpp"
#include "lib/fake_app.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
using test::http_head;
using test::http_response;
using test::LoopbackHttpServer;
using testing::call_command;
using testing::FakeApp;

// Builds llm_chat arguments with a fixed run id and model. The messages are passed as raw JSON
// text so that malformed lists can be supplied.
std::string chat_args(const std::string& base_url, std::string_view messages) {
  return R"({"id":"run-1","baseUrl":")" + base_url + R"(","model":"m","messages":)" + std::string(messages) +
         "}";
}

TEST(AiCommands, ChatRepliesNullAndItsAnswerReachesThePageAsEvents) {
  FakeApp app;
  // One canned response: an event-stream head, then a data event carrying one delta, then the
  // [DONE] marker.
  LoopbackHttpServer server({{{http_head(200, {"Content-Type: text/event-stream", "Connection: close"})},
                              {R"(data: {"choices":[{"delta":{"content":"안녕"}}]})"
                               "\n\ndata: [DONE]\n\n",
                               5}}});
  EXPECT_EQ(
      call_command(app, "llm_chat", chat_args(server.base_url(), R"([{"role":"user","content":"hi"}])")),
      "null");
  ASSERT_TRUE(test::wait_for_chat_workers());
  // The request the server saw carries the model, stream true and the messages as given, in that
  // key order.
  EXPECT_EQ(server.request().body,
            R"({"model":"m","stream":true,"messages":[{"role":"user","content":"hi"}]})");
  // Each delta emits the text so far, then a final event repeats the whole text with done true.
  EXPECT_EQ(app.events, (std::vector<std::string>{R"(ai-stream {"id":"run-1","text":"안녕"})",
                                                  R"(ai-stream {"id":"run-1","text":"안녕","done":true})"}));
  // Nothing is left to cancel.
  EXPECT_EQ(call_command(app, "ai_cancel", R"({"id":"run-1"})"), "null");
}

TEST(AiCommands, ArgumentsAreRefusedBeforeARunStarts) {
  FakeApp app;
  // A loopback port nothing listens on, so a call that got past validation would fail rather than
  // reach a server.
  const std::string base = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port());
  const std::string prefix = "error: invalid args `messages` for command `llm_chat`: ";
  // Every case must be refused before a run starts. messages must be an array of objects with a
  // role, model is required, and apiKey may be absent or null but not a number. The run id is
  // checked by the command body itself.
  const std::pair<std::string, std::string> cases[] = {
      {chat_args(base, R"("hi")"), prefix + "invalid type: expected an array of chat messages"},
      {chat_args(base, R"([{"content":"hi"}])"), prefix + "missing field `role` at index 0"},
      {R"({"id":"r","baseUrl":"x","apiKey":null,"messages":[]})",
       "error: invalid args `model` for command `llm_chat`: command llm_chat missing required key model"},
      {R"({"id":"r","baseUrl":"x","apiKey":3,"model":"m","messages":[]})",
       "error: invalid args `apiKey` for command `llm_chat`: invalid type: integer `3`, expected a string"},
      // The body's own refusal, unchanged.
      {R"({"id":"a b","baseUrl":"x","model":"m","messages":[]})", "error: AI 실행 id가 올바르지 않습니다."},
  };
  for (const auto& [args, reply] : cases) EXPECT_EQ(call_command(app, "llm_chat", args), reply) << args;
  // No worker is left running after the refused calls.
  EXPECT_TRUE(test::wait_for_chat_workers());
  // No refused call sent any event to the page.
  EXPECT_TRUE(app.events.empty());
  // ai_cancel still requires its id.
  EXPECT_EQ(call_command(app, "ai_cancel", "{}"),
            "error: invalid args `id` for command `ai_cancel`: command ai_cancel missing required key id");
}

TEST(AiCommands, ModelListAndUpdateCheckAnswerFromTheirTasks) {
  FakeApp app;
  // An absent, null or text apiKey is accepted alike.
  for (const char* key : {"", R"(,"apiKey":null)", R"(,"apiKey":"k")"}) {
    LoopbackHttpServer server({{{http_response(200, R"({"data":[{"id":"b"},{"id":"a"}]})")}}});
    // The server lists b before a, but the reply is a then b, so the ids are reordered before
    // returning.
    EXPECT_EQ(call_command(app, "llm_models", R"({"baseUrl":")" + server.base_url() + "\"" + key + "}"),
              R"(["a","b"])")
        << key;
  }
  EXPECT_EQ(call_command(app, "llm_models", R"({"apiKey":"k"})"),
            "error: invalid args `baseUrl` for command `llm_models`: command llm_models missing required key "
            "baseUrl");

  // Two rounds, each against a fresh server, must give the same reply.
  for (int i = 0; i < 2; ++i) {
    LoopbackHttpServer server(
        {{{http_response(200, R"({"updateAvailable":true,"latestVersion":"9.0.0"})")}}});
    ::setenv("BRELLOWMARSH_UPDATE_URL", (server.base_url() + "/update").c_str(), 1);
    const std::string reply = call_command(app, "check_update", R"({"version":"1.0.0"})");
    ::unsetenv("BRELLOWMARSH_UPDATE_URL");
    // Fields the server left out come back as null.
    EXPECT_EQ(
        reply,
        R"({"updateAvailable":true,"latestVersion":"9.0.0","notes":null,"pageUrl":null,"setupUrl":null})");
  }
  // A number for version is refused with the usual type error.
  EXPECT_EQ(call_command(app, "check_update", R"({"version":1})"),
            "error: invalid args `version` for command `check_update`: invalid type: integer `1`, expected a "
            "string");
}

}  // namespace
}  // namespace bm
