#include "mcp/launch_app.hpp"

#include <sys/wait.h>

#include <string>

#include "platform/detached_spawn.hpp"
#include "platform/os_error.hpp"
#include "platform/own_executable.hpp"

namespace bm::mcp {

bm::Status launch_program_with_map(const std::string& program, std::string_view map_id,
                                   std::chrono::milliseconds watch) {
  // Two separate arguments, never "--open=<id>" nor anything after the id: an id that begins with
  // "-" is the value of --open and nothing else.
  const DetachedStart start = spawn_detached(program, {"--open", std::string(map_id)}, watch);
  if (start.error != 0) return bm::make_error("앱 실행 실패: " + os_error_text(start.error));
  // A hand-over to a running editor ends with 0; an editor that cannot start (no display) ends at
  // once with another code, and then nothing was opened.
  if (start.ended && !(WIFEXITED(start.wait_status) && WEXITSTATUS(start.wait_status) == 0)) {
    const std::string how = WIFEXITED(start.wait_status)
                                ? "종료 코드 " + std::to_string(WEXITSTATUS(start.wait_status))
                                : "신호 " + std::to_string(WTERMSIG(start.wait_status));
    return bm::make_error("앱 실행 실패: 앱이 창을 열지 못하고 끝났습니다 (" + how + ")");
  }
  return {};
}

bm::Status launch_app_with_map(std::string_view map_id) {
  auto self = own_executable_path();
  if (!self) return bm::make_error(self.error());
  return launch_program_with_map(*self, map_id);
}

}  // namespace bm::mcp
