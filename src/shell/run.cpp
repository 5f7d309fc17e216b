#include "shell/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "lib/commands.hpp"
#include "lib/docs_watcher.hpp"
#include "lib/open_request.hpp"
#include "platform/folders.hpp"
#include "shell/add_ons.hpp"
#include "shell/application.hpp"

namespace bm::shell {
namespace {

// The documents folder as the watcher sees it, resolved anew on each pass.
// TODO(store): use the store's resolution, which also honours the docsDir setting.
std::optional<std::filesystem::path> watched_docs_folder() {
  std::optional<std::filesystem::path> folder;
  if (const char* env = std::getenv("BRELLOWMARSH_DOCS_DIR"); env != nullptr && *env != '\0')
    folder = std::filesystem::path(env);
  else if (auto docs = folders::documents())
    folder = *docs / "브렐로마시";
  else if (auto home = folders::home())
    folder = *home / "브렐로마시";
  if (!folder) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  return folder;
}

Status setup_app(AppHandle& app) {
  try {
    std::thread([&app] { watch_docs_folder(app, &watched_docs_folder); }).detach();
    std::thread([&app] { show_main_window_fallback(app); }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  return {};
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  AppBuilder builder;
  builder
      .add_on(single_instance_add_on([](AppHandle& app, const std::vector<std::string>& second,
                                        const std::string& cwd) { on_second_instance(app, second, cwd); }))
      .add_on(window_state_add_on())
      .add_on(dialog_add_on())
      .add_on(opener_add_on())
      .manage(std::make_unique<AppState>(find_open_argument(args)))
      .command_handler(&dispatch_command)
      .setup(&setup_app);
  auto status = builder.run(std::move(args));
  if (!status) {
    std::fprintf(stderr, "브렐로마시 실행 중 오류: %s\n", status.error().c_str());
    std::fflush(nullptr);
    std::_Exit(101);
  }
  // Threads of the set-up hook never end; the process ends with the event loop.
  std::fflush(nullptr);
  std::_Exit(*status);
}

}  // namespace bm::shell
