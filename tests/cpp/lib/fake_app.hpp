/*
 * Test doubles for the application handle. FakeWindow logs the name of each call and answers
 * is_visible from visible_answer, failing when that is unset. FakeApp records each emitted event
 * as its name plus compact JSON under a mutex, returns the window only for the label "main", and
 * owns the state and the two task pools it passes to AppHandle.
 */
#pragma once
// An application handle for tests: records events and window operations.
#include <mutex>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"

namespace bm::testing {

class FakeWindow : public WindowHandle {
 public:
  Result<bool> is_visible() override {
    log.push_back("is_visible");
    // Clearing visible_answer lets a test drive the failure path of is_visible.
    if (!visible_answer) return make_error("no answer");
    return *visible_answer;
  }
  Status show() override { return note("show"); }
  Status unminimize() override { return note("unminimize"); }
  Status set_focus() override { return note("set_focus"); }

  std::optional<bool> visible_answer = false;
  std::vector<std::string> log;

 private:
  Status note(const char* what) {
    log.push_back(what);
    return {};
  }
};

class FakeApp : public AppHandle {
 public:
  // The base is built before these members, so it is handed references to state_ and the pools
  // that are constructed only after it.
  explicit FakeApp(std::optional<std::string> pending_open = std::nullopt)
      : AppHandle(state_, pool_, documents_), state_(std::move(pending_open)) {}
  Status emit(std::string_view event, const boost::json::value& payload) override {
    // The lock keeps concurrent emits from interleaving their pushes into events.
    std::lock_guard lock(mutex_);
    events.push_back(std::string(event) + " " + json::compact(payload));
    return {};
  }
  std::shared_ptr<WindowHandle> get_window(std::string_view label) override {
    return label == "main" ? window : nullptr;
  }

  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::vector<std::string> events;

 private:
  std::mutex mutex_;
  AppState state_;
  TaskPool pool_{2};
  TaskPool documents_{1};
};

}  // namespace bm::testing
