#include "shell/page_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "lib/app_identity.hpp"
#include "lib/embedded_files.hpp"
#include "lib/page_policy.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace {

void finish(WebKitURISchemeRequest* request, int status, const std::string& media_type, std::string body) {
  const auto size = static_cast<gssize>(body.size());
  // The stream owns the body through the bytes object, which frees it when the stream is done.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  // Setting the headers replaces the content type set on its own, so it goes into the headers too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", media_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the page's own host is served; anything else under the scheme is not ours.
  if (uri == nullptr || !is_own_page_uri(uri)) {
    finish(request, 404, "text/plain; charset=utf-8", "not found");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_embedded(embedded_files(), path == nullptr ? "" : path);
  if (!served) {
    finish(request, 404, "text/plain; charset=utf-8", served.error());
    return;
  }
  finish(request, 200, served->media_type, std::move(served->bytes));
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  const std::string scheme(app::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace bm::shell
