/*
 * Runs work on the thread that ran static initialisation: at once when already there, otherwise
 * queued once to the default main context.
 */
#include "shell/glib_util.hpp"

#include <thread>

namespace bm::shell {
namespace {
// The thread that initialised the toolkit; it runs the main loop.
const std::thread::id g_main_thread = std::this_thread::get_id();
}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void run_on_main(std::function<void()> fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  // Boxed on the heap because the queued source outlives this call; the destroy notify deletes it
  // after the single run.
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      g_main_context_default(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace bm::shell
