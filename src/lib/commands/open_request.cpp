#include "lib/commands/open_request.hpp"

#include "lib/app_identity.hpp"
#include "platform/command_line.hpp"

namespace bm {

std::optional<std::string> find_open_argument(const std::vector<std::string>& args) {
  return parse_command_line(args).open;
}

void on_second_instance(AppHandle& app, const std::vector<std::string>& args, const std::filesystem::path&) {
  if (auto id = find_open_argument(args)) (void)app.emit("open-map", boost::json::value(*id));
  auto window = app.get_window(app::kMainWindowLabel);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

CommandReply take_pending_open_command(AppHandle& app, const CommandArgs&) {
  if (auto id = app.state().take_pending_open()) return boost::json::value(*id);
  return boost::json::value(nullptr);
}

}  // namespace bm
