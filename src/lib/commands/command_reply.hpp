#pragma once
// Turning a body's result into the call's reply: its value as JSON, null for a body that gives
// nothing, or its error text unchanged.
#include <utility>

#include "lib/commands/commands.hpp"

namespace bm {

template <typename T>
CommandReply reply_with(Result<T> r) {
  if (!r) return make_error(r.error());
  return boost::json::value(std::move(r).value());
}

inline CommandReply reply_null(const Status& s) {
  if (!s) return make_error(s.error());
  return boost::json::value(nullptr);
}

}  // namespace bm
