/*
 * Tests the chat path that runs an outside AI command-line tool for one request. cli_chat_plan
 * turns a tool name, prompt and pictures into the tool's arguments and standard input. ai_cli_chat
 * saves data-URL pictures, starts a tool scripted by FakeHome, and streams its output to a sink as
 * payloads that each carry the whole text so far, the last marked done or carrying an error. The
 * helper chat() waits for that last payload and for the reader threads, so each test sees the
 * complete stream. Cancellation, refusals that happen before anything is written or started, and
 * login hints are checked too.
 */
#include "aiproxy/agent_chat.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "aiproxy/agent_tools.hpp"
#include "aiproxy/ai_runs.hpp"
#include "aiproxy/recording_sink.hpp"
#include "platform/json.hpp"
#include "support/fake_home.hpp"

namespace bm::aiproxy {
namespace {

using bm::testing::FakeHome;
namespace fs = std::filesystem;
using Images = std::optional<std::vector<std::string>>;

const std::string kPng = "data:image/png;base64,iVBORw==";  // bytes 89 50 4E 47

// Compacted text makes each expectation an exact string, key order included.
std::vector<std::string> payloads(test::RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& p : sink.payloads()) out.push_back(json::compact(p));
  return out;
}

// Starts a chat and waits for its final payload and its reader.
std::vector<std::string> chat(const std::string& tool, const std::string& prompt,
                              Images images = std::nullopt, const std::string& id = "a1") {
  auto sink = std::make_shared<test::RecordingSink>();
  auto r = ai_cli_chat({id, tool, prompt, std::move(images)}, sink);
  EXPECT_TRUE(r.ok()) << r.error();
  if (!r.ok()) return {};
  EXPECT_TRUE(sink->wait_final());
  // The final payload can arrive while readers still run, so this polls up to 500 × 10 ms, about 5
  // s, for their count to reach zero.
  for (int i = 0; i < 500 && running_cli_chat_readers() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return payloads(*sink);
}

// Pictures are saved here as `<run id>-<index>.<ext>`, where index is the entry's position in the
// images list, counting entries that are not data URLs.
fs::path img_dir(const FakeHome& h) { return h.runtime() / "brellowmarsh-chat" / "img"; }

TEST(CliChatPlan, ArgumentsAndInputPerTool) {
  std::vector<fs::path> saved{"/c/img/a-1.png", "/c/img/a-2.jpg"};
  // With no images list, Claude gets plain text arguments and the bare prompt on standard input.
  auto claude = cli_chat_plan("claude", "hi", std::nullopt, {});
  EXPECT_EQ(claude.args, (std::vector<std::string>{"-p", "--output-format", "stream-json", "--verbose",
                                                   "--include-partial-messages", "--max-turns", "1"}));
  EXPECT_EQ(claude.input, "hi");

  // A list of entries that are no data URLs still selects the JSON input form.
  auto claude_json = cli_chat_plan("claude", "hi", Images{{"http://x/y.png"}}, {});
  EXPECT_EQ(claude_json.args[1], "--input-format");
  EXPECT_EQ(claude_json.input,
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hi"}]}})"
            "\n");
  // The non-data entry "x" is dropped, and kPng becomes a base64 image block whose media type
  // comes from the URL.
  auto claude_img = cli_chat_plan("claude", "hi", Images{{"x", kPng}}, {});
  EXPECT_EQ(claude_img.input,
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hi"},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBORw=="}}]}})"
            "\n");

  // Codex gets one `-i <path>` per saved path and reads the prompt from standard input, which the
  // trailing "-" asks for.
  auto codex = cli_chat_plan("codex", "hi", Images{{"x", kPng, kPng}}, saved);
  EXPECT_EQ(codex.args, (std::vector<std::string>{"exec", "--skip-git-repo-check", "--ephemeral", "-s",
                                                  "read-only", "--color", "never", "-i", "/c/img/a-1.png",
                                                  "-i", "/c/img/a-2.jpg", "-"}));
  EXPECT_EQ(codex.input, "hi");

  auto gemini = cli_chat_plan("gemini", "hi", Images{{kPng, kPng}}, saved);
  EXPECT_EQ(gemini.args, (std::vector<std::string>{"-p", ".", "-o", "text", "--approval-mode", "plan"}));
  // Gemini gets the saved paths as `@` lines after a heading; with no saved paths (next line) its
  // input is the bare prompt.
  EXPECT_EQ(gemini.input, "hi\n\n첨부한 그림:\n@/c/img/a-1.png\n@/c/img/a-2.jpg");
  EXPECT_EQ(cli_chat_plan("gemini", "hi", Images{{"x"}}, {}).input, "hi");
}

