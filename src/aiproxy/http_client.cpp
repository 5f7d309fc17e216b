#include "aiproxy/http_client.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <memory>

#include "platform/utf8.hpp"

namespace bm::aiproxy {
namespace {

// How often a waiting exchange looks at its stop check when the peer is silent.
constexpr int kPollMs = 50;

void ensure_curl_initialised() {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl_slist_append keeps the head of a non-empty list and leaves the list intact on failure.
bool append_header(std::unique_ptr<curl_slist, ListDeleter>& list, const char* line) {
  curl_slist* head = curl_slist_append(list.get(), line);
  if (head == nullptr) return false;
  (void)list.release();
  list.reset(head);
  return true;
}

// The easy handle stays attached to the multi handle only for the exchange.
class Attachment {
 public:
  Attachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi_, easy_); }
  ~Attachment() { curl_multi_remove_handle(multi_, easy_); }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

 private:
  CURLM* multi_;
  CURL* easy_;
};

struct Transfer {
  CURL* easy = nullptr;
  const BodyReceiver* receiver = nullptr;
  long status = 0;
  bool headers_done = false;
  bool receiver_stopped = false;
  bool error_body_too_long = false;
  std::string error_body;
};

void note_status(Transfer& t) {
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  if (code >= 200) {  // 1xx blocks are interim
    t.status = code;
    t.headers_done = true;
  }
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") note_status(t);
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t len = size * count;
  if (!t.headers_done) note_status(t);
  if (t.status >= 400) {
    if (t.error_body.size() + len > kMaxErrorBodyBytes) {
      t.error_body_too_long = true;
      return 0;  // no need to read the rest: the body will not be shown
    }
    t.error_body.append(data, len);
    return len;
  }
  if (!(*t.receiver)(std::string_view(data, len))) {
    t.receiver_stopped = true;
    return 0;
  }
  return len;
}

// libcurl's words for a refused connection vary by version; the error number does not.
std::string describe_curl_failure(CURL* easy, CURLcode code, const char* error_buffer) {
  std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  long os_errno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno);
  if (code == CURLE_COULDNT_CONNECT && os_errno == ECONNREFUSED) {
    return std::string(kConnectionRefusedText) + " (" + text + ")";
  }
  return text;
}

// The address as it goes on the wire: blanks and other bytes an address may not hold (a blank
// left at the end of a typed base, a non-ASCII path) are percent-encoded, as browsers do, instead
// of failing as a malformed address. Escapes already present stay. An address curl cannot parse
// at all is passed on unchanged, so the exchange reports curl's own description.
std::string wire_url(const std::string& url) {
  struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
  };
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                              CURLU_ALLOW_SPACE | CURLU_URLENCODE) != CURLUE_OK) {
    return url;
  }
  char* text = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return url;
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

HttpExchange http_exchange(const HttpRequest& request, const BodyReceiver& receiver,
                           const StopCheck& should_stop) {
  ensure_curl_initialised();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return {TransportFailure{"HTTP client could not be created"}, std::nullopt};

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const auto& h : request.headers) {
    if (!append_header(headers, h.c_str())) return {TransportFailure{"out of memory"}, std::nullopt};
  }
  // curl would otherwise add "Expect: 100-continue" to large bodies and wait for the server.
  if (request.post_body && !append_header(headers, "Expect:")) {
    return {TransportFailure{"out of memory"}, std::nullopt};
  }

  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer t;
  t.easy = easy.get();
  t.receiver = &receiver;
  CURL* h = easy.get();
  const std::string url = wire_url(request.url);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  if (request.timeout_ms > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeout_ms);
  if (request.post_body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.post_body->data());
  }

  CURLcode code = CURLE_OK;
  {
    Attachment attached(multi.get(), h);
    for (;;) {
      int running = 0;
      const CURLMcode mc = curl_multi_perform(multi.get(), &running);
      if (mc != CURLM_OK) return {TransportFailure{curl_multi_strerror(mc)}, std::nullopt};
      if (running == 0) break;
      if (should_stop && should_stop()) return {};
      curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    }
  }

  if (t.receiver_stopped) return {};
  if (t.status >= 400) {
    const bool whole = code == CURLE_OK && !t.error_body_too_long;
    return {StatusFailure{t.status, whole ? std::move(t.error_body) : std::string()}, std::nullopt};
  }
  if (code != CURLE_OK) {
    std::string description = describe_curl_failure(h, code, error_buffer);
    if (t.headers_done) return {std::nullopt, std::move(description)};
    return {TransportFailure{std::move(description)}, std::nullopt};
  }
  return {};
}

Result<std::string> http_get_body(const HttpRequest& request) {
  std::string body;
  const HttpExchange exchange = http_exchange(request, [&body](std::string_view chunk) {
    body.append(chunk);
    return true;
  });
  if (exchange.failure) return make_error(describe_http_error(*exchange.failure));
  if (exchange.read_error) return make_error(*exchange.read_error);
  return body;
}

std::optional<std::string> bearer_header(const std::optional<std::string>& api_key) {
  if (!api_key) return std::nullopt;
  const std::string_view key = utf8::trim(*api_key);
  if (key.empty()) return std::nullopt;
  return "Authorization: Bearer " + std::string(key);
}

std::string endpoint_url(std::string_view base_url, std::string_view path) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  return std::string(base_url) + std::string(path);
}

}  // namespace bm::aiproxy
