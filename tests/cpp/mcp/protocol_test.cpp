/*
 * Drives handle_mcp_message and append_mcp_reply with one JSON-RPC message at a time and compares
 * the exact compact bytes of each reply. reply_to parses a line, hands the value to
 * handle_mcp_message and renders the optional reply in compact form, so every expectation is a
 * literal string compared byte for byte. The tests cover id echoing, id refusal, silence for
 * messages without an id, initialize, the fixed methods, unknown methods and tool failures. The
 * last test checks that append_mcp_reply, which writes into a caller's buffer, gives the same
 * bytes as building the reply and compacting it. Tests that reach tools hold a TempEnv for the
 * document store.
 */
#include "mcp/protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/doc_cache.hpp"
#include "mcp/tool_registry.hpp"
#include "platform/json.hpp"
#include "store/document.hpp"
#include "store/temp_env.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;

// The reply to one message line, compact, or "(none)" when nothing would be written.
std::string reply_to(std::string_view message) {
  // A parse failure returns a text that can never equal an expected reply, so a typo in a test
  // message fails the comparison rather than throwing.
  auto parsed = bm::json::parse(message);
  if (!parsed) return "unparsable test input: " + parsed.error();
  // An empty optional means the message gets no reply; it is rendered as the marker "(none)".
  auto reply = handle_mcp_message(*parsed);
  return reply ? bm::json::compact(*reply) : "(none)";
}

TEST(McpHandler, EchoesTextNumberAndNullIdsUnchanged) {
  // Each id is spliced raw into the request and must come back as the same text, so numbers keep
  // their written form: 1.5 stays 1.5, the largest unsigned 64-bit value comes back with all its
  // digits, and the empty string and null are accepted ids.
  const char* ids[] = {"1", "0", "-7", "1.5", "18446744073709551615", R"("abc")", R"("")", "null"};
  for (const char* id : ids) {
    EXPECT_EQ(reply_to(std::string(R"({"jsonrpc":"2.0","method":"ping","id":)") + id + "}"),
              std::string(R"({"jsonrpc":"2.0","id":)") + id + R"(,"result":{}})")
        << id;
  }
}

// JSON-RPC ids are texts, numbers or null. Beyond the double range a number could only be written
// back as null, answering no request; other types are not ids at all. A tool call is refused too,
// before it runs.
TEST(McpHandler, IdsThatAreNotTextsFiniteNumbersOrNullAreRefusedAsInvalid) {
  // Tool calls reach the document store, so an isolated environment is set up even though these
  // calls are refused before they run.
  bm::testing::TempEnv env;
  const std::pair<const char*, const char*> cases[] = {
      {"1e999", "the id is not a finite number"},
      {"-1e999", "the id is not a finite number"},
      {"true", "the id is not a string, number or null"},
      {R"({"a":[1]})", "the id is not a string, number or null"},
      {R"([1,"x"])", "the id is not a string, number or null"},
  };
  for (const auto& [id, fault] : cases) {
    // The reply carries id null because the request's own id cannot be echoed, and the specific
    // fault follows the "Invalid Request: " text.
    const std::string expected =
        std::string(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: )") +
        fault + R"("}})";
    // Both a plain method and tools/call are tried, which shows the id check runs before dispatch
    // and not only for ping.
    for (const char* method : {"ping", "tools/call"}) {
      const std::string message = std::string(R"({"jsonrpc":"2.0","method":")") + method +
                                  R"(","params":{"name":"list_maps"},"id":)" + id + "}";
      EXPECT_EQ(reply_to(message), expected) << message;
      std::string written;
      // The streaming writer must agree with the value-building handler; it starts from an empty
      // buffer, so the written bytes are the whole reply.
      ASSERT_TRUE(append_mcp_reply(bm::json::parse(message).value(), written));
      EXPECT_EQ(written, expected) << message;
    }
  }
}

