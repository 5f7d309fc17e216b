/*
 * Turns a failed request into the text shown to the user. A transport failure whose description
 * holds one of three refusal phrases gets the local-AI hint, and any other gets the connection
 * hint with the description in brackets. A status failure keeps its code in the text, with its own
 * wording for 401, 403, 404 and 429. It ends with the explanation detail_of finds in the body.
 */
#include "aiproxy/http_error.hpp"

#include <string_view>

#include "platform/json.hpp"
#include "platform/utf8.hpp"

namespace bm::aiproxy {
namespace {

namespace bj = boost::json;

std::string describe_transport(const TransportFailure& failure) {
  const std::string& d = failure.description;
  if (d.find("Connection refused") != std::string::npos || d.find("os error 10061") != std::string::npos ||
      d.find("actively refused") != std::string::npos) {
    return "연결할 수 없습니다. 로컬 AI(Ollama·LM Studio)라면 프로그램이 켜져 있는지 확인해 주세요.";
  }
  return "인터넷 연결을 확인해 주세요. (" + d + ")";
}

// The error body's own explanation: error.message, error, message (the first that is a text),
// else the whole body.
std::string detail_of(const std::string& body) {
  // Text that is not JSON, empty text included, comes back whole. An error object without a text
  // message falls through to the top-level message: {"error":{"code":1},"message":"m"} gives m.
  auto parsed = json::parse(body);
  if (parsed.ok()) {
    if (const auto* obj = parsed->if_object()) {
      if (const auto* error = obj->if_contains("error")) {
        if (const auto* error_obj = error->if_object()) {
          if (const auto* message = error_obj->if_contains("message"); message && message->is_string()) {
            return std::string(message->get_string());
          }
        }
        if (error->is_string()) return std::string(error->get_string());
      }
      if (const auto* message = obj->if_contains("message"); message && message->is_string()) {
        return std::string(message->get_string());
      }
    }
  }
  return body;
}

std::string describe_status(const StatusFailure& failure) {
  // A body over kMaxErrorBodyBytes is dropped, so the detail is then empty.
  const std::string body =
      failure.body.size() > kMaxErrorBodyBytes ? std::string() : utf8::lossy(failure.body);
  const std::string detail = detail_of(body);
  const std::string code = std::to_string(failure.status);
  switch (failure.status) {
    case 401:
    case 403:
      return "API 키가 올바르지 않거나 권한이 없습니다 (" + code + "). " + detail;
    case 404:
      return "주소나 모델 이름을 찾을 수 없습니다 (404). " + detail;
    case 429:
      return "요청이 너무 많거나 사용 한도를 넘었습니다 (429). " + detail;
    default:
      return "AI 오류 (" + code + "): " + detail;
  }
}

}  // namespace

std::string describe_http_error(const HttpFailure& failure) {
  if (const auto* transport = std::get_if<TransportFailure>(&failure)) return describe_transport(*transport);
  return describe_status(std::get<StatusFailure>(failure));
}

}  // namespace bm::aiproxy
