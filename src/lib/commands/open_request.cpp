#include "lib/commands/open_request.hpp"

#include <algorithm>

#include "lib/app_identity.hpp"

namespace bm {

std::optional<std::string> find_open_argument(const std::vector<std::string>& args) {
  const auto it = std::find(args.begin(), args.end(), "--open");
  if (it == args.end() || std::next(it) == args.end()) return std::nullopt;
  const std::string& arg = *std::next(it);
  // Paths may come from Windows-minded callers: both separators end a folder name. Trailing
  // separators end no component ("maps/plan.bmap/" still names plan.bmap).
  const auto end = arg.find_last_not_of("/\\");
  if (end == std::string::npos) return arg;
  const auto slash = arg.find_last_of("/\\", end);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = arg.substr(start, end + 1 - start);
  const auto dot = name.rfind('.');
  // A name whose only dot is its first character has no extension.
  if (dot == std::string::npos || dot == 0) return arg;
  if (name.compare(dot + 1, std::string::npos, "bmap") != 0) return arg;
  return name.substr(0, dot);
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