TEST(AiCliChat, CodexStreamsLinesAndGetsSavedPictures) {
  FakeHome h;
  // The script prints three lines, with `\n`, then `\r\n`, then no final newline, and exits 1.
  // Each line extends the text, the `\r` is dropped, and the unterminated last line still arrives.
  h.recording_tool("codex", "printf 'one\\ntwo\\r\\nthree'\nexit 1\n", true);
  auto got = chat("codex", "prompt", Images{{"https://not/a/data/url", kPng}}, "run-7");
  // The picture is index 1 because the https entry before it took index 0 but was not saved.
  const std::string picture = (img_dir(h) / "run-7-1.png").string();
  EXPECT_EQ(
      FakeHome::read(h.log("codex")),
      "exec\n--skip-git-repo-check\n--ephemeral\n-s\nread-only\n--color\nnever\n-i\n" + picture + "\n-\n");
  EXPECT_EQ(FakeHome::read(h.root() / "codex.in"), "prompt");
  EXPECT_EQ(FakeHome::read(picture), "\x89PNG");
  struct stat st {};
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  // The saved picture must be readable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The exit code plays no part once there is an answer.
  EXPECT_EQ(got,
            (std::vector<std::string>{R"({"id":"run-7","text":"one"})", R"({"id":"run-7","text":"one\ntwo"})",
                                      R"({"id":"run-7","text":"one\ntwo\nthree"})",
                                      R"({"id":"run-7","text":"one\ntwo\nthree","done":true})"}));
}

TEST(AiCliChat, ClaudeStreamsDeltasAndEndsWithTheResultLine) {
  FakeHome h;
  const std::string out =
      R"({"type":"system"})"
      "\n"
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"Hel"}}})"
      "\n"
      "not json\n"
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"input_json_delta","text":"x"}}})"
      "\n"
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"lo"}}})"
      "\n"
      R"({"type":"result","is_error":false,"result":"  Hello!  "})"
      "\n";
  // Only `text_delta` deltas add text; the system line, the non-JSON line and the
  // `input_json_delta` are skipped. The result line's text, trimmed, becomes the final "Hello!"
  // with done.
  FakeHome::write(h.root() / "claude.out", out);
  h.recording_tool("claude", "cat '" + (h.root() / "claude.out").string() + "'\n", true);
  auto got = chat("claude", "hi", Images{{kPng}});
  EXPECT_EQ(got, (std::vector<std::string>{R"({"id":"a1","text":"Hel"})", R"({"id":"a1","text":"Hello"})",
                                           R"({"id":"a1","text":"Hello!","done":true})"}));
  // An image was given, so the input is a JSON user message rather than the bare prompt.
  EXPECT_EQ(FakeHome::read(h.root() / "claude.in").substr(0, 28), R"({"type":"user","message":{"r)");
  EXPECT_TRUE(fs::exists(img_dir(h) / "a1-0.png"));  // saved for every tool
}

TEST(AiCliChat, FailuresSayWhyTheToolGaveNoAnswer) {
  // Each case runs in a fresh FakeHome and expects the error as the last payload. An "Invalid API
  // key" result maps to the login hint. An error result with no text gives the generic message.
  // Eight standard-error lines keep only the last five. Exit 0 with no output gives "did not
  // answer". A whitespace-only answer counts as none, so a 401 on standard error gives Codex's
  // login hint.
  struct Case {
    const char* tool;
    std::string body;
    std::string error;
  } cases[] = {
      {"claude", R"(echo '{"type":"result","is_error":true,"result":"Invalid API key · Please run /login"}')",
       "Claude Code 에 로그인되어 있지 않습니다. 터미널에서 claude 를 실행해 로그인해 주세요."},
      {"claude", R"(echo '{"type":"result","is_error":true}')", "Claude Code 오류"},
      {"gemini", "for i in 1 2 3 4 5 6 7 8; do echo \"line $i\" >&2; done\n",
       "line 4\nline 5\nline 6\nline 7\nline 8"},
      {"gemini", "exit 0\n", "gemini 가 응답하지 않았습니다."},
      {"codex", "echo '   ' \necho 'Error: 401 Unauthorized' >&2\nexit 1\n",
       "Codex 에 로그인되어 있지 않습니다. 터미널에서 codex login 을 실행해 주세요."},
      // The error output arrives after the answer's end: it is still waited for.
      {"codex", "exec 1>&-\nsleep 0.3\necho 'please log in' >&2\n",
       "Codex 에 로그인되어 있지 않습니다. 터미널에서 codex login 을 실행해 주세요."},
  };
  for (const auto& c : cases) {
    FakeHome h;
    h.script(c.tool, c.body);
    auto got = chat(c.tool, "p");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), json::compact(boost::json::object{{"id", "a1"}, {"error", c.error}})) << c.body;
  }
}

