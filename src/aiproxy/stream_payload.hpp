#pragma once
// The `ai-stream` payloads of a run: any number of progress payloads, then one final answer or
// one failure.
#include <boost/json/value.hpp>

#include <string_view>

#include "aiproxy/event_sink.hpp"

namespace bm::aiproxy {

inline constexpr std::string_view kAiStreamEvent = "ai-stream";
inline constexpr std::string_view kStoppedText = "멈췄습니다.";

boost::json::value progress_payload(std::string_view id, std::string_view text_so_far);
boost::json::value final_payload(std::string_view id, std::string_view text);
boost::json::value failure_payload(std::string_view id, std::string_view error);

// Sends one `ai-stream` event. A sink that throws is ignored: the run goes on.
void emit_ai_stream(EventSink& sink, const boost::json::value& payload) noexcept;

}  // namespace bm::aiproxy
