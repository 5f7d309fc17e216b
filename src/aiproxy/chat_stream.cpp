/*
 * Turns a server-sent chat stream into an answer. feed splits incoming bytes into lines, take_line
 * checks the stop callback and UTF-8, and interpret pulls text deltas from data lines, appending
 * them to answer_. Each delta reports the whole answer so far. Once a line ends the stream, or
 * finish or fail_read runs, ended_ turns later calls into no-ops.
 */
#include "aiproxy/chat_stream.hpp"

#include "platform/json.hpp"
#include "platform/utf8.hpp"

namespace bm::aiproxy {

namespace bj = boost::json;

ChatStreamReader::ChatStreamReader(std::function<bool()> stopped,
                                   std::function<void(const std::string&)> on_progress)
    : stopped_(std::move(stopped)), on_progress_(std::move(on_progress)) {}

bool ChatStreamReader::feed(std::string_view chunk) {
  if (ended_) return false;
  pending_.append(chunk);
  std::size_t start = 0;
  // A chunk may end mid-line: only complete lines are taken and the tail stays in pending_, e.g.
  // "data: a\nda" takes one line and keeps "da" for the next chunk.
  for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string_view line(pending_.data() + start, nl - start);
    // A CR before the newline is dropped, so CRLF streams read the same as LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!take_line(line)) {
      ended_ = true;
      pending_.clear();
      return false;
    }
  }
  pending_.erase(0, start);
  return true;
}

void ChatStreamReader::finish() {
  if (ended_) return;
  ended_ = true;
  if (!pending_.empty()) {
    // The last unterminated line is still interpreted; its result is ignored because the stream
    // ends either way.
    std::string last = std::move(pending_);
    (void)take_line(last);
  }
}

void ChatStreamReader::fail_read() {
  if (ended_) return;
  ended_ = true;
  pending_.clear();
  // The answer collected so far is kept; only the partial line is dropped and the lost-connection
  // text set.
  error_ = std::string(kConnectionLostText);
}

bool ChatStreamReader::take_line(std::string_view line) {
  if (stopped_()) return false;
  // Invalid UTF-8 ends the stream with the lost-connection error, so no broken text reaches
  // answer_.
  if (!utf8::is_valid(line)) {
    error_ = std::string(kConnectionLostText);
    return false;
  }
  return interpret(line);
}

bool ChatStreamReader::interpret(std::string_view line) {
  // Event names, ids, comments and blank lines all fall out here.
  if (line.size() < 5 || line.substr(0, 5) != "data:") return true;
  const std::string_view data = utf8::trim(line.substr(5));
  // "[DONE]" ends the stream without setting an error.
  if (data == "[DONE]") return false;
  auto parsed = json::parse(data);
  // Data that does not parse, or is not a JSON object, is skipped rather than ending the stream.
  if (!parsed.ok()) return true;
  const auto* event = parsed->if_object();
  if (event == nullptr) return true;
  if (const auto* error = event->if_contains("error"); error && error->is_object()) {
    if (const auto* message = error->get_object().if_contains("message"); message && message->is_string()) {
      // An error object with a string message ends the stream with that message; one without a
      // message is ignored and the line read as usual.
      error_ = std::string(message->get_string());
      return false;
    }
  }
  const auto* choices = event->if_contains("choices");
  if (choices == nullptr || !choices->is_array() || choices->get_array().empty()) return true;
  const auto* choice = choices->get_array().front().if_object();
  const auto* delta = choice ? choice->if_contains("delta") : nullptr;
  const auto* delta_obj = delta ? delta->if_object() : nullptr;
  const auto* content = delta_obj ? delta_obj->if_contains("content") : nullptr;
  // Only the first choice's delta content counts; empty content sends no progress.
  if (content == nullptr || !content->is_string() || content->get_string().empty()) return true;
  answer_.append(content->get_string());
  // The callback gets the whole answer so far, not just the new piece.
  on_progress_(answer_);
  return true;
}

std::string strip_reasoning(std::string text) {
  static constexpr std::string_view kOpen = "<think>", kClose = "</think>";
  for (;;) {
    const auto open = text.find(kOpen);
    const auto close = text.find(kClose);
    // Each pass removes the first "<think>" through the first "</think>"; it stops when either tag
    // is missing or the closing tag comes first, e.g. "a</think>b<think>c" is returned unchanged
    // and an unclosed "<think>" keeps its text.
    if (open == std::string::npos || close == std::string::npos || close < open) return text;
    text.erase(open, close + kClose.size() - open);
  }
}

}  // namespace bm::aiproxy