TEST(McpHandler, NoReplyWithoutId) {
  // None of these has an id member at the top level of an object: notifications, an unknown
  // method, a tool call (which is therefore not run), scalars, and an array; an array handed
  // straight to the handler gets no reply even when its element has an id.
  const char* messages[] = {
      R"({"jsonrpc":"2.0","method":"initialize","params":{}})",
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
      R"({"jsonrpc":"2.0","method":"no/such/method"})",
      R"({"method":"tools/call","params":{"name":"list_maps"}})",
      "42",
      R"("ping")",
      "null",
      R"([{"id":1,"method":"ping"}])",
  };
  for (const char* message : messages) EXPECT_EQ(reply_to(message), "(none)") << message;
}

TEST(McpHandler, InitializeEchoesAnyProtocolVersionText) {
  // A string protocolVersion is echoed unchanged, even when empty or not a version at all; a
  // number, null, a missing member, or params that are not an object all give the server's default
  // version text.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"not a version"})", "not a version"},
      {R"({"protocolVersion":""})", ""},
      {R"({"protocolVersion":20250618})", "2025-06-18"},
      {R"({"protocolVersion":null})", "2025-06-18"},
      {R"({})", "2025-06-18"},
      {R"("2024-11-05")", "2025-06-18"},
      {R"(["2024-11-05"])", "2025-06-18"},
  };
  for (const auto& [params, version] : cases) {
    auto reply = handle_mcp_message(
        bm::json::parse(std::string(R"({"id":1,"method":"initialize","params":)") + params + "}").value());
    ASSERT_TRUE(reply);
    // Only the version member is compared here; the rest of the initialize result is pinned by the
    // next test.
    EXPECT_EQ(reply->at("result").at("protocolVersion"), bj::value(version)) << params;
  }
}

TEST(McpHandler, InitializeResultIsFixed) {
  // Without params the default version is used; capabilities, server info and the Korean
  // instructions for the agent are compared as one literal, so any edit to those texts must be
  // mirrored here.
  EXPECT_EQ(
      reply_to(R"({"id":"init","method":"initialize"})"),
      R"({"jsonrpc":"2.0","id":"init","result":{"protocolVersion":"2025-06-18",)"
      R"("capabilities":{"tools":{"listChanged":false}},)"
      R"("serverInfo":{"name":"brellowmarsh","title":"브렐로마시","version":"1.0.0"},)"
      R"("instructions":"브렐로마시(Brellowmarsh)는 한국어 마인드맵 데스크톱 앱입니다. 사용자가 '마인드맵/브렐로마시로 정리해줘', )"
      R"('맵에 추가해줘' 같은 요청을 하면 이 도구들을 쓰세요. 새 맵은 create_map 에 마크다운 개요(# 제목, ## 가지, - 하위 항목)를 )"
      R"(넘기면 한 번에 만들어집니다. 기존 맵을 고칠 때는 먼저 read_map 으로 노드 ID를 확인한 뒤 add_nodes / update_node / )"
      R"(move_node / delete_node 를 쓰세요. 노드 텍스트는 짧은 구(10~20자)로 쓰고 자세한 설명은 note 에 넣으세요. 앱이 켜져 )"
      R"(있으면 변경이 화면에 바로 보입니다."}})");
}

TEST(McpHandler, FixedResults) {
  // Params of the wrong type are ignored by ping, the prompt and resource lists are empty, and the
  // reply says "2.0" whatever the request sent.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":1,"method":"ping","params":[1]})", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
      {R"({"id":2,"method":"prompts/list"})", R"({"jsonrpc":"2.0","id":2,"result":{"prompts":[]}})"},
      {R"({"id":3,"method":"resources/list"})", R"({"jsonrpc":"2.0","id":3,"result":{"resources":[]}})"},
      // `jsonrpc` is not examined.
      {R"({"jsonrpc":"1.0","id":4,"method":"ping"})", R"({"jsonrpc":"2.0","id":4,"result":{}})"},
  };
  for (const auto& [message, reply] : cases) EXPECT_EQ(reply_to(message), reply) << message;
}

TEST(McpHandler, UnknownMethodsAreTheOnlyProtocolError) {
  // Method names match exactly and case-sensitively, and a notification name sent with an id is
  // unknown as a request; a missing, null or numeric method is reported with nothing after the
  // colon.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":1,"method":"Ping"})", "Method not found: Ping"},
      {R"({"id":1,"method":"notifications/initialized"})", "Method not found: notifications/initialized"},
      {R"({"id":1,"method":"tools/List"})", "Method not found: tools/List"},
      {R"({"id":1,"method":"도구"})", "Method not found: 도구"},
      {R"({"id":1})", "Method not found: "},
      {R"({"id":1,"method":null})", "Method not found: "},
      {R"({"id":1,"method":7})", "Method not found: "},
  };
  for (const auto& [message, text] : cases) {
    EXPECT_EQ(reply_to(message),
              std::string(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":")") + text + "\"}}")
        << message;
  }
}

