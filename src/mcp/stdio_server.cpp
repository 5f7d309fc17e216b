#include "mcp/stdio_server.hpp"

namespace bm::mcp {

void serve_mcp_stdio() {}

}  // namespace bm::mcp
