/*
 * Runs a task on the main thread and waits for its result.
 */
#pragma once
#include <future>

namespace bm::shell {

template <typename T>
T call_on_main(std::function<T()> fn) {
  if (on_main_thread()) return fn();
  // Shared so the queued lambda keeps the task alive; an exception from fn is rethrown by get.
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(fn));
  auto result = task->get_future();
  run_on_main([task] { (*task)(); });
  return result.get();
}

}  // namespace bm::shell
