#pragma once
// The one wording of failed HTTP requests shown to the user (chat stream, model list, update
// check).
#include <string>
#include <variant>

namespace bm::aiproxy {

// No response arrived (name resolution, refused or dropped connection, TLS, time limit).
struct TransportFailure {
  std::string description;
};

// A response arrived with a status of 400 or more. `body` is the response body as read: empty
// when it was longer than kMaxErrorBodyBytes or could not be read to its end.
struct StatusFailure {
  long status = 0;
  std::string body;
};

using HttpFailure = std::variant<TransportFailure, StatusFailure>;

inline constexpr std::size_t kMaxErrorBodyBytes = 10 * 1024 * 1024;

// The description a refused connection carries, whatever the system's language: the phrase the
// local-AI hint looks for.
inline constexpr const char* kConnectionRefusedText = "Connection refused";

std::string describe_http_error(const HttpFailure& failure);

}  // namespace bm::aiproxy
