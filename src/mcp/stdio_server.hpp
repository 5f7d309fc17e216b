#pragma once

namespace bm::mcp {

// Reads JSON-RPC messages line by line from standard input and answers each on standard output,
// until the input ends (or a line is not UTF-8).
void serve_mcp_stdio();

}  // namespace bm::mcp
