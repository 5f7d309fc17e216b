/*
 * Fetches an endpoint's model list with a GET to its /models address, with an optional bearer key
 * and a time limit, and turns the reply into a sorted array of name texts. The list comes from
 * "data" when that is an array, else from "models". Entries without a usable name are skipped.
 * JSON that holds neither list gives an empty array, not an error.
 */
#include "aiproxy/llm_models.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <vector>

#include "aiproxy/http_client.hpp"
#include "platform/json.hpp"

namespace bm::aiproxy {

namespace bj = boost::json;

std::optional<std::string> model_entry_name(const bj::value& entry) {
  const auto* obj = entry.if_object();
  if (obj == nullptr) return std::nullopt;
  const bj::value* name = obj->if_contains("id");
  // An id that is missing or not a text falls back to name.
  if (name == nullptr || !name->is_string()) name = obj->if_contains("name");
  if (name == nullptr || !name->is_string()) return std::nullopt;
  std::string_view text = name->get_string();
  static constexpr std::string_view kPrefix = "models/";
  while (text.substr(0, kPrefix.size()) == kPrefix) text.remove_prefix(kPrefix.size());
  return std::string(text);
}

Result<bj::value> llm_models(std::string_view base_url, const std::optional<std::string>& api_key,
                             long timeout_ms) {
  HttpRequest request;
  request.url = endpoint_url(base_url, "/models");
  if (auto auth = bearer_header(api_key)) request.headers.push_back(std::move(*auth));
  request.timeout_ms = timeout_ms;
  auto body = http_get_body(request);
  if (!body.ok()) return make_error(body.error());
  auto parsed = json::parse(*body);
  if (!parsed.ok()) return make_error(parsed.error());

  const bj::array* list = nullptr;
  if (const auto* obj = parsed->if_object()) {
    if (const auto* data = obj->if_contains("data"); data && data->is_array()) {
      list = &data->get_array();
    } else if (const auto* models = obj->if_contains("models"); models && models->is_array()) {
      list = &models->get_array();
    }
  }
  std::vector<std::string> names;
  if (list != nullptr) {
    for (const auto& entry : *list) {
      if (auto name = model_entry_name(entry)) names.push_back(std::move(*name));
    }
  }
  // Duplicate names are kept.
  std::stable_sort(names.begin(), names.end());  // byte order: capitals before lower case
  bj::array reply;
  reply.reserve(names.size());
  for (auto& n : names) reply.emplace_back(n);
  return bj::value(std::move(reply));
}

}  // namespace bm::aiproxy