TEST(McpHandler, ToolsListIsTheCatalogue) {
  // The result is the registry's catalogue wrapped in a "tools" member, compared in compact form
  // so key order counts too.
  auto reply = handle_mcp_message(bm::json::parse(R"({"id":9,"method":"tools/list"})").value());
  ASSERT_TRUE(reply);
  EXPECT_EQ(bm::json::compact(reply->at("result")),
            bm::json::compact(bj::object{{"tools", tool_catalogue()}}));
}

// A tool that fails is still a successful reply, so the agent reads the message.
TEST(McpHandler, ToolFailuresBecomeErrorResults) {
  // Missing params, params that are not an object and a non-string name all give an empty tool
  // name, and arguments of the wrong type do not matter once the name is unknown; each reply is a
  // result with isError true and a text in the error form.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":1,"method":"tools/call"})", "오류: 알 수 없는 도구: "},
      {R"({"id":1,"method":"tools/call","params":"list_maps"})", "오류: 알 수 없는 도구: "},
      {R"({"id":1,"method":"tools/call","params":{"name":5}})", "오류: 알 수 없는 도구: "},
      {R"({"id":1,"method":"tools/call","params":{"name":"없는_도구","arguments":[1]}})",
       "오류: 알 수 없는 도구: 없는_도구"},
  };
  for (const auto& [message, text] : cases) {
    EXPECT_EQ(reply_to(message),
              std::string(R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":")") + text +
                  R"("}],"isError":true}})")
        << message;
  }
}

// The line loop writes the reply without building it as a value first; the bytes are still the
// compact form of the reply, and a reply built after a longer one holds nothing of it.
TEST(McpHandler, AppendedReplyIsTheCompactReply) {
  bm::testing::TempEnv env;
  // read_map needs a stored document; its title and root text hold quotes, a newline, a tab, a
  // control character and a backslash, so the writer's string escaping is checked against the
  // compact renderer's.
  bj::object doc =
      new_doc("맵 \"따옴표\"",
              bj::object{{"data", bj::object{{"text", "줄\n바꿈\t탭 \u0001 \\ \"인용\""}, {"uid", "r"}}},
                         {"children", bj::array{}}});
  ASSERT_TRUE(save_doc("m", doc).ok());
  const std::string messages[] = {
      R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"read_map","arguments":{"map_id":"m","format":"json"}}})",
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_map","arguments":{"map_id":"m"}}})",
      R"({"id":3.5,"method":"tools/call","params":{"name":"read_map","arguments":{"map_id":"없음"}}})",
      R"({"id":null,"method":"tools/call"})",
      R"({"id":1e999,"method":"tools/call"})",
      R"({"method":"tools/call","params":{"name":"list_maps"}})",
      R"({"id":4,"method":"ping"})",
      R"({"id":5,"method":"없는/메서드"})",
      "[1]",
  };
  // All expected replies first: each tool run takes the reply buffer the previous one gave back.
  std::vector<std::string> expected;
  for (const std::string& m : messages) expected.push_back(reply_to(m));
  for (std::size_t i = 0; i < std::size(messages); ++i) {
    // The buffer starts with a marker byte: an appended reply must follow it without clearing what
    // the caller already had, and the marker must survive every message, whether it is answered or
    // not.
    std::string out = "x";
    const bool replied = append_mcp_reply(bm::json::parse(messages[i]).value(), out);
    // A message with no reply is compared as "(none)", matching what reply_to produced for it.
    EXPECT_EQ(replied ? out.substr(1) : "(none)", expected[i]) << messages[i];
    EXPECT_EQ(out[0], 'x');
  }
  // doc_cache() is shared by later tests, so it is emptied before this test's environment goes
  // away.
  doc_cache().clear();
}

}  // namespace
}  // namespace bm::mcp
