#pragma once
// Ownership of GLib objects and the one road from any thread to the window's thread.
#include <glib-object.h>

#include <functional>
#include <memory>

namespace bm::shell {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// Runs `fn` on the main thread: at once when called there, else queued to the main loop.
void run_on_main(std::function<void()> fn);

// Runs `fn` on the main thread and waits for its result (at once when called there).
template <typename T>
T call_on_main(std::function<T()> fn);

bool on_main_thread();

}  // namespace bm::shell

#include "shell/glib_util_impl.hpp"