TEST(AiCliChat, GeminiGetsItsPicturesAsAttachmentLines) {
  FakeHome h;
  h.recording_tool("gemini", "echo answer\n", true);
  // The webp keeps its extension, while the gif is expected to be saved with `.jpg`.
  const std::string webp = "data:image/webp;base64,AAAA", gif = "data:image/gif;base64,AAAA";
  auto got = chat("gemini", "look", Images{{webp, gif}}, "g1");
  EXPECT_EQ(FakeHome::read(h.root() / "gemini.in"), "look\n\n첨부한 그림:\n@" +
                                                        (img_dir(h) / "g1-0.webp").string() + "\n@" +
                                                        (img_dir(h) / "g1-1.jpg").string());
  EXPECT_EQ(got.back(), R"({"id":"g1","text":"answer","done":true})");
}

TEST(AiCliChat, CancelEndsTheWholeProcessGroup) {
  FakeHome h;
  const auto pids = h.root() / "pids";
  // The script backgrounds a long sleep and records both its own pid and the sleeper's. It prints
  // one line and then waits, so the test can cancel while both run.
  h.script("codex", "sleep 30 &\necho $$ $! > '" + pids.string() + "'\necho partial\nwait\n");
  auto sink = std::make_shared<test::RecordingSink>();
  ASSERT_TRUE(ai_cli_chat({"c1", "codex", "p", std::nullopt}, sink).ok());
  ASSERT_TRUE(sink->wait_for(1));
  int tool = 0, sleeper = 0;
  ASSERT_EQ(std::sscanf(FakeHome::read_eventually(pids).c_str(), "%d %d", &tool, &sleeper), 2);
  ASSERT_TRUE(ai_cancel("c1").ok());
  ASSERT_TRUE(sink->wait_final());
  EXPECT_EQ(payloads(*sink), (std::vector<std::string>{R"({"id":"c1","text":"partial"})",
                                                       R"({"id":"c1","error":"멈췄습니다."})"}));
  // Both processes must be gone within 300 × 10 ms = 3 s, so the signal reached the whole process
  // group and not only the tool.
  for (int i = 0; i < 300 && (testing::process_alive(tool) || testing::process_alive(sleeper)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing::process_alive(tool));
  EXPECT_FALSE(testing::process_alive(sleeper));
}

TEST(AiCliChat, RefusesBeforeAnythingIsWrittenOrStarted) {
  FakeHome h;
  auto sink = std::make_shared<test::RecordingSink>();
  h.recording_tool("codex", "echo hi\n");
  // Tool names match exactly, so "Codex" is refused. A run id with path segments is refused before
  // the picture folder exists.
  EXPECT_EQ(ai_cli_chat({"a1", "Codex", "p", std::nullopt}, sink).error(), kUnknownToolText);
  EXPECT_EQ(ai_cli_chat({"../../x", "codex", "p", Images{{kPng}}}, sink).error(), kInvalidRunIdText);
  EXPECT_FALSE(fs::exists(img_dir(h)));
  // Malformed base64 fails before the tool starts, so no argument log appears.
  EXPECT_FALSE(ai_cli_chat({"a1", "codex", "p", Images{{"data:image/png;base64,@@@@"}}}, sink).ok());
  EXPECT_FALSE(fs::exists(h.log("codex")));

  // A planted link in the picture folder is not followed.
  fs::create_directories(img_dir(h));
  // An existing link at the picture's path makes the run fail, and nothing is written through it.
  fs::create_symlink(h.root() / "target", img_dir(h) / "a2-0.png");
  EXPECT_FALSE(ai_cli_chat({"a2", "codex", "p", Images{{kPng}}}, sink).ok());
  EXPECT_FALSE(fs::exists(h.root() / "target"));

  // A tool that cannot be started is reported through the result, with the OS error text, and no
  // payload is sent.
  auto missing = ai_cli_chat({"a3", "gemini", "p", std::nullopt}, sink);
  EXPECT_EQ(missing.error(), "gemini 를 실행하지 못했습니다: No such file or directory (os error 2)");
  EXPECT_TRUE(sink->payloads().empty());
}

TEST(CliLoginHint, MarkersAreFoundInAnyCase) {
  // Markers match in any case ("LOG IN", "API_KEY"); a rate-limit message is not read as a login
  // problem.
  EXPECT_TRUE(cli_login_hint("gemini", "Please LOG IN first"));
  EXPECT_TRUE(cli_login_hint("codex", "missing API_KEY"));
  EXPECT_FALSE(cli_login_hint("codex", "rate limited"));
}

}  // namespace
}  // namespace bm::aiproxy
