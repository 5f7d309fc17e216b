#include "mcp/tools.hpp"

namespace bm::mcp {

bm::Result<std::string> execute_mcp_tool(std::string_view name,
                                         [[maybe_unused]] const boost::json::object& args) {
  return bm::make_error("알 수 없는 도구: " + std::string(name));
}

}  // namespace bm::mcp
