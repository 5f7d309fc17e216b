#pragma once
// Showing a map in the editor from the MCP server: the own executable started again with
// `--open <id>`, detached. A running editor takes the request over from that process; otherwise
// the process becomes the editor.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

// How long a started editor is watched: long enough for one that cannot start (no display) to
// give up, short enough for an agent to wait. Ending with 0 within it is a hand-over to a running
// editor; still running after it, the editor has started.
inline constexpr std::chrono::milliseconds kLaunchWatch{1500};

// Starts the own executable with the arguments "--open" and the id. Errors: the system's text when
// the own path is unknown, "앱 실행 실패: {}" when the start fails or the program ends within the
// watch with another code than 0 ("앱이 창을 열지 못하고 끝났습니다 (종료 코드 N)").
bm::Status launch_app_with_map(std::string_view map_id);

// The same with a given program (tests start a probe instead of the editor) and watch.
bm::Status launch_program_with_map(const std::string& program, std::string_view map_id,
                                   std::chrono::milliseconds watch = kLaunchWatch);

}  // namespace bm::mcp
