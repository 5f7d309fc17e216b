#pragma once
// The HTTP client of the AI requests and the update check, over libcurl. Settings shared by every
// request: TLS verification on, redirects never followed (a key must not travel to another host),
// only http and https, no signals (requests run on worker threads).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aiproxy/http_error.hpp"
#include "platform/result.hpp"

namespace bm::aiproxy {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;      // "Name: value", sent in this order
  std::optional<std::string> post_body;  // POST when given, GET otherwise
  long timeout_ms = 0;                   // limit of the whole exchange; 0 leaves it open
};

// Receives the body of a successful response piece by piece as it arrives; returning false stops
// the reading (not a failure).
using BodyReceiver = std::function<bool(std::string_view chunk)>;
// Polled while the exchange waits, also when no data arrives; true ends the exchange (not a
// failure).
using StopCheck = std::function<bool()>;

struct HttpExchange {
  // No response, or a status of 400 or more (its body then never reaches the receiver).
  std::optional<HttpFailure> failure;
  // A response with a good status began but its body broke off: the client's description.
  std::optional<std::string> read_error;
};

HttpExchange http_exchange(const HttpRequest& request, const BodyReceiver& receiver,
                           const StopCheck& should_stop = {});

// The whole body of a GET. Failures of the request come worded for the user
// (describe_http_error); a body that breaks off gives the client's description.
Result<std::string> http_get_body(const HttpRequest& request);

// "Authorization" for a model endpoint: "Bearer " and the trimmed key, only when the key is given
// and not blank after trimming.
std::optional<std::string> bearer_header(const std::optional<std::string>& api_key);

// The base address without its trailing slashes, followed by `path` (which starts with "/").
std::string endpoint_url(std::string_view base_url, std::string_view path);

}  // namespace bm::aiproxy
