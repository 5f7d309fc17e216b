#pragma once
// The AI requests over HTTP (chat, model list, cancel) and the update check.
#include <memory>

#include "aiproxy/event_sink.hpp"
#include "lib/commands/commands.hpp"

namespace bm {

// Sends a run's events to the page through the application handle.
std::shared_ptr<aiproxy::EventSink> page_event_sink(AppHandle& app);

CommandReply check_update_command(AppHandle& app, const CommandArgs& args);
CommandReply llm_models_command(AppHandle& app, const CommandArgs& args);
CommandReply llm_chat_command(AppHandle& app, const CommandArgs& args);
CommandReply ai_cancel_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
