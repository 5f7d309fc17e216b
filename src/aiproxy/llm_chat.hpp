#pragma once
// Command `llm_chat`: a streamed answer from any chat-completions endpoint. The command registers
// the run and starts its worker thread, then replies null; the answer reaches the page as
// `ai-stream` events (see stream_payload.hpp), ending with exactly one final payload.
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aiproxy/event_sink.hpp"
#include "platform/result.hpp"

namespace bm::aiproxy {

struct ChatMessage {
  std::string role;
  boost::json::value content;  // a text or the page's array of content parts, passed on unchanged
};

// The `messages` argument: an array of objects with a text `role` and any `content` (other keys
// ignored). The error is the reader's description, for the dispatcher's argument-error text.
Result<std::vector<ChatMessage>> decode_chat_messages(const boost::json::value& messages);

struct LlmChatArgs {
  std::string id;
  std::string base_url;
  std::optional<std::string> api_key;
  std::string model;
  std::vector<ChatMessage> messages;
};

inline constexpr std::string_view kNoModelText = "모델을 먼저 골라 주세요 (설정 › AI).";
inline constexpr std::string_view kEmptyAnswerText = "AI 응답이 비어 있습니다.";

// Replies null once the worker runs; on an error nothing was registered and no event follows.
Result<boost::json::value> llm_chat(LlmChatArgs args, std::shared_ptr<EventSink> sink);

// The compact request body: {"model","stream":true,"messages":[{"role","content"}...]}.
std::string chat_request_body(std::string_view model, const std::vector<ChatMessage>& messages);

// Workers still running (they are detached); lets tests and shutdown code wait for them.
std::size_t running_chat_workers();

}  // namespace bm::aiproxy
