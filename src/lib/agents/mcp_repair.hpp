#pragma once
// Command `repair_mcp`: points every registration of our server that names another path back at
// this executable, and says which applications to restart.
#include <boost/json/value.hpp>

#include <string>

#include "platform/result.hpp"

namespace bm::agents {

// The reply text, or an error text. An entry found stale but not repaired makes the whole reply an
// error naming it (with what was repaired before), never "nothing to fix".
Result<std::string> repair_registrations(const Result<std::string>& exe);

// The command body for the dispatcher: a JSON text or an error text.
Result<boost::json::value> repair_mcp();

}  // namespace bm::agents
