#pragma once
// The desktop shell: an application builder with add-ons, one registered application state, a
// command handler, a set-up hook and the main window with the page.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/app_state.hpp"
#include "lib/commands/commands.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"
#include "shell/main_window.hpp"

namespace bm::shell {

class Shell;

// One operation the page asks of an add-on ("dialog", "opener") through the bridge.
struct PageRequest {
  std::string kind;
  std::string op;
  boost::json::value args;
  std::function<void(Result<boost::json::value>)> respond;
};

// Optional parts of the shell, called in the order they were added.
class AddOn {
 public:
  virtual ~AddOn() = default;
  // Before anything of the window exists; may end the process (a second instance hands over).
  virtual Status on_build(Shell&) { return {}; }
  virtual void on_window_created(Shell&, MainWindow&) {}
  // The window is about to close (its geometry can still be read).
  virtual void on_window_closing(Shell&, MainWindow&) {}
  // A page request of this add-on's kind; false when it is not this add-on's.
  virtual bool handle_page_request(Shell&, PageRequest&) { return false; }
};

using CommandHandler = std::function<bool(CommandCall)>;
using SetupHook = std::function<Status(AppHandle&)>;

class AppBuilder {
 public:
  AppBuilder& add_on(std::unique_ptr<AddOn> add_on);
  AppBuilder& manage(std::unique_ptr<AppState> state);
  AppBuilder& command_handler(CommandHandler handler);
  AppBuilder& setup(SetupHook hook);
  // Builds the shell and runs the window event loop until the last window closes; the value is
  // the exit status. Fails when the shell cannot be built.
  Result<int> run(std::vector<std::string> args);

 private:
  std::vector<std::unique_ptr<AddOn>> add_ons_;
  std::unique_ptr<AppState> state_;
  CommandHandler handler_;
  SetupHook setup_;
};

// What add-ons and the set-up hook see of the running shell.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual AppHandle& handle() = 0;
  virtual const std::vector<std::string>& args() const = 0;
  // Null before the window is created or after it is gone (main thread only).
  virtual MainWindow* main_window() = 0;
};

}  // namespace bm::shell
