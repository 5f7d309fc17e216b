#include "lib/agents/mcp_repair.hpp"

#include <vector>

#include "aiproxy/agent_config_file.hpp"
#include "lib/agents/mcp_registration.hpp"
#include "platform/json.hpp"

namespace bm::agents {
namespace bj = boost::json;

namespace {

std::string join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

Result<std::string> repair_registrations(const Result<std::string>& exe) {
  if (!exe) return make_error(exe.error());
  std::vector<std::string> repaired;
  for (const auto& [app, file] : agent_config_files()) {
    // Files that cannot be read or parsed, or hold no entry of ours, are passed over unchanged.
    auto read = read_config(file);
    if (!read || !read->text) continue;
    auto parsed = json::parse(*read->text);
    if (!parsed || !parsed->is_object()) continue;
    bj::object& root = parsed->as_object();
    bj::value* servers = root.if_contains("mcpServers");
    if (servers == nullptr || !servers->is_object()) continue;
    bj::value* entry = servers->as_object().if_contains(kServerName);
    if (entry == nullptr || !entry->is_object()) continue;
    bj::object& reg = entry->as_object();
    if (const auto* c = reg.if_contains("command"); c != nullptr && c->is_string() && c->as_string() == *exe)
      continue;
    // Only the path and arguments change; other keys of the entry (environment and the like) stay.
    reg["command"] = *exe;
    reg["args"] = bj::array{"mcp"};
    if (auto written = write_config(*read, json::pretty(*parsed), true); !written) {
      return make_error(written.error());
    }
    repaired.emplace_back(app->display);
  }

  std::string failure;
  // Codex's file is written by its own tool only, so a stale entry is registered anew through it.
  const aiproxy::AgentApp& codex_app = aiproxy::agent_app(aiproxy::AgentKind::codex);
  auto codex = codex_registered_command();
  if (codex && *codex != *exe) {
    auto r = register_with_agent(codex_app.mcp_target, exe);
    if (r) {
      repaired.emplace_back(codex_app.display);
    } else {
      failure = std::string(codex_app.display) + " 연결 경로를 고치지 못했습니다: " + r.error();
    }
  }

  std::string done;
  if (!repaired.empty()) done = join(repaired) + " 연결 경로를 고쳤습니다. 그 AI 앱을 다시 시작해 주세요.";
  if (!failure.empty()) return make_error(done.empty() ? failure : done + " " + failure);
  if (!done.empty()) return done;
  return std::string("고칠 연결이 없습니다");
}

Result<bj::value> repair_mcp() {
  auto r = repair_registrations(current_exe_text());
  if (!r) return make_error(r.error());
  return bj::value(bj::string(*r));
}

}  // namespace bm::agents
