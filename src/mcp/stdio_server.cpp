#include "mcp/stdio_server.hpp"

#include <sys/types.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/protocol.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;

// Written and flushed at once, so that the client sees each reply before the next line is read.
// A failed write (a closed pipe) is ignored; the error flag is cleared so later replies are tried.
void write_line(std::FILE* out, std::string& line) {
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
  if (std::ferror(out)) std::clearerr(out);
}

bj::value parse_error_reply(const std::string& description) {
  return bj::object{{"jsonrpc", "2.0"},
                    {"id", nullptr},
                    {"error", bj::object{{"code", -32700}, {"message", "Parse error: " + description}}}};
}

// Appends the reply to one trimmed, non-empty line; false when nothing is to be written. A batch
// is answered by one array of the replies, written as `json::compact` writes an array.
bool answer_line(std::string_view text, std::string& line) {
  auto message = bm::json::parse(text);
  if (!message) {
    line += bm::json::compact(parse_error_reply(message.error()));
    return true;
  }
  if (!message->is_array()) return append_mcp_reply(*message, line);
  // JSON-RPC answers an empty batch with one error object, not with an empty array.
  if (message->get_array().empty()) {
    line += bm::json::compact(invalid_request_reply("empty batch"));
    return true;
  }

  bool any = false;
  for (const bj::value& element : message->get_array()) {
    const std::size_t mark = line.size();
    line.push_back(any ? ',' : '[');
    if (append_mcp_reply(element, line))
      any = true;
    else
      line.resize(mark);
  }
  if (!any) return false;
  line.push_back(']');
  return true;
}

// The buffer that getline(3) grows as needed; freed when the loop ends.
struct LineBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data); }
};

}  // namespace

void serve_mcp_lines(std::FILE* in, std::FILE* out) {
  LineBuffer buffer;
  // Kept from reply to reply: a reply of megabytes in fresh memory would pay for faulting in its
  // pages every time.
  std::string reply;
  while (true) {
    const ssize_t got = ::getline(&buffer.data, &buffer.capacity, in);
    if (got < 0) return;  // end of input or a read error

    std::string_view line(buffer.data, static_cast<std::size_t>(got));
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!bm::utf8::is_valid(line)) return;

    const std::string_view text = bm::utf8::trim(line);
    if (text.empty()) continue;
    reply.clear();
    if (answer_line(text, reply)) write_line(out, reply);
  }
}

void serve_mcp_stdio() { serve_mcp_lines(stdin, stdout); }

}  // namespace bm::mcp
