/*
 * Decides from an address alone what the main window's page may load or hand on. It reads the
 * address's scheme and compares prefixes with the page's own origin.
 */
#include "lib/page_policy.hpp"

#include <array>
#include <cctype>
#include <string>

#include "lib/app_identity.hpp"

namespace bm {
namespace {

// The scheme in lower case, or "" when the address has none.
std::string scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (char c : uri.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '+' || c == '-' || c == '.')) return {};
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  // The first character must be a letter: "HTTPS:" gives "https", while "1x:" and "-a:" give "".
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string{};
}

}  // namespace

bool is_own_page_uri(std::string_view uri) {
  const std::string prefix = std::string(app::kPageOrigin) + "/";
  // The trailing "/" keeps an address that merely begins with the origin's text, with more host
  // text after it, from matching.
  return uri.substr(0, prefix.size()) == prefix;
}

bool is_openable_uri(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  const std::string scheme = scheme_of(uri);
  for (auto s : kSchemes)
    if (scheme == s) return true;
  return false;
}

Navigation classify_navigation(std::string_view uri, bool user_link) {
  if (is_own_page_uri(uri)) return Navigation::allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::allow;
  const std::string own_blob = "blob:" + std::string(app::kPageOrigin) + "/";
  if (uri.substr(0, own_blob.size()) == own_blob) return Navigation::allow;
  // A navigation the user did not start is refused, even for http or https.
  if (user_link && is_openable_uri(uri)) return Navigation::open_externally;
  return Navigation::refuse;
}

}  // namespace bm
