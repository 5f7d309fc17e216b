#pragma once
// The bodies of the eleven map tools. Each returns the reply text for the agent or the error text;
// the registry binds each to its catalogue entry.
#include <boost/json.hpp>

#include <string>

#include "mcp/tools.hpp"
#include "platform/result.hpp"

namespace bm::mcp::tool_handlers {

bm::Result<std::string> list_maps();
bm::Result<std::string> create_map(const boost::json::object& args, const MapLauncher& launch);
bm::Result<std::string> read_map(const boost::json::object& args);
bm::Result<std::string> add_nodes(const boost::json::object& args);
bm::Result<std::string> update_node(const boost::json::object& args);
bm::Result<std::string> move_node(const boost::json::object& args);
bm::Result<std::string> delete_node(const boost::json::object& args);
bm::Result<std::string> replace_map(const boost::json::object& args);
bm::Result<std::string> set_layout(const boost::json::object& args);
bm::Result<std::string> search_nodes(const boost::json::object& args);
bm::Result<std::string> open_map(const boost::json::object& args, const MapLauncher& launch);

}  // namespace bm::mcp::tool_handlers
