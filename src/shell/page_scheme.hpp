#pragma once
// Serves the embedded page files to the web view at the page's own origin.
#include <webkit2/webkit2.h>

namespace bm::shell {

// Registers the page scheme on the context (secure, so the page is a secure context).
void register_page_scheme(WebKitWebContext* context);

}  // namespace bm::shell
