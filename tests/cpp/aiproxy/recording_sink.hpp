#pragma once
// An event sink that keeps every `ai-stream` payload, for the chat tests.
#include <boost/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aiproxy/event_sink.hpp"
#include "aiproxy/llm_chat.hpp"

namespace bm::test {

class RecordingSink final : public aiproxy::EventSink {
 public:
  void emit(std::string_view event, const boost::json::value& payload) override {
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), payload);
    }
    cv_.notify_all();
  }

  std::vector<boost::json::value> payloads() {
    std::lock_guard lock(mutex_);
    std::vector<boost::json::value> out;
    for (const auto& [event, payload] : events_) out.push_back(payload);
    return out;
  }

  std::vector<std::string> event_names() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [event, payload] : events_) out.push_back(event);
    return out;
  }

  // Waits until `count` payloads have arrived (or the wait runs out); returns whether they did.
  bool wait_for(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, wait, [&] { return events_.size() >= count; });
  }

  // Waits until a final payload (`done` or `error`) has arrived.
  bool wait_final(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, wait, [&] {
      for (const auto& [event, payload] : events_) {
        const auto& o = payload.as_object();
        if (o.contains("done") || o.contains("error")) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, boost::json::value>> events_;
};

// Chat workers are detached; a test waits for them so none outlives its server and sink.
inline bool wait_for_chat_workers(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (aiproxy::running_chat_workers() != 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace bm::test
