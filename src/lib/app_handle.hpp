#pragma once
// What the back end asks of the desktop shell, without naming the toolkit: the application state,
// events to the page, the windows by label and the pool for asynchronous commands. The shell
// implements it on GTK; tests implement it with recorders.
#include <memory>
#include <string_view>

#include "lib/app_state.hpp"
#include "lib/task_pool.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"

namespace bm {

// One window of the shell. Every operation may be called from any thread.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual Result<bool> is_visible() = 0;
  virtual Status show() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
};

class AppHandle {
 public:
  AppHandle(AppState& state, TaskPool& tasks, TaskPool& documents)
      : state_(state), tasks_(tasks), documents_(documents) {}
  virtual ~AppHandle() = default;
  AppHandle(const AppHandle&) = delete;
  AppHandle& operator=(const AppHandle&) = delete;

  AppState& state() { return state_; }
  TaskPool& tasks() { return tasks_; }
  // One thread for the map commands: they run in arrival order, and never on the window's thread.
  TaskPool& documents() { return documents_; }

  // Sends a named event with a JSON payload to every listener; callable from any thread.
  virtual Status emit(std::string_view event, const boost::json::value& payload) = 0;
  // The window with this label, or nothing.
  virtual std::shared_ptr<WindowHandle> get_window(std::string_view label) = 0;

 private:
  AppState& state_;
  TaskPool& tasks_;
  TaskPool& documents_;
};

}  // namespace bm
