#pragma once
// The MCP server's line loop: one JSON-RPC message per input line, one reply line per answered
// message, each written and flushed before the next line is read.
#include <cstdio>

namespace bm::mcp {

// Runs the loop on `in` until it ends, cannot be read, or yields a line that is not UTF-8. Replies
// go to `out`; errors in writing them are ignored. Nothing else is ever written.
void serve_mcp_lines(std::FILE* in, std::FILE* out);

// The loop on standard input and output.
void serve_mcp_stdio();

}  // namespace bm::mcp
