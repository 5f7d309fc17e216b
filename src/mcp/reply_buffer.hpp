#pragma once
// One buffer for the text of tool replies, kept from call to call. A large map's outline or JSON
// is megabytes long; built in fresh memory each time, faulting its pages in costs more than
// writing the text.
#include <string>

namespace bm::mcp {

// The kept buffer, empty, with the memory of the replies built in it before (this thread's).
std::string take_reply_buffer();

// Hands a reply's text back once it has been sent, for the next reply to be built in.
void return_reply_buffer(std::string buffer);

}  // namespace bm::mcp
