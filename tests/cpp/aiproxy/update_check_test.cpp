/*
 * Tests check_update_task by pointing BRELLOWMARSH_UPDATE_URL at a one-shot loopback server, then
 * reading the mapped reply and the recorded request. Cases cover how the service answer maps to
 * the reply, how the version is reduced before it goes into the query, how HTTP, parse and
 * connection failures turn into error texts, and which address is used when the variable is unset
 * or empty.
 */
#include "aiproxy/update_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "aiproxy/loopback_http_server.hpp"
#include "platform/json.hpp"

namespace bm::aiproxy {
namespace {

using test::http_response;
using test::LoopbackHttpServer;

constexpr const char* kPath = "/api/update/brellowmarsh";

// Points the update check at `server` for the scope of one case.
class UpdateServiceAt {
 public:
  // Overwrites the variable, and unsets it rather than restoring it on exit, so code after the
  // scope sees the default address.
  explicit UpdateServiceAt(const std::string& url) { ::setenv("BRELLOWMARSH_UPDATE_URL", url.c_str(), 1); }
  ~UpdateServiceAt() { ::unsetenv("BRELLOWMARSH_UPDATE_URL"); }
};

struct Exchange {
  test::RecordedRequest request;
  Result<boost::json::value> reply;
};

// The server must exist before the variable can name its port. The request is read before the
// scope ends, and the 500 ms wait returns an empty request if none arrived.
Exchange check(std::string_view version, const std::vector<test::Write>& writes) {
  LoopbackHttpServer server({writes});
  UpdateServiceAt at(server.base_url() + kPath);
  auto reply = check_update_task(version);
  return {server.request(std::chrono::milliseconds(500)), std::move(reply)};
}

TEST(CheckUpdate, ServiceAnswerMapsToTheReply) {
  // updateAvailable is true only for a boolean true, so "yes" gives false. latestVersion, notes
  // and latestSetupUrl (as setupUrl) are copied whatever their JSON type, or null when absent.
  // pageUrl takes openUrl if it is a string, else pageUrl if it is a string, else null. Unknown
  // keys are dropped, and a non-object answer gives all defaults.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"updateAvailable":true,"latestVersion":"1.2.0","notes":"고침","openUrl":"https://o","pageUrl":"https://p","latestSetupUrl":"https://s","extra":1})",
       R"({"updateAvailable":true,"latestVersion":"1.2.0","notes":"고침","pageUrl":"https://o","setupUrl":"https://s"})"},
      {R"({"updateAvailable":"yes","openUrl":5,"pageUrl":"https://p"})",
       R"({"updateAvailable":false,"latestVersion":null,"notes":null,"pageUrl":"https://p","setupUrl":null})"},
      {R"({"latestVersion":{"major":2},"notes":[1],"pageUrl":7,"latestSetupUrl":false})",
       R"({"updateAvailable":false,"latestVersion":{"major":2},"notes":[1],"pageUrl":null,"setupUrl":false})"},
      {R"([1,2])",
       R"({"updateAvailable":false,"latestVersion":null,"notes":null,"pageUrl":null,"setupUrl":null})"},
  };
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(answer);
    auto x = check("1.0.0", {{http_response(200, answer)}});
    ASSERT_TRUE(x.reply.ok()) << x.reply.error();
    EXPECT_EQ(json::compact(*x.reply), expected);
  }
}

TEST(CheckUpdate, OnlyTheSanitisedVersionIsSent) {
  // Only some characters survive: space, +, Hangul, newline, &, = and # are dropped, while
  // letters, digits, dots and hyphens stay. The 32-character cap counts kept characters: 20 a, +,
  // 20 b keeps all 20 a and then 12 b.
  const std::pair<std::string, std::string> cases[] = {
      {"1.0.0", "version=1.0.0"},
      {" 1.0.0 +build 한글-rc\n", "version=1.0.0build-rc"},
      {std::string(20, 'a') + "+" + std::string(20, 'b'),
       "version=" + std::string(20, 'a') + std::string(12, 'b')},
      {"", "version="},
      {"&x=1#", "version=x1"},
  };
  for (const auto& [version, query] : cases) {
    SCOPED_TRACE(version);
    auto x = check(version, {{http_response(200, "{}")}});
    EXPECT_EQ(x.request.method, "GET");
    EXPECT_EQ(x.request.target, std::string(kPath) + "?" + query);
    EXPECT_EQ(x.request.header("Authorization"), std::nullopt);
  }
}

TEST(CheckUpdate, FailuresComeAsTheirTexts) {
  {
    // A non-2xx status becomes a text carrying the status code and the body's message field.
    auto x = check("1.0.0", {{http_response(503, R"({"message":"maintenance"})")}});
    ASSERT_FALSE(x.reply.ok());
    EXPECT_EQ(x.reply.error(), "AI 오류 (503): maintenance");
  }
  {
    auto x = check("1.0.0", {{http_response(200, "not json")}});
    ASSERT_FALSE(x.reply.ok());
    EXPECT_EQ(x.reply.error(), json::parse("not json").error());
  }
  {
    // A port where nothing listens yields the connection-failure text rather than an HTTP or parse
    // error.
    UpdateServiceAt at("http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + kPath);
    auto reply = check_update_task("1.0.0");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(),
              "연결할 수 없습니다. 로컬 AI(Ollama·LM Studio)라면 프로그램이 켜져 있는지 확인해 주세요.");
  }
}

TEST(CheckUpdate, TheBuildsHttpsAddressIsTheDefault) {
  ::unsetenv("BRELLOWMARSH_UPDATE_URL");
  const std::string url = update_service_url();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_EQ(url, BM_TEST_UPDATE_URL);
  // An empty variable is ignored, so the build's default address still applies.
  UpdateServiceAt empty("");
  EXPECT_EQ(update_service_url(), url);
}

}  // namespace
}  // namespace bm::aiproxy
