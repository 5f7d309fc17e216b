/*
 * Drives llm_models against a loopback HTTP server that takes one connection and answers with one
 * scripted Content-Length response, so each case builds a fresh server. Each test then checks
 * either the compacted JSON reply or the request the server recorded.
 */
#include "aiproxy/llm_models.hpp"

#include <gtest/gtest.h>

#include "aiproxy/loopback_http_server.hpp"
#include "platform/json.hpp"

namespace bm::aiproxy {
namespace {

using test::http_response;
using test::LoopbackHttpServer;

TEST(LlmModels, ReplyShapesGiveSortedNames) {
  // Each pair is a reply body and the expected names. Names come from data[].id, or from
  // models[].name when data is not an array. A leading models/ is stripped, so models/models/x
  // gives x and models/ gives an empty name. A non-string id falls back to name, and entries with
  // neither are dropped. Duplicates stay, and sorting is by byte, so Gpt-3 precedes a.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"object":"list","data":[{"id":"gpt-4o"},{"id":"Gpt-3"},{"id":"a"}]})",
       R"(["Gpt-3","a","gpt-4o"])"},
      {R"({"models":[{"name":"llama3:8b","size":1},{"name":"Qwen"}]})", R"(["Qwen","llama3:8b"])"},
      {R"({"data":[{"id":"models/gemini-pro"},{"id":"models/models/x"},{"id":"models/"},{"id":5,"name":"n"},{"id":null}]})",
       R"(["","gemini-pro","n","x"])"},
      {R"({"data":["a","b"]})", "[]"},
      {R"({"data":[{"id":"d"}],"models":[{"name":"m"}]})", R"(["d"])"},
      {R"({"data":{"id":"x"},"models":[{"name":"m"}]})", R"(["m"])"},
      {R"({"data":[{"id":"b"},{"id":"a"},{"id":"b"}]})", R"(["a","b","b"])"},
      {R"([{"id":"x"}])", "[]"},
      {R"({})", "[]"},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    LoopbackHttpServer server({{{http_response(200, body, {"Content-Type: application/json"})}}});
    auto reply = llm_models(server.base_url() + "/v1", std::nullopt);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(json::compact(*reply), expected);
  }
}

TEST(LlmModels, RequestIsAGetWithTheKeyOnlyWhenGiven) {
  struct Case {
    std::string base_suffix;
    std::optional<std::string> key;
    std::optional<std::string> authorization;
  };
  // One or two trailing slashes on the base all yield the single target /v1/models. The key is
  // trimmed, so a blank key sends no Authorization header and " sk-1 " becomes Bearer sk-1.
  const Case cases[] = {
      {"/v1/", std::nullopt, std::nullopt},
      {"/v1", "  ", std::nullopt},
      {"/v1//", " sk-1 ", "Bearer sk-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_suffix);
    LoopbackHttpServer server({{{http_response(200, R"({"data":[]})")}}});
    ASSERT_TRUE(llm_models(server.base_url() + c.base_suffix, c.key).ok());
    const auto request = server.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/models");
    EXPECT_EQ(request.header("Authorization"), c.authorization);
    EXPECT_EQ(request.header("Content-Type"), std::nullopt);
  }
}

TEST(LlmModels, ABodyThatIsNotJsonFailsWithTheReadersMessage) {
  const std::string page = "<html>login</html>";
  LoopbackHttpServer server({{{http_response(200, page, {"Content-Type: text/html"})}}});
  auto reply = llm_models(server.base_url(), std::nullopt);
  ASSERT_FALSE(reply.ok());
  // Even with status 200, an HTML page fails, and the error text is exactly what json::parse
  // reports for that body.
  EXPECT_EQ(reply.error(), json::parse(page).error());
}

TEST(LlmModels, RedirectsAreNotFollowed) {
  // The key must not travel to the address a redirect names: the 3xx answer is read as the reply.
  LoopbackHttpServer target({{{http_response(200, R"({"data":[{"id":"elsewhere"}]})")}}});
  LoopbackHttpServer server({{{http_response(302, "", {"Location: " + target.base_url() + "/v1/models"})}}});
  auto reply = llm_models(server.base_url() + "/v1", "secret");
  ASSERT_FALSE(reply.ok());
  // An empty method after the short wait shows that the redirect's target received no request at
  // all.
  EXPECT_EQ(target.request(std::chrono::milliseconds(100)).method, "");
}

}  // namespace
}  // namespace bm::aiproxy
