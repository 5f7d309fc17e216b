#pragma once
// Carries out one map tool call for the protocol handler.
#include <boost/json.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

// Shows a map in the editor; launch_app_with_map in the server, a recorder in tests.
using MapLauncher = std::function<bm::Status(std::string_view map_id)>;

// Runs the tool `name` with its arguments and returns the reply text for the agent, or the error
// text (which the handler reports as a failed tool result).
bm::Result<std::string> execute_mcp_tool(std::string_view name, const boost::json::object& args);
bm::Result<std::string> execute_mcp_tool(std::string_view name, const boost::json::object& args,
                                         const MapLauncher& launch);

}  // namespace bm::mcp
