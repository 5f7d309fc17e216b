#include "lib/commands/ai_commands.hpp"

#include "aiproxy/ai_runs.hpp"
#include "aiproxy/llm_chat.hpp"
#include "aiproxy/llm_models.hpp"
#include "aiproxy/update_check.hpp"
#include "lib/commands/command_reply.hpp"

namespace bm {
namespace {

using Text = std::string;
using OptionalText = std::optional<std::string>;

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

std::shared_ptr<aiproxy::EventSink> page_event_sink(AppHandle& app) {
  return std::make_shared<AppEventSink>(app);
}

CommandReply check_update_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text version) { return aiproxy::check_update_task(version); }, a.text("version"));
}

CommandReply llm_models_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text base_url, OptionalText api_key) { return aiproxy::llm_models(base_url, api_key); },
                   a.text("baseUrl"), a.text_or_null("apiKey"));
}

CommandReply llm_chat_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text id, Text base_url, OptionalText api_key, Text model, boost::json::value raw) -> CommandReply {
        // The messages' own shape is part of the argument: a wrong one is refused like a wrong type.
        auto messages = aiproxy::decode_chat_messages(raw);
        if (!messages) return a.invalid("messages", messages.error());
        return aiproxy::llm_chat({std::move(id), std::move(base_url), std::move(api_key), std::move(model),
                                  std::move(messages).value()},
                                 page_event_sink(app));
      },
      a.text("id"), a.text("baseUrl"), a.text_or_null("apiKey"), a.text("model"), a.value("messages"));
}

CommandReply ai_cancel_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text id) { return aiproxy::ai_cancel(id); }, a.text("id"));
}

}  // namespace bm
