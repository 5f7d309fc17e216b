#pragma once
// Standard base64 (RFC 4648 alphabet, with padding) decoding of text from outside.
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::base64 {

// The decoded bytes; the error describes the first fault (a symbol outside the alphabet, a wrong
// length or misplaced padding).
Result<std::string> decode(std::string_view text);

}  // namespace bm::base64
