#pragma once
// Command `check_update`: asks the maker's update service whether a newer version exists. Only the
// (sanitised) version number is sent.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::aiproxy {

inline constexpr long kUpdateCheckTimeoutMs = 10'000;

// The service address: BRELLOWMARSH_UPDATE_URL when set and not empty, else the build's default.
std::string update_service_url();

// ASCII letters, digits, "-" and "." only, at most 32 of them.
std::string sanitise_version(std::string_view version);

// Runs as a task. Replies with {updateAvailable, latestVersion, notes, pageUrl, setupUrl} or the
// error text.
Result<boost::json::value> check_update_task(std::string_view version);

}  // namespace bm::aiproxy
