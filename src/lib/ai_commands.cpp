/*
 * Turns the page's commands for update checks, model listing, chat and cancellation into calls of
 * the aiproxy library. Each command reads and checks its arguments first, and returns the first
 * argument error before anything runs. Chat runs send their events to the page through a sink that
 * wraps the application handle.
 */
#include "lib/ai_commands.hpp"

#include "aiproxy/ai_runs.hpp"
#include "aiproxy/llm_chat.hpp"
#include "aiproxy/llm_models.hpp"
#include "aiproxy/update_check.hpp"
#include "lib/command_reply.hpp"

namespace bm {
namespace {

// Adapts the shell's event emitter to the sink interface that the runs report through.
class AppEventSink final : public aiproxy::EventSink {
 public:
  explicit AppEventSink(AppHandle& app) : app_(app) {}
  // A run goes on whether or not the page could be reached.
  void emit(std::string_view event, const boost::json::value& payload) override {
    (void)app_.emit(event, payload);
  }

 private:
  // The handle lives as long as the process, longer than any run's worker.
  AppHandle& app_;
};

}  // namespace

// Each call makes a new sink, and the sink holds only a reference to the handle.
std::shared_ptr<aiproxy::EventSink> page_event_sink(AppHandle& app) {
  return std::make_shared<AppEventSink>(app);
}

CommandReply check_update_command(AppHandle&, const CommandArgs& a) {
  auto version = a.text("version");
  if (!version) return make_error(version.error());
  return aiproxy::check_update_task(*version);
}

CommandReply llm_models_command(AppHandle&, const CommandArgs& a) {
  auto base_url = a.text("baseUrl");
  if (!base_url) return make_error(base_url.error());
  // The API key is read with text_or_null, unlike the base URL, which must be text.
  auto api_key = a.text_or_null("apiKey");
  if (!api_key) return make_error(api_key.error());
  return aiproxy::llm_models(*base_url, *api_key);
}

CommandReply llm_chat_command(AppHandle& app, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  auto base_url = a.text("baseUrl");
  if (!base_url) return make_error(base_url.error());
  auto api_key = a.text_or_null("apiKey");
  if (!api_key) return make_error(api_key.error());
  auto model = a.text("model");
  if (!model) return make_error(model.error());
  auto raw_messages = a.value("messages");
  if (!raw_messages) return make_error(raw_messages.error());
  // The messages are first taken as raw JSON, then decoded; a decoding failure is reported through
  // a.invalid under the messages argument.
  auto messages = aiproxy::decode_chat_messages(*raw_messages);
  if (!messages) return a.invalid("messages", messages.error());
  // The moved values must follow the request's field order: id, base URL, key, model, messages.
  return aiproxy::llm_chat({std::move(id).value(), std::move(base_url).value(), std::move(api_key).value(),
                            std::move(model).value(), std::move(messages).value()},
                           page_event_sink(app));
}

CommandReply ai_cancel_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  return aiproxy::ai_cancel(*id);
}

}  // namespace bm
