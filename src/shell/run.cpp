/*
 * Builds the desktop application from its add-ons, shared state, command handler and set-up hook,
 * runs it with the launch arguments, and ends the process with the status it returns. A build or
 * run error is printed instead and ends the process with 101.
 */
#include "shell/run.hpp"

#include <cstdio>
#include <cstdlib>

#include "lib/commands/commands.hpp"
#include "lib/commands/open_request.hpp"
#include "lib/setup_app.hpp"
#include "shell/add_ons.hpp"
#include "shell/application.hpp"

namespace bm::shell {

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  AppBuilder builder;
  builder
      .add_on(single_instance_add_on([](AppHandle& app, const std::vector<std::string>& second,
                                        const std::string& cwd) { on_second_instance(app, second, cwd); }))
      .add_on(window_state_add_on())
      .add_on(dialog_add_on())
      .add_on(opener_add_on())
      .add_on(color_scheme_add_on())
      .add_on(clipboard_add_on())
      .manage(std::make_unique<AppState>())
      .command_handler(&dispatch_command)
      .setup([args](AppHandle& app) {
        take_start_open_request(app, args);
        return setup_app(app, &watched_docs_folder);
      });
  // The set-up hook captured its own copy of the arguments, so moving them into the run leaves
  // that copy whole.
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
