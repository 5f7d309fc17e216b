/*
 * Builds the three payload shapes of a run's ai-stream events and sends them. Progress carries the
 * answer so far, the final payload the same fields plus done true, and a failure only the id and
 * error text.
 */
#include "aiproxy/stream_payload.hpp"

#include <boost/json/object.hpp>

namespace bm::aiproxy {

namespace bj = boost::json;

bj::value progress_payload(std::string_view id, std::string_view text_so_far) {
  return bj::object{{"id", id}, {"text", text_so_far}};
}

bj::value final_payload(std::string_view id, std::string_view text) {
  return bj::object{{"id", id}, {"text", text}, {"done", true}};
}

bj::value failure_payload(std::string_view id, std::string_view error) {
  return bj::object{{"id", id}, {"error", error}};
}

void emit_ai_stream(EventSink& sink, const bj::value& payload) noexcept {
  try {
    sink.emit(kAiStreamEvent, payload);
  } catch (...) {  // NOLINT(bugprone-empty-catch): an undeliverable event must not end the run
  }
}

}  // namespace bm::aiproxy
