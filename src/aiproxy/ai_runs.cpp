/*
 * Keeps runs in a mutex-guarded map keyed by id. Register and take hold the lock only while moving
 * pointers, so destructors and stop() run outside it.
 */
#include "aiproxy/ai_runs.hpp"

namespace bm::aiproxy {

void AiRunRegistry::register_run(std::string id, std::unique_ptr<AiRun> run) {
  std::unique_ptr<AiRun> replaced;
  {
    std::lock_guard lock(mutex_);
    auto& slot = runs_[std::move(id)];
    // The old entry is moved out so its destructor runs after the lock is released, not while
    // other callers wait.
    replaced = std::move(slot);
    slot = std::move(run);
  }
  // `replaced` is released here, outside the lock.
}

std::unique_ptr<AiRun> AiRunRegistry::take(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it == runs_.end()) return nullptr;
  auto run = std::move(it->second);
  runs_.erase(it);
  return run;
}

AiRunRegistry& ai_runs() {
  static auto* registry = new AiRunRegistry;  // never destroyed: see the header
  return *registry;
}

bool is_valid_run_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<boost::json::value> ai_cancel(std::string_view id) {
  // take removes the entry before stop runs, so a second cancel or the worker's own take finds
  // nothing.
  if (auto run = ai_runs().take(id)) run->stop();
  return boost::json::value(nullptr);
}

}  // namespace bm::aiproxy
