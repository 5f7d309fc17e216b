/*
 * Tests llm_chat, the streaming chat run: a loopback server plays scripted event-stream responses,
 * a RecordingSink collects the ai-stream payloads, and each test compares them as compact JSON. A
 * run emits progress payloads carrying the text so far under its id, then one final payload with
 * done or error. Tests wait for the final payload and for the chat workers before checking. They
 * cover the request format, argument checks, reasoning removal, cancellation through ai_cancel,
 * and the registry ai_cancel takes runs from.
 */
#include "aiproxy/llm_chat.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>

#include "aiproxy/ai_runs.hpp"
#include "aiproxy/chat_stream.hpp"
#include "aiproxy/loopback_http_server.hpp"
#include "aiproxy/recording_sink.hpp"
#include "platform/json.hpp"

namespace bm::aiproxy {
namespace {

namespace bj = boost::json;
using test::chunk;
using test::http_head;
using test::kLastChunk;
using test::LoopbackHttpServer;
using test::RecordingSink;
using test::ServerScript;
using test::Write;

// One "data:" line carrying a content delta.
std::string delta(std::string_view content) {
  // The content goes through the JSON serialiser, so quotes and non-ASCII text are escaped; no
  // line ending is added, and callers append their own.
  return "data: " +
         json::compact(bj::object{{"choices", bj::array{bj::object{{"delta", {{"content", content}}}}}}});
}

// kChunked ends with the last chunk and kCloseDelimited ends when the server closes. kChunkedCut
// never sends the last chunk, which the client sees as a body cut short.
enum class Framing { kChunked, kCloseDelimited, kChunkedCut };

// A 200 event-stream response whose body pieces are written one by one, a few milliseconds
// apart, so that each normally reaches the client in its own read.
ServerScript stream_script(Framing framing, const std::vector<std::string>& pieces) {
  ServerScript s;
  if (framing == Framing::kCloseDelimited) {
    s.writes.push_back({http_head(200, {"Content-Type: text/event-stream", "Connection: close"})});
  } else {
    s.writes.push_back({http_head(200, {"Content-Type: text/event-stream", "Transfer-Encoding: chunked"})});
  }
  for (const auto& p : pieces) {
    // Chunked framings wrap each piece as one chunk; close-delimited writes it raw.
    s.writes.push_back({framing == Framing::kCloseDelimited ? p : chunk(p), 5});
  }
  // Only kChunked sends the terminating chunk.
  if (framing == Framing::kChunked) s.writes.push_back({std::string(kLastChunk), 5});
  return s;
}

// The expected payload shapes: progress has the id and the whole text so far, done adds done true,
// and failure has the id and the error. Key order matters, since payloads are compared as text.
std::string progress(std::string_view id, std::string_view text) {
  return json::compact(bj::object{{"id", id}, {"text", text}});
}
std::string done(std::string_view id, std::string_view text) {
  return json::compact(bj::object{{"id", id}, {"text", text}, {"done", true}});
}
std::string failure(std::string_view id, std::string_view error) {
  return json::compact(bj::object{{"id", id}, {"error", error}});
}

std::vector<std::string> compact_all(const std::vector<bj::value>& payloads) {
  std::vector<std::string> out;
  for (const auto& p : payloads) out.push_back(json::compact(p));
  return out;
}

std::vector<ChatMessage> hello() { return {{"user", "안녕"}}; }

// Pairs the request the server recorded with the payloads the sink received.
struct ChatRun {
  test::RecordedRequest request;
  std::vector<std::string> payloads;
};

// Starts one run against `base_url` and waits for its final payload and its worker.
std::vector<std::string> chat_at(const std::string& id, const std::string& base_url,
                                 std::optional<std::string> key = std::nullopt) {
  // The sink is held through a shared pointer and handed to the run, whose worker emits into it
  // after llm_chat returns.
  auto sink = std::make_shared<RecordingSink>();
  auto started = llm_chat({id, base_url, std::move(key), "m", hello()}, sink);
  EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
  EXPECT_TRUE(sink->wait_final());
  // Waiting for the workers as well as the final payload ensures nothing more is emitted after the
  // checks, and the next case starts with no workers running.
  EXPECT_TRUE(test::wait_for_chat_workers());
  // Every payload must be sent under the event name ai-stream.
  for (const auto& name : sink->event_names()) EXPECT_EQ(name, "ai-stream");
  return compact_all(sink->payloads());
}

ChatRun chat_with(ServerScript script, const std::string& id, const std::string& base_suffix = "/v1",
                  std::optional<std::string> key = std::nullopt) {
  // The server lives only for this call, so its recorded request is copied out before it is
  // destroyed.
  LoopbackHttpServer server(std::move(script));
  auto payloads = chat_at(id, server.base_url() + base_suffix, std::move(key));
  return {server.request(), std::move(payloads)};
}

// progress lists the expected text after each delta; exactly one of done and error is set.
struct StreamCase {
  const char* name;
  Framing framing;
  std::vector<std::string> pieces;
  std::vector<std::string> progress;
  std::optional<std::string> done;
  std::optional<std::string> error;
};

TEST(LlmChat, ServerSentEventsBecomeProgressAndOneFinalPayload) {
  const std::string done_line = "data: [DONE]\n\n";
  // Lines end at LF or CRLF, and comment, event, id and retry lines are ignored. A data value that
  // trims to [DONE] ends the answer; uppercase, indented or colon-less forms are skipped. Data
  // that is not JSON or carries no text content emits nothing. An error object with a text message
  // fails the run, while a text error is ignored. Invalid UTF-8 or a cut body gives the connection
  // message. An all-blank answer fails as empty. Think sections stay in progress but are removed
  // from done.
  const StreamCase cases[] = {
      {"plain lines and [DONE]",
       Framing::kChunked,
       {delta("안녕") + "\n\n", delta("하세요") + "\n\n", done_line},
       {"안녕", "안녕하세요"},
       "안녕하세요",
       {}},
      {"CRLF, comments, event names and ids",
       Framing::kCloseDelimited,
       {": keep-alive\r\n\r\nevent: message\r\nid: 7\r\n" + delta("a") + "\r\n\r\nretry: 10\r\n",
        delta("b") + "\r\n\r\n", "data: [DONE]\r\n\r\n"},
       {"a", "ab"},
       "ab",
       {}},
      {"data:[DONE] with nothing between",
       Framing::kCloseDelimited,
       {delta("a") + "\n", "data:[DONE]\n", delta("b") + "\n"},
       {"a"},
       "a",
       {}},
      {"[DONE] with blanks around",
       Framing::kCloseDelimited,
       {delta("a") + "\n", "data:   [DONE]  \n", delta("b") + "\n"},
       {"a"},
       "a",
       {}},
      {"[DONE] in capitals or indented is skipped",
       Framing::kCloseDelimited,
       {delta("a") + "\n", "DATA: [DONE]\n data: [DONE]\ndata [DONE]\n", delta("b") + "\n"},
       {"a", "ab"},
       "ab",
       {}},
      {"no [DONE]: the end of the body ends the answer",
       Framing::kChunked,
       {delta("a") + "\n\n"},
       {"a"},
       "a",
       {}},
      {"a last line without line feed counts", Framing::kCloseDelimited, {delta("a")}, {"a"}, "a", {}},
      {"empty, null and content-less deltas emit nothing",
       Framing::kChunked,
       {delta("") + "\n",
        R"(data: {"choices":[{"delta":{"content":null}}]})"
        "\n",
        R"(data: {"choices":[{"delta":{"role":"assistant"}}]})"
        "\n",
        R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})"
        "\n",
        R"(data: {"choices":[]})"
        "\n",
        R"(data: {"usage":{"total_tokens":3}})"
        "\n",
        delta("x") + "\n"},
       {"x"},
       "x",
       {}},
      {"text that is not JSON is skipped",
       Framing::kChunked,
       {"data: {oops\n", "data: 42\n", "data:\n", delta("a") + "\n"},
       {"a"},
       "a",
       {}},
      {"an error object after some text fails the run",
       Framing::kChunked,
       {delta("a") + "\n\n",
        R"(data: {"error":{"message":"할당량 초과","code":429}})"
        "\n\n",
        delta("b") + "\n"},
       {"a"},
       {},
       "할당량 초과"},
      {"an error message may be empty",
       Framing::kChunked,
       {R"(data: {"error":{"message":""}})"
        "\n"},
       {},
       {},
       ""},
      {"an error that is plain text is ignored",
       Framing::kChunked,
       {R"(data: {"error":"boom"})"
        "\n",
        delta("a") + "\n"},
       {"a"},
       "a",
       {}},
      {"a Hangul character and a CR LF split between writes",
       Framing::kChunked,
       {"data: {\"choices\":[{\"delta\":{\"content\":\"\xED\x95", "\x9C\xEA\xB8\x80\"}}]}\r", "\n",
        done_line},
       {"한글"},
       "한글",
       {}},
      {"a line that is not UTF-8 breaks the run",
       Framing::kChunked,
       {delta("a") + "\n", "data: \xFF\n", delta("b") + "\n"},
       {"a"},
       {},
       "연결이 끊겼습니다."},
      {"a connection cut mid-body breaks the run",
       Framing::kChunkedCut,
       {delta("a") + "\n\n", "data: {\"cho"},
       {"a"},
       {},
       "연결이 끊겼습니다."},
      {"nothing but blanks is an empty answer",
       Framing::kChunked,
       {delta(" \n ") + "\n", done_line},
       {" \n "},
       {},
       "AI 응답이 비어 있습니다."},
      {"reasoning is kept in progress and removed from the answer",
       Framing::kChunked,
       {delta("<think>계획") + "\n", delta("</think>\n\n안녕하세요") + "\n", done_line},
       {"<think>계획", "<think>계획</think>\n\n안녕하세요"},
       "안녕하세요",
       {}},
      {"an answer that is only reasoning ends empty but done",
       Framing::kChunked,
       {delta("<think>음</think>") + "\n"},
       {"<think>음</think>"},
       "",
       {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses its own id, so a payload left over from an earlier case cannot match.
    const std::string id = "stream-" + std::to_string(n++);
    std::vector<std::string> expected;
    for (const auto& p : c.progress) expected.push_back(progress(id, p));
    // The last expected payload is done when the case has an answer, otherwise the failure with
    // its error.
    expected.push_back(c.done ? done(id, *c.done) : failure(id, *c.error));
    EXPECT_EQ(chat_with(stream_script(c.framing, c.pieces), id).payloads, expected);
  }
}

TEST(LlmChat, RequestCarriesExactHeadersAndBody) {
  struct Case {
    std::string base_suffix;
    std::optional<std::string> key;
    std::string target;
    std::optional<std::string> authorization;
  };
  // Trailing slashes of the base are dropped before /chat/completions is added. An empty or
  // all-blank key sends no Authorization header, and any other key is trimmed after Bearer.
  const Case cases[] = {
      {"/v1///", std::nullopt, "/v1/chat/completions", std::nullopt},
      {"/v1", "", "/v1/chat/completions", std::nullopt},
      {"/", " \t ", "/chat/completions", std::nullopt},
      {"", "  sk-키 \n", "/chat/completions", "Bearer sk-키"},
      // A blank at the end of the base is kept, sent encoded like any address would be.
      {"/v1 ", std::nullopt, "/v1%20/chat/completions", std::nullopt},
  };
  // The second message's content is a JSON array, which must reach the server as the same array,
  // not as text.
  const std::vector<ChatMessage> messages = {
      {"system", "너는 도우미"},
      {"user",
       bj::parse(R"([{"type":"text","text":"hi"},{"type":"image_url","image_url":{"url":"data:x"}}])")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + c.key.value_or("<null>"));
    LoopbackHttpServer server(stream_script(Framing::kChunked, {delta("ok") + "\n"}));
    auto sink = std::make_shared<RecordingSink>();
    const std::string id = "req-" + std::to_string(n++);
    // The model has blanks around it, and the body must carry it trimmed.
    ASSERT_TRUE(llm_chat({id, server.base_url() + c.base_suffix, c.key, "  gpt-4o\t", messages}, sink).ok());
    ASSERT_TRUE(sink->wait_final());
    ASSERT_TRUE(test::wait_for_chat_workers());
    const auto request = server.request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, c.target);
    std::vector<std::string> ours;
    // Only the three headers under test are collected, in the order received; an Expect header
    // must not be sent at all.
    for (const auto& [name, value] : request.headers) {
      if (name == "Content-Type" || name == "Accept" || name == "Authorization")
        ours.push_back(name + ": " + value);
      EXPECT_NE(name, "Expect");
    }
    std::vector<std::string> expected = {"Content-Type: application/json", "Accept: text/event-stream"};
    if (c.authorization) expected.push_back("Authorization: " + *c.authorization);
    EXPECT_EQ(ours, expected);
    // The body's keys come in the order model, stream, messages, and each message has role before
    // content.
    EXPECT_EQ(
        request.body,
        R"({"model":"gpt-4o","stream":true,"messages":[{"role":"system","content":"너는 도우미"},)"
        R"({"role":"user","content":[{"type":"text","text":"hi"},{"type":"image_url","image_url":{"url":"data:x"}}]}]})");
    EXPECT_EQ(compact_all(sink->payloads()).back(), done(id, "ok"));
  }
}

TEST(LlmChat, RequestFailuresEndTheRunWithTheirMessage) {
  {
    SCOPED_TRACE("status 404");
    auto run =
        chat_with({{{test::http_response(404, R"({"error":{"message":"no such model"}})")}}}, "fail-404");
    EXPECT_EQ(run.payloads, std::vector<std::string>{failure(
                                "fail-404", "주소나 모델 이름을 찾을 수 없습니다 (404). no such model")});
  }
  {
    SCOPED_TRACE("refused port");
    // A port with no listener, so the run fails on the refused connection.
    const std::string base = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + "/v1";
    EXPECT_EQ(
        chat_at("fail-refused", base),
        std::vector<std::string>{failure(
            "fail-refused",
            "연결할 수 없습니다. 로컬 AI(Ollama·LM Studio)라면 프로그램이 켜져 있는지 확인해 주세요.")});
  }
}

TEST(LlmChat, CommandFailsWithoutRegisteringForBadIdsAndBlankModels) {
  struct Case {
    std::string id;
    std::string model;
    std::optional<std::string> error;
  };
  // Valid ids are non-empty and at most 64 characters; a path, a blank and non-ASCII letters are
  // refused. A model that is blank after trimming, including one made only of the ideographic
  // space U+3000, is refused.
  const Case cases[] = {
      {"", "m", std::string(kInvalidRunIdText)},
      {std::string(65, 'a'), "m", std::string(kInvalidRunIdText)},
      {"../etc", "m", std::string(kInvalidRunIdText)},
      {"a b", "m", std::string(kInvalidRunIdText)},
      {"실행", "m", std::string(kInvalidRunIdText)},
      {"ok-id", " \t\u3000", std::string(kNoModelText)},
      {"ok-id", "", std::string(kNoModelText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + "/" + c.model);
    auto sink = std::make_shared<RecordingSink>();
    // The address is never reached in these cases, because the command fails before any worker
    // starts.
    auto reply = llm_chat({c.id, "http://127.0.0.1:9/v1", std::nullopt, c.model, hello()}, sink);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), *c.error);
    EXPECT_EQ(ai_runs().take(c.id), nullptr);
    EXPECT_EQ(running_chat_workers(), 0u);
    // A refused command registers no run, starts no worker and emits nothing.
    EXPECT_TRUE(sink->payloads().empty());
  }
  EXPECT_TRUE(is_valid_run_id(std::string(64, 'Z')));
  EXPECT_TRUE(is_valid_run_id("amz3k1x9_a-0"));
}

