#include "mcp/launch_app.hpp"

#include "platform/detached_spawn.hpp"
#include "platform/os_error.hpp"
#include "platform/own_executable.hpp"

namespace bm::mcp {

bm::Status launch_program_with_map(const std::string& program, std::string_view map_id) {
  // Two separate arguments, never "--open=<id>" nor anything after the id: an id that begins with
  // "-" is the value of --open and nothing else.
  if (int err = spawn_detached(program, {"--open", std::string(map_id)}); err != 0)
    return bm::make_error("앱 실행 실패: " + os_error_text(err));
  return {};
}

bm::Status launch_app_with_map(std::string_view map_id) {
  auto self = own_executable_path();
  if (!self) return bm::make_error(self.error());
  return launch_program_with_map(*self, map_id);
}

}  // namespace bm::mcp
