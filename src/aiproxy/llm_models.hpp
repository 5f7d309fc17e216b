#pragma once
// Command `llm_models`: the model names an OpenAI-compatible endpoint offers, sorted.
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::aiproxy {

inline constexpr long kModelListTimeoutMs = 15'000;

// Runs as a task. Replies with an array of texts (possibly empty) or the error text.
Result<boost::json::value> llm_models(std::string_view base_url, const std::optional<std::string>& api_key,
                                      long timeout_ms = kModelListTimeoutMs);

// The name of one list entry: `id`, else `name` (texts only), with every leading "models/" removed.
std::optional<std::string> model_entry_name(const boost::json::value& entry);

}  // namespace bm::aiproxy
