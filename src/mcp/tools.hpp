#pragma once
// Carries out one map tool call for the protocol handler.
#include <boost/json.hpp>

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::mcp {

// Runs the tool `name` with its arguments and returns the reply text for the agent, or the error
// text (which the handler reports as a failed tool result).
bm::Result<std::string> execute_mcp_tool(std::string_view name, const boost::json::object& args);

}  // namespace bm::mcp
