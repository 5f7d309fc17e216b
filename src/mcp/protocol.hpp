#pragma once
// JSON-RPC 2.0 handling of one MCP message: the handshake, the tool list, tool calls, ping and the
// empty prompt and resource lists.
#include <boost/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace bm::mcp {

// Protocol version answered when `initialize` names none.
inline constexpr const char* kDefaultProtocolVersion = "2025-06-18";

// Answers one message. No value means nothing is written: the message has no `id` (a
// notification, or not an object at all). Every request gets a reply: -32601 for an unknown
// method, -32600 (with `id` null) for an id that is not a text, a finite number or null, and tool
// failures are successful replies marked `isError`.
std::optional<boost::json::value> handle_mcp_message(const boost::json::value& message);

// Appends the compact form of the reply to `out` (the bytes `json::compact` gives for
// `handle_mcp_message`); false when there is no reply. A tool's reply text, megabytes for a large
// map, is escaped once straight into `out` instead of being copied into a JSON value first.
bool append_mcp_reply(const boost::json::value& message, std::string& out);

// The Invalid Request error (-32600) with `id` null; the message is "Invalid Request: " and the fault.
boost::json::value invalid_request_reply(std::string_view fault);

}  // namespace bm::mcp
