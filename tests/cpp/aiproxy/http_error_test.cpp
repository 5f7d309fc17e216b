/*
 * Tests describe_http_error through llm_models: a loopback server answers a model-list request
 * with scripted writes, and the error text of the failed reply is compared with the exact expected
 * message. Status failures choose a message template by status and append a detail taken from the
 * body. Transport failures give either a local-connection hint or a general message that quotes
 * the transport's description.
 */
#include "aiproxy/http_error.hpp"

#include <gtest/gtest.h>

#include "aiproxy/llm_models.hpp"
#include "aiproxy/loopback_http_server.hpp"

namespace bm::aiproxy {
namespace {

using test::http_head;
using test::http_response;
using test::LoopbackHttpServer;

// Expected text for a refused connection; it carries no detail from the failure itself.
constexpr const char* kLocalHint =
    "연결할 수 없습니다. 로컬 AI(Ollama·LM Studio)라면 프로그램이 켜져 있는지 확인해 주세요.";

// The error text a model-list request gets from a server that answers with `response`.
std::string error_from(const std::vector<test::Write>& writes) {
  LoopbackHttpServer server({writes});
  // std::nullopt sends the request without a key.
  auto reply = llm_models(server.base_url(), std::nullopt);
  EXPECT_FALSE(reply.ok());
  // On an unexpected success an empty string is returned, so the case fails on the check above
  // instead of reading a missing error.
  return reply.ok() ? std::string() : reply.error();
}

TEST(DescribeHttpError, StatusFailuresUseTheTemplateAndTheBodysDetail) {
  // A body of exactly kMaxErrorBodyBytes, the 10 MiB limit named in the cases below.
  const std::string ten_mib(kMaxErrorBodyBytes, 'x');
  struct Case {
    const char* name;
    std::vector<test::Write> writes;
    std::string expected;
  };
  // The detail is error.message if it is text, else error if it is text, else the top-level
  // message, else the whole body. 401, 403, 404 and 429 have their own template ending in the
  // status and a period; other statuses use the general template with a colon. Each invalid UTF-8
  // byte becomes U+FFFD, and a body cut short or over the limit gives an empty detail.
  const Case cases[] = {
      {"401 with error.message",
       {{http_response(401, R"({"error":{"message":"Incorrect API key","type":"auth"}})")}},
       "API 키가 올바르지 않거나 권한이 없습니다 (401). Incorrect API key"},
      {"403",
       {{http_response(403, R"({"error":{"message":"no access"}})")}},
       "API 키가 올바르지 않거나 권한이 없습니다 (403). no access"},
      {"404 with error as text",
       {{http_response(404, R"({"error":"model not found"})")}},
       "주소나 모델 이름을 찾을 수 없습니다 (404). model not found"},
      {"429 with an empty body",
       {{http_response(429, "")}},
       "요청이 너무 많거나 사용 한도를 넘었습니다 (429). "},
      {"500 with an HTML page",
       {{http_response(500, "<html><body>Bad gateway</body></html>\n")}},
       "AI 오류 (500): <html><body>Bad gateway</body></html>\n"},
      {"error.message a number, top-level message a text",
       {{http_response(400, R"({"error":{"message":5},"message":"top level"})")}},
       "AI 오류 (400): top level"},
      {"JSON without any text detail",
       {{http_response(502, R"({"error":{"message":5}})")}},
       R"(AI 오류 (502): {"error":{"message":5}})"},
      {"detail used untrimmed",
       {{http_response(400, R"({"message":"  spaced  "})")}},
       "AI 오류 (400):   spaced  "},
      {"bytes that are not UTF-8",
       {{http_response(503, "bad \xFF\xC3 byte")}},
       "AI 오류 (503): bad \xEF\xBF\xBD\xEF\xBF\xBD byte"},
      {"chunked body in pieces",
       {{http_head(418, {"Transfer-Encoding: chunked"})},
        {test::chunk("{\"error\":"), 5},
        {test::chunk("\"차 주전자\"}") + std::string(test::kLastChunk), 5}},
       "AI 오류 (418): 차 주전자"},
      {"a body cut short reads as empty",
       {{http_head(500, {"Content-Length: 100"}) + R"({"error":"partial)"}},
       "AI 오류 (500): "},
      {"a body of exactly 10 MiB is kept", {{http_response(500, ten_mib)}}, "AI 오류 (500): " + ten_mib},
      {"a body over 10 MiB reads as empty", {{http_response(500, ten_mib + "y")}}, "AI 오류 (500): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = error_from(c.writes);
    // Long results are compared by size and equality without printing them, so a failure does not
    // put 10 MiB into the test log.
    if (got.size() > 200) {
      EXPECT_EQ(got.size(), c.expected.size());
      EXPECT_TRUE(got == c.expected);
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(DescribeHttpError, TransportFailuresGiveTheLocalHintOnlyForRefusedConnections) {
  // Only these three descriptions give the local hint. The match is case-sensitive, so the
  // lowercase refusal and the empty description fall back to the general message with the
  // description in parentheses.
  const std::pair<std::string, std::string> cases[] = {
      {"Could not resolve host: api.example",
       "인터넷 연결을 확인해 주세요. (Could not resolve host: api.example)"},
      {"connect failed (os error 10061)", kLocalHint},
      {"No connection could be made because the target machine actively refused it", kLocalHint},
      {"Connection refused", kLocalHint},
      {"connection refused", "인터넷 연결을 확인해 주세요. (connection refused)"},
      {"", "인터넷 연결을 확인해 주세요. ()"},
  };
  for (const auto& [description, expected] : cases) {
    EXPECT_EQ(describe_http_error(TransportFailure{description}), expected) << description;
  }
}

TEST(DescribeHttpError, RealTransportFailuresOnLoopback) {
  {
    SCOPED_TRACE("a refused port gives the local-AI hint whatever curl's wording");
    // closed_loopback_port gives a port with no listener, so the system itself refuses the
    // connection.
    auto reply = llm_models("http://127.0.0.1:" + std::to_string(test::closed_loopback_port()), "key");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), kLocalHint);
  }
  {
    SCOPED_TRACE("a server that does not answer in time");
    // The server accepts but sends nothing and keeps the connection open, so only the 300 ms
    // timeout ends the request.
    LoopbackHttpServer server({{}, /*hold_open=*/true});
    auto reply = llm_models(server.base_url(), std::nullopt, /*timeout_ms=*/300);
    ASSERT_FALSE(reply.ok());
    // rfind at position 0 checks that the error starts with the general prefix; the timeout
    // wording must then appear inside it.
    EXPECT_EQ(reply.error().rfind("인터넷 연결을 확인해 주세요. (", 0), 0u) << reply.error();
    EXPECT_NE(reply.error().find("timed out"), std::string::npos) << reply.error();
  }
}

}  // namespace
}  // namespace bm::aiproxy
