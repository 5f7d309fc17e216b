/*
 * Asks the update service about the running version and rewrites its reply into a fixed shape. The
 * request is a GET with the sanitised version as its query and a 10-second limit. Transport,
 * status and JSON errors come back as error text. A reply that is not an object reads as an empty
 * object, so every field takes its default.
 */
#include "aiproxy/update_check.hpp"

#include <boost/json/object.hpp>

#include <cstdlib>

#include "aiproxy/http_client.hpp"
#include "platform/json.hpp"

// BM_UPDATE_URL comes from the build (CMake cache variable of the same name).

namespace bm::aiproxy {

namespace bj = boost::json;

std::string update_service_url() {
  // The environment variable overrides the build's address only when it is set to a non-empty
  // text.
  const char* env = std::getenv("BRELLOWMARSH_UPDATE_URL");
  if (env != nullptr && env[0] != '\0') return env;
  return BM_UPDATE_URL;
}

std::string sanitise_version(std::string_view version) {
  std::string out;
  for (const char c : version) {
    // The limit counts kept characters, not input: "1.2.3 beta+7" gives "1.2.3beta7".
    if (out.size() == 32) break;
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (keep) out.push_back(c);
  }
  return out;
}

Result<bj::value> check_update_task(std::string_view version) {
  HttpRequest request;
  // The sanitised text holds only characters that form encoding leaves as they are.
  request.url = update_service_url() + "?version=" + sanitise_version(version);
  request.timeout_ms = kUpdateCheckTimeoutMs;
  auto body = http_get_body(request);
  if (!body.ok()) return make_error(body.error());
  auto parsed = json::parse(*body);
  if (!parsed.ok()) return make_error(parsed.error());

  static const bj::object kNone;
  const bj::object& answer = parsed->is_object() ? parsed->get_object() : kNone;
  auto field = [&answer](std::string_view key) -> bj::value {
    const auto* v = answer.if_contains(key);
    return v ? *v : bj::value(nullptr);
  };
  auto text_field = [&answer](std::string_view key) -> const bj::value* {
    const auto* v = answer.if_contains(key);
    return v && v->is_string() ? v : nullptr;
  };
  const auto* available = answer.if_contains("updateAvailable");
  const bj::value* page = text_field("openUrl");
  if (page == nullptr) page = text_field("pageUrl");

  // updateAvailable is true only for a boolean true. latestVersion, notes and setupUrl pass
  // through as any JSON, or null when absent. pageUrl takes openUrl before pageUrl, texts only.
  return bj::value(bj::object{
      {"updateAvailable", available && available->is_bool() && available->get_bool()},
      {"latestVersion", field("latestVersion")},
      {"notes", field("notes")},
      {"pageUrl", page ? *page : bj::value(nullptr)},
      {"setupUrl", field("latestSetupUrl")},
  });
}

}  // namespace bm::aiproxy
