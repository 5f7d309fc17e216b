#include "mcp/protocol.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "mcp/reply_buffer.hpp"
#include "mcp/tool_registry.hpp"
#include "mcp/tools.hpp"
#include "platform/json.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;

// Sent with the handshake: when agents should use the tools, and how.
constexpr const char* kInstructions =
    "브렐로마시(Brellowmarsh)는 한국어 마인드맵 데스크톱 앱입니다. "
    "사용자가 '마인드맵/브렐로마시로 정리해줘', '맵에 추가해줘' 같은 요청을 하면 이 도구들을 쓰세요. "
    "새 맵은 create_map 에 마크다운 개요(# 제목, ## 가지, - 하위 항목)를 넘기면 "
    "한 번에 만들어집니다. "
    "기존 맵을 고칠 때는 먼저 read_map 으로 노드 ID를 확인한 뒤 "
    "add_nodes / update_node / move_node / delete_node 를 쓰세요. "
    "노드 텍스트는 짧은 구(10~20자)로 쓰고 자세한 설명은 note 에 넣으세요. "
    "앱이 켜져 있으면 변경이 화면에 바로 보입니다.";

bj::value success(const bj::value& id, bj::value result) {
  return bj::object{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

bj::value failure(const bj::value& id, int code, std::string message) {
  return bj::object{
      {"jsonrpc", "2.0"}, {"id", id}, {"error", bj::object{{"code", code}, {"message", std::move(message)}}}};
}

// Looks up a member of `params`; params that are absent or not an object provide no members.
const bj::value* param(const bj::object& message, std::string_view key) {
  const bj::value* params = message.if_contains("params");
  if (params == nullptr || !params->is_object()) return nullptr;
  return params->get_object().if_contains(key);
}

bj::value initialize_result(const bj::object& message) {
  const bj::value* requested = param(message, "protocolVersion");
  bj::object result;
  result["protocolVersion"] = requested != nullptr && requested->is_string()
                                  ? bj::value(requested->get_string())
                                  : bj::value(kDefaultProtocolVersion);
  result["capabilities"] = bj::object{{"tools", bj::object{{"listChanged", false}}}};
  result["serverInfo"] =
      bj::object{{"name", "brellowmarsh"}, {"title", "브렐로마시"}, {"version", BM_VERSION}};
  result["instructions"] = kInstructions;
  return result;
}

struct ToolOutcome {
  std::string text;
  bool failed = false;
};

// A tool's failure is still a successful reply: the agent reads the Korean message in the text.
ToolOutcome run_tool(const bj::object& message) {
  const bj::value* name = param(message, "name");
  const bj::value* arguments = param(message, "arguments");
  static const bj::object kNoArguments;
  const std::string_view tool_name =
      name != nullptr && name->is_string() ? std::string_view(name->get_string()) : std::string_view();
  const bj::object& args =
      arguments != nullptr && arguments->is_object() ? arguments->get_object() : kNoArguments;

  auto outcome = execute_mcp_tool(tool_name, args);
  if (!outcome.ok()) return {"오류: " + outcome.error(), true};
  return {std::move(outcome).value(), false};
}

bj::value call_tool(const bj::object& message) {
  ToolOutcome outcome = run_tool(message);
  bj::object result;
  result["content"] = bj::array{bj::object{{"type", "text"}, {"text", std::move(outcome.text)}}};
  if (outcome.failed) result["isError"] = true;
  return result;
}

// Why an id cannot be answered under, or nothing when it can. JSON-RPC ids are texts, numbers or
// null; a number beyond the double range (1e999) reads as infinity and could only be echoed as
// null, which names no request. Such a request is refused instead of answered under another id.
std::optional<std::string> id_fault(const bj::value& id) {
  if (id.is_double() && !std::isfinite(id.get_double())) return "the id is not a finite number";
  if (id.is_bool() || id.is_object() || id.is_array()) return "the id is not a string, number or null";
  return std::nullopt;
}

}  // namespace

boost::json::value invalid_request_reply(std::string_view fault) {
  return failure(nullptr, -32600, "Invalid Request: " + std::string(fault));
}

std::optional<boost::json::value> handle_mcp_message(const boost::json::value& message) {
  const bj::object* request = message.if_object();
  if (request == nullptr) return std::nullopt;
  const bj::value* id = request->if_contains("id");
  if (id == nullptr) return std::nullopt;
  if (auto fault = id_fault(*id)) return invalid_request_reply(*fault);

  const bj::value* method_value = request->if_contains("method");
  const std::string_view method = method_value != nullptr && method_value->is_string()
                                      ? std::string_view(method_value->get_string())
                                      : std::string_view();

  if (method == "ping") return success(*id, bj::object{});
  if (method == "initialize") return success(*id, initialize_result(*request));
  if (method == "tools/list") return success(*id, bj::object{{"tools", tool_catalogue()}});
  if (method == "tools/call") return success(*id, call_tool(*request));
  if (method == "prompts/list") return success(*id, bj::object{{"prompts", bj::array{}}});
  if (method == "resources/list") return success(*id, bj::object{{"resources", bj::array{}}});
  return failure(*id, -32601, "Method not found: " + std::string(method));
}

bool append_mcp_reply(const boost::json::value& message, std::string& out) {
  const bj::object* request = message.if_object();
  const bj::value* id = request != nullptr ? request->if_contains("id") : nullptr;
  const bj::value* method = id != nullptr ? request->if_contains("method") : nullptr;
  const bool tool_call =
      method != nullptr && method->is_string() && method->get_string() == "tools/call" && !id_fault(*id);
  if (!tool_call) {
    const std::optional<bj::value> reply = handle_mcp_message(message);
    if (!reply) return false;
    out += bm::json::compact(*reply);
    return true;
  }
  // The members in the order `success` and `call_tool` give them.
  ToolOutcome outcome = run_tool(*request);
  out += R"({"jsonrpc":"2.0","id":)";
  out += bm::json::compact(*id);
  out += R"(,"result":{"content":[{"type":"text","text":)";
  bm::json::append_quoted(out, outcome.text);
  out += "}]";
  if (outcome.failed) out += R"(,"isError":true)";
  out += "}}";
  return_reply_buffer(std::move(outcome.text));
  return true;
}

}  // namespace bm::mcp
