#pragma once
// The process-wide registry of running AI answers. A run is registered by the command that starts
// it and leaves exactly once: taken by its own worker when it ends, or by `ai_cancel`. Whoever
// takes it decides, so a cancel racing the end of a run cannot produce two final payloads.
#include <boost/json/value.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::aiproxy {

// One registered run. stop() asks it to end; destroying the entry only releases what it holds
// (a replaced entry is released, not stopped). Each kind of run brings its own subclass.
class AiRun {
 public:
  virtual ~AiRun() = default;
  virtual void stop() = 0;
};

// A run whose worker polls a shared flag (the HTTP chat stream).
using StopFlag = std::shared_ptr<std::atomic<bool>>;

class StopFlagRun final : public AiRun {
 public:
  explicit StopFlagRun(StopFlag flag) : flag_(std::move(flag)) {}
  void stop() override { flag_->store(true); }

 private:
  StopFlag flag_;
};

class AiRunRegistry {
 public:
  // Inserts under `id`, replacing (and releasing) an entry already there.
  void register_run(std::string id, std::unique_ptr<AiRun> run);
  // Removes and returns the entry, or null when there is none.
  std::unique_ptr<AiRun> take(std::string_view id);

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<AiRun>, std::less<>> runs_;
};

// The one registry of the process; created on first use and never destroyed, because run workers
// are detached threads that may still reach it while the process exits.
AiRunRegistry& ai_runs();

// Run ids later name files, so only 1 to 64 characters of A-Z, a-z, 0-9, "-" and "_" are taken.
bool is_valid_run_id(std::string_view id);
inline constexpr std::string_view kInvalidRunIdText = "AI 실행 id가 올바르지 않습니다.";

// Command `ai_cancel`: stops the run registered under `id`, if any. Always replies null (an id
// that was never registered, already ended or is malformed has nothing to stop).
Result<boost::json::value> ai_cancel(std::string_view id);

}  // namespace bm::aiproxy
