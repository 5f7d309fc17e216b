/*
 * Starts a streamed chat run and delivers its answer as events. llm_chat checks the run id and
 * model, builds a POST to the endpoint's /chat/completions, registers the run's stop flag with
 * ai_runs and hands the run to a detached worker thread. The worker feeds each body piece to a
 * ChatStreamReader, which emits a progress payload when the answer grows, and the run ends with
 * one failure or final payload. The registry entry and the worker share the stop flag, and
 * g_running_workers counts each thread from just before its creation until it has released its
 * run.
 */
#include "aiproxy/llm_chat.hpp"

#include <pthread.h>

#include <boost/json/object.hpp>

#include <atomic>

#include "aiproxy/ai_runs.hpp"
#include "aiproxy/chat_stream.hpp"
#include "aiproxy/http_client.hpp"
#include "aiproxy/stream_payload.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"

namespace bm::aiproxy {
namespace {

namespace bj = boost::json;

// The stack size set on every worker thread's creation attributes.
constexpr std::size_t kWorkerStackBytes = 2 * 1024 * 1024;

// Raised before a thread is created, lowered when it ends or when creation fails; read by
// running_chat_workers.
std::atomic<std::size_t> g_running_workers{0};

// Everything one run needs, owned by its worker thread.
struct ChatRun {
  std::string id;
  HttpRequest request;
  StopFlag stop;
  std::shared_ptr<EventSink> sink;
};

void run_chat(ChatRun& run) {
  EventSink& sink = *run.sink;
  // The reader and the exchange poll the same stop flag, so a cancel ends reading between lines
  // and also while the peer sends nothing.
  ChatStreamReader reader(
      [&run] { return run.stop->load(); },
      [&](const std::string& so_far) { emit_ai_stream(sink, progress_payload(run.id, so_far)); });
  std::optional<std::string> error;
  const HttpExchange exchange = http_exchange(
      run.request, [&reader](std::string_view chunk) { return reader.feed(chunk); },
      [&run] { return run.stop->load(); });
  // A failed request wins over anything the reader recorded. A broken-off body drops the reader's
  // pending line and fails the run; only a clean end lets a last line without a line feed count.
  if (exchange.failure) {
    error = describe_http_error(*exchange.failure);
  } else if (exchange.read_error) {
    reader.fail_read();
  } else {
    reader.finish();
  }
  if (!error) error = reader.error();

  // Whoever takes the entry decides: a cancel that got there first makes this a stopped run.
  const bool registered = ai_runs().take(run.id) != nullptr;
  // Once the entry is taken, no cancel can reach this run any more. The checks go in this order:
  // stopped, then a recorded error, then a blank answer. A stopped run therefore reports only that
  // it stopped, even when text had arrived.
  if (!registered || run.stop->load()) {
    emit_ai_stream(sink, failure_payload(run.id, kStoppedText));
  } else if (error) {
    emit_ai_stream(sink, failure_payload(run.id, *error));
  } else if (utf8::trim(reader.answer()).empty()) {
    emit_ai_stream(sink, failure_payload(run.id, kEmptyAnswerText));
  } else {
    // Reasoning sections are removed before trimming, and the final payload carries the whole
    // answer, not only the last delta.
    const std::string answer = strip_reasoning(reader.answer());
    emit_ai_stream(sink, final_payload(run.id, utf8::trim(answer)));
  }
}

void* chat_worker(void* arg) {
  // Takes the run over from start_worker. The run, and with it the worker's share of the sink, is
  // destroyed before the counter drops. Code that waits for running_chat_workers() to reach zero
  // then finds no run still holding them.
  std::unique_ptr<ChatRun> run(static_cast<ChatRun*>(arg));
  run_chat(*run);
  run.reset();
  g_running_workers.fetch_sub(1);
  return nullptr;
}

// A detached thread with a fixed stack; the run is handed over only when the thread exists.
Status start_worker(std::unique_ptr<ChatRun> run) {
  pthread_attr_t attr;
  if (const int e = pthread_attr_init(&attr); e != 0) return make_error(os_error_text(e));
  pthread_attr_setstacksize(&attr, kWorkerStackBytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Counted before pthread_create because the new thread may finish and decrement before this
  // function goes on. Counting afterwards could let the counter wrap below zero.
  g_running_workers.fetch_add(1);
  pthread_t thread;
  const int e = pthread_create(&thread, &attr, &chat_worker, run.get());
  pthread_attr_destroy(&attr);
  // No thread holds the run here: the counter is lowered again, and the unique_ptr still deletes
  // the run when this function returns.
  if (e != 0) {
    g_running_workers.fetch_sub(1);
    return make_error(os_error_text(e));
  }
  (void)run.release();  // now owned by the thread
  return {};
}

}  // namespace

// Stops at the first bad element, and every error names its index: [{"role":"user"}] gives
// "missing field `content` at index 0". Extra keys are ignored, and content is copied as any JSON
// value.
Result<std::vector<ChatMessage>> decode_chat_messages(const bj::value& messages) {
  const auto* array = messages.if_array();
  if (array == nullptr) return make_error("invalid type: expected an array of chat messages");
  std::vector<ChatMessage> out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    const std::string at = " at index " + std::to_string(i);
    const auto* obj = (*array)[i].if_object();
    if (obj == nullptr) return make_error("invalid type: expected a chat message object" + at);
    const auto* role = obj->if_contains("role");
    if (role == nullptr) return make_error("missing field `role`" + at);
    if (!role->is_string()) return make_error("invalid type for `role`: expected a string" + at);
    const auto* content = obj->if_contains("content");
    if (content == nullptr) return make_error("missing field `content`" + at);
    out.push_back({std::string(role->get_string()), *content});
  }
  return out;
}

std::string chat_request_body(std::string_view model, const std::vector<ChatMessage>& messages) {
  bj::array list;
  list.reserve(messages.size());
  for (const auto& m : messages) list.push_back(bj::object{{"role", m.role}, {"content", m.content}});
  return json::compact(bj::object{{"model", model}, {"stream", true}, {"messages", std::move(list)}});
}

Result<bj::value> llm_chat(LlmChatArgs args, std::shared_ptr<EventSink> sink) {
  if (!is_valid_run_id(args.id)) return make_error(std::string(kInvalidRunIdText));
  const std::string_view model = utf8::trim(args.model);
  if (model.empty()) return make_error(std::string(kNoModelText));

  auto run = std::make_unique<ChatRun>();
  run->id = args.id;
  run->stop = std::make_shared<std::atomic<bool>>(false);
  run->sink = std::move(sink);
  run->request.url = endpoint_url(args.base_url, "/chat/completions");
  run->request.headers = {"Content-Type: application/json", "Accept: text/event-stream"};
  if (auto auth = bearer_header(args.api_key)) run->request.headers.push_back(std::move(*auth));
  run->request.post_body = chat_request_body(model, args.messages);

  // Registered before the thread starts so that a cancel can find the run at once. If the thread
  // cannot start, the entry is taken back and no event follows.
  ai_runs().register_run(args.id, std::make_unique<StopFlagRun>(run->stop));
  if (Status started = start_worker(std::move(run)); !started.ok()) {
    (void)ai_runs().take(args.id);
    return make_error("AI 요청을 시작하지 못했습니다: " + started.error());
  }
  return bj::value(nullptr);
}

std::size_t running_chat_workers() { return g_running_workers.load(); }

}  // namespace bm::aiproxy
