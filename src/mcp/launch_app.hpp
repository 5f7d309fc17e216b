#pragma once
// Showing a map in the editor from the MCP server: the own executable started again with
// `--open <id>`, detached. A running editor takes the request over from that process; otherwise
// the process becomes the editor.
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

// Starts the own executable with the arguments "--open" and the id. Errors: the system's text when
// the own path is unknown, "앱 실행 실패: {}" when the start fails.
bm::Status launch_app_with_map(std::string_view map_id);

// The same with a given program (tests start a probe instead of the editor).
bm::Status launch_program_with_map(const std::string& program, std::string_view map_id);

}  // namespace bm::mcp
