/*
 * Keeps one string per thread: take_reply_buffer hands out its memory emptied, and
 * return_reply_buffer keeps whichever buffer has more capacity.
 */
#include "mcp/reply_buffer.hpp"

#include <utility>

namespace bm::mcp {

namespace {

thread_local std::string kept;

}  // namespace

std::string take_reply_buffer() {
  std::string buffer = std::move(kept);
  kept = std::string();
  buffer.clear();
  return buffer;
}

void return_reply_buffer(std::string buffer) {
  if (buffer.capacity() > kept.capacity()) kept = std::move(buffer);
}

}  // namespace bm::mcp
