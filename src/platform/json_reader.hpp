#pragma once

#include <boost/json.hpp>

#include <cstddef>
#include <string_view>

namespace bm::json::detail {

namespace bj = boost::json;

struct ReadOutcome {
  bj::value value;  // set when `error` is clear
  bj::error_code error;
  std::size_t used = 0;  // bytes consumed; on an error, where it was found
};

// Reads the JSON value at the start of `text` (what follows it is left to the caller). Numbers
// with a fraction or an exponent are converted from their own text with correct rounding: Boost
// 1.81's reader can land one step off, which would nudge stored coordinates on every load and save.
ReadOutcome read_value(std::string_view text, const bj::parse_options& options);

}  // namespace bm::json::detail