TEST(LlmChat, MessagesArgumentNeedsRoleTextAndContent) {
  // Extra fields are ignored, and a null content is accepted.
  EXPECT_EQ(decode_chat_messages(bj::parse(R"([{"role":"user","content":null,"extra":1}])")).value().size(),
            1u);
  // Each error names the problem and the index of the bad message.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"role":"user"})", "invalid type: expected an array of chat messages"},
      {R"([{"role":"user","content":"a"},"text"])",
       "invalid type: expected a chat message object at index 1"},
      {R"([{"content":"a"}])", "missing field `role` at index 0"},
      {R"([{"role":1,"content":"a"}])", "invalid type for `role`: expected a string at index 0"},
      {R"([{"role":"user"}])", "missing field `content` at index 0"},
  };
  for (const auto& [text, error] : bad) {
    auto decoded = decode_chat_messages(bj::parse(text));
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error(), error);
  }
}

TEST(LlmChat, ReasoningSectionsAreRemovedOnlyWhenClosedInOrder) {
  // A section is removed only when <think> comes before a later </think>; the text around and
  // between sections is kept, and an unmatched or reversed tag stays.
  const std::pair<const char*, const char*> cases[] = {
      {"<think>계획</think>\n\n안녕", "\n\n안녕"},
      {"<think>1</think>between<think>2</think>after", "betweenafter"},
      {"a</think>b<think>c", "a</think>b<think>c"},
      {"a<think>b", "a<think>b"},
      {"<think>x</think>", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(strip_reasoning(in), out) << in;
}

// Cancel: the page's run ends with "멈췄습니다." once, also when the server has gone silent.
TEST(LlmChat, CancelStopsASilentStreamWithOneStoppedPayload) {
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::size_t progress_before_cancel;
  };
  // Either the server sends nothing at all, or it sends headers and one delta and then stalls;
  // cancelling must end both.
  const Case cases[] = {
      {"silent before any header", {}, 0},
      {"silent after some text",
       {{http_head(200, {"Transfer-Encoding: chunked"})}, {chunk(delta("a") + "\n\n")}},
       1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server({c.writes, /*hold_open=*/true});
    auto sink = std::make_shared<RecordingSink>();
    const std::string id = "cancel-" + std::to_string(n++);
    ASSERT_TRUE(llm_chat({id, server.base_url(), std::nullopt, "m", hello()}, sink).ok());
    // Waiting for the recorded request ensures the run has reached the server before it is
    // cancelled.
    server.request();
    ASSERT_TRUE(sink->wait_for(c.progress_before_cancel));
    const auto start = std::chrono::steady_clock::now();
    // ai_cancel returns a null JSON value whether or not it found a run.
    EXPECT_TRUE(ai_cancel(id)->is_null());
    ASSERT_TRUE(sink->wait_final());
    ASSERT_TRUE(test::wait_for_chat_workers());
    // The run must stop within two seconds even though the server never closes the connection.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    auto payloads = compact_all(sink->payloads());
    ASSERT_EQ(payloads.size(), c.progress_before_cancel + 1);
    EXPECT_EQ(payloads.back(), failure(id, "멈췄습니다."));
    EXPECT_TRUE(ai_cancel(id)->is_null());  // already gone: nothing happens
    EXPECT_EQ(sink->payloads().size(), payloads.size());
  }
}

// Whichever of the worker and ai_cancel takes the run decides; either way exactly one final
// payload ends the run and nothing follows it.
TEST(LlmChat, CancelRacingTheEndGivesExactlyOneFinalPayload) {
  int stopped = 0, answered = 0;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    LoopbackHttpServer server(
        {{{http_head(200, {"Connection: close"}) + delta("ok") + "\n\ndata: [DONE]\n\n"}}});
    auto sink = std::make_shared<RecordingSink>();
    const std::string id = "race-" + std::to_string(i);
    ASSERT_TRUE(llm_chat({id, server.base_url(), std::nullopt, "m", hello()}, sink).ok());
    // When i is divisible by 3 the cancel comes without waiting for the request. The other rounds
    // wait for it, and those with remainder 2 also sleep from 0 to 1200 microseconds, spreading
    // the cancel over the reply.
    if (i % 3 != 0) server.request();
    if (i % 3 == 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
    (void)ai_cancel(id);
    ASSERT_TRUE(sink->wait_final());
    ASSERT_TRUE(test::wait_for_chat_workers());
    const auto payloads = compact_all(sink->payloads());
    ASSERT_FALSE(payloads.empty());
    int finals = 0;
    // A final payload is one that has done or error, and exactly one must appear.
    for (const auto& p : payloads)
      finals += p.find("\"done\"") != std::string::npos || p.find("\"error\"") != std::string::npos;
    EXPECT_EQ(finals, 1);
    if (payloads.back() == failure(id, "멈췄습니다.")) {
      ++stopped;
    } else {
      EXPECT_EQ(payloads.back(), done(id, "ok"));
      ++answered;
    }
  }
  EXPECT_GT(stopped, 0);  // the cancel won at least when it came before the request
  // Which side wins the later rounds depends on timing; both outcomes are checked above.
  (void)answered;
}

TEST(LlmChat, CancelAfterTheEndLeavesTheAnswer) {
  const std::string id = "late-cancel";
  auto run = chat_with(stream_script(Framing::kChunked, {delta("끝") + "\n"}), id);
  // The run has already finished, so the cancel finds nothing and the payloads stay progress then
  // done.
  EXPECT_TRUE(ai_cancel(id)->is_null());
  EXPECT_EQ(run.payloads, (std::vector<std::string>{progress(id, "끝"), done(id, "끝")}));
}

TEST(LlmChat, RunsStreamingAtOnceKeepTheirOwnIds) {
  auto slow = [](std::string_view text) {
    return stream_script(Framing::kChunked, {delta(text) + "\n", delta(text) + "\n", delta(text) + "\n"});
  };
  // Two servers, each streaming the same digit three times.
  LoopbackHttpServer first(slow("1")), second(slow("2"));
  auto sink = std::make_shared<RecordingSink>();  // one sink, as the shell has for all windows
  ASSERT_TRUE(llm_chat({"two-a", first.base_url(), std::nullopt, "m", hello()}, sink).ok());
  ASSERT_TRUE(llm_chat({"two-b", second.base_url(), std::nullopt, "m", hello()}, sink).ok());
  // Eight payloads in all: three progress and one done for each run.
  ASSERT_TRUE(sink->wait_for(8));
  ASSERT_TRUE(test::wait_for_chat_workers());
  std::map<std::string, std::vector<std::string>> by_id;
  for (const auto& p : sink->payloads()) {
    // Payloads are grouped by id so that each run's own order can be checked, whatever the
    // interleaving.
    by_id[std::string(p.at("id").as_string())].push_back(json::compact(p));
  }
  EXPECT_EQ(by_id["two-a"], (std::vector<std::string>{progress("two-a", "1"), progress("two-a", "11"),
                                                      progress("two-a", "111"), done("two-a", "111")}));
  EXPECT_EQ(by_id["two-b"], (std::vector<std::string>{progress("two-b", "2"), progress("two-b", "22"),
                                                      progress("two-b", "222"), done("two-b", "222")}));
}

TEST(AiRuns, ReplacedEntriesAreReleasedNotStoppedAndTakenOnce) {
  AiRunRegistry runs;
  auto first = std::make_shared<std::atomic<bool>>(false);
  auto second = std::make_shared<std::atomic<bool>>(false);
  runs.register_run("x", std::make_unique<StopFlagRun>(first));
  runs.register_run("x", std::make_unique<StopFlagRun>(second));
  // Registering again under the same id drops the first run without calling stop, so its flag
  // stays false and the registry no longer holds a copy of that flag.
  EXPECT_EQ(first.use_count(), 1);  // released by the registry
  EXPECT_FALSE(first->load());
  auto taken = runs.take("x");
  ASSERT_NE(taken, nullptr);
  // take removes the entry, so a second take finds nothing.
  EXPECT_EQ(runs.take("x"), nullptr);
  taken->stop();
  // Stopping the taken run sets the second run's flag.
  EXPECT_TRUE(second->load());
}

}  // namespace
}  // namespace bm::aiproxy
