#pragma once
// What the page in the main window may reach: its own origin, the system's handler for a few
// address kinds, and nothing else.
#include <string_view>

namespace bm {

// The content security policy sent with every file of the page.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "connect-src 'self' https://api.anthropic.com; object-src 'none'";

// True for an address of the page's own origin (app://localhost/...).
bool is_own_page_uri(std::string_view uri);

// True for addresses the system's handler may open: http, https, mailto and tel only.
bool is_openable_uri(std::string_view uri);

enum class Navigation {
  allow,            // the page's own origin, or a blank or blob frame of it
  open_externally,  // refused in the view, handed to the system's handler
  refuse,
};

// Decides a navigation the view asks about. `user_link` is true for a link the user followed
// (only those are handed to the system's handler).
Navigation classify_navigation(std::string_view uri, bool user_link);

}  // namespace bm
