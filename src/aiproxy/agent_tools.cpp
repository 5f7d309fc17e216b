/*
 * Implements the tool commands on top of the agent app table, and each command first checks the
 * name against find_cli_tool. Every process or console started here runs in the chat folder, or in
 * our own working folder when that folder cannot be made. Status and sign-in checks run the tool
 * to its end and read its captured output. Sign-in and install hand the work to a terminal window
 * and reply null at once. Gemini's sign-in state is judged from its files and environment, and its
 * settings are adjusted before its sign-in console opens.
 */
#include "aiproxy/agent_tools.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "aiproxy/agent_apps.hpp"
#include "aiproxy/agent_config_file.hpp"
#include "platform/folders.hpp"
#include "platform/json.hpp"
#include "platform/private_dir.hpp"
#include "platform/terminal.hpp"
#include "platform/utf8.hpp"

namespace bm::aiproxy {
namespace fs = std::filesystem;
namespace bj = boost::json;

namespace {

std::string lower_ascii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The tools' working folder; when the chat folder cannot be made safe, the tool keeps ours.
fs::path tool_cwd() {
  auto dir = chat_dir();
  return dir ? *dir : fs::path();
}

// The value Claude Code gives `authMethod` for a sign-in with a Claude subscription account.
constexpr std::string_view kClaudeSubscriptionMethod = "claude.ai";

}  // namespace

Status check_cli_tool(std::string_view tool) {
  if (find_cli_tool(tool) != nullptr) return {};
  return make_error(std::string(kUnknownToolText));
}

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? fs::path(home) : fs::path();
}

Result<fs::path> chat_dir() {
  auto base = folders::runtime_dir();
  if (!base) base = folders::cache_home();
  if (!base) return make_error("채팅 폴더를 만들 곳을 찾을 수 없습니다.");
  // The folder name is fixed, so every chat and every tool run shares this one folder under the
  // chosen base.
  return ensure_private_dir(*base / "brellowmarsh-chat");
}

Result<proc::Output> run_cli(std::string_view program, const std::vector<std::string>& args) {
  return proc::run_captured(fs::path(program), args, tool_cwd());
}

bj::value ai_cli_status(std::string_view tool) {
  bj::object reply;
  reply["installed"] = false;
  // An unknown name replies installed:false without starting anything, so only a known tool name
  // is ever run as a program.
  if (!check_cli_tool(tool)) return reply;
  auto r = run_cli(tool, {"--version"});
  // A tool that cannot be started and one that exits nonzero both count as not installed.
  if (!r || r->exit_code != 0) return reply;
  std::string out = utf8::lossy(r->out);
  std::string_view first(out);
  // Only the first line of the version output is kept and trimmed, e.g. "abc \nxyz" gives "abc".
  first = first.substr(0, first.find('\n'));
  reply["installed"] = true;
  reply["version"] = utf8::trim(first);
  return reply;
}

bj::value ai_cli_auth(std::string_view tool) {
  bj::object reply;
  const AgentApp* app = find_cli_tool(tool);
  if (app == nullptr) {
    reply["logged"] = false;
    return reply;
  }
  if (app->kind == AgentKind::codex) {
    auto r = run_cli(app->program, {"login", "status"});
    if (!r) {
      // A codex run that cannot start gives logged:null (unknown), unlike false for a run whose
      // output does not say it is signed in.
      reply["logged"] = nullptr;
      return reply;
    }
    std::string text = lower_ascii(utf8::lossy(r->out) + utf8::lossy(r->err));
    // "not logged in" also contains "logged in", so the negative phrase is checked as well; both
    // outputs were lowercased and joined because the phrase may be in either.
    reply["logged"] = r->exit_code == 0 && contains(text, "logged in") && !contains(text, "not logged");
    // who is an empty string when the output names neither a ChatGPT account nor an API key.
    reply["who"] = contains(text, "chatgpt") ? "ChatGPT 계정" : contains(text, "api key") ? "API 키" : "";
    return reply;
  }
  if (app->kind == AgentKind::claude_code) {
    auto r = run_cli(app->program, {"auth", "status"});
    // logged starts as null, so every failure below (no run, output not a JSON object, no boolean
    // loggedIn) leaves it unknown.
    reply["logged"] = nullptr;
    if (!r) return reply;
    auto parsed = json::parse(r->out);
    if (!parsed || !parsed->is_object()) return reply;
    const auto& o = parsed->as_object();
    const auto* logged = o.if_contains("loggedIn");
    if (logged == nullptr || !logged->is_bool()) return reply;
    reply["logged"] = logged->as_bool();
    const auto* method = o.if_contains("authMethod");
    if (method == nullptr || !method->is_string()) {
      reply["who"] = nullptr;
    } else {
      // Any method other than the subscription value is reported as an API key; a missing or
      // non-string authMethod gives who:null.
      reply["who"] = method->as_string() == kClaudeSubscriptionMethod ? "Claude 계정" : "API 키";
    }
    return reply;
  }
  // gemini: its files tell, no process is started.
  fs::path dir = home_dir() / ".gemini";
  std::error_code ec;
  // OAuth credentials on disk win over the environment key; with an error code, exists returns
  // false instead of throwing when the folder cannot be read.
  if (fs::exists(dir / "oauth_creds.json", ec)) {
    reply["logged"] = true;
    reply["who"] = "Google 계정";
  } else if (std::getenv("GEMINI_API_KEY") != nullptr) {
    reply["logged"] = true;
    reply["who"] = "API 키";
  } else {
    auto settings = agents::read_config(dir / "settings.json");
    // A missing or unreadable settings file gives empty text, which falls through to not signed
    // in.
    std::string text = settings && settings->text ? *settings->text : std::string();
    if (contains(text, "vertex-ai") || contains(text, "gemini-api-key")) {
      // Settings that name another sign-in kind give null, since those files cannot confirm the
      // sign-in worked.
      reply["logged"] = nullptr;
    } else {
      reply["logged"] = false;
    }
  }
  return reply;
}

void prepare_gemini_settings() {
  fs::path dir = home_dir() / ".gemini";
  std::error_code ec;
  // The folder is made first so the later write has a place to go; a failure is swallowed through
  // the error code.
  fs::create_directories(dir, ec);
  // An unreadable file is left alone: "{}" stands only for a file that does not exist.
  auto read = agents::read_config(dir / "settings.json");
  if (!read) return;
  auto parsed = json::parse(read->text ? *read->text : std::string("{}"));
  if (!parsed || !parsed->is_object()) return;
  bj::object& root = parsed->as_object();
  if (const auto* security = root.if_contains("security"); security != nullptr && security->is_object()) {
    if (const auto* auth = security->as_object().if_contains("auth"); auth != nullptr && auth->is_object()) {
      if (const auto* selected = auth->as_object().if_contains("selectedType");
          selected != nullptr && !selected->is_null()) {
        // Any non-null selectedType means a sign-in kind was already chosen, so the file is not
        // touched.
        return;
      }
    }
  }
  bj::value& security = root["security"];
  // A missing or non-object entry is replaced, dropping its old value, e.g. "security": 5 becomes
  // {"auth":{"selectedType":"oauth-personal"}}; other root keys stay as they were.
  if (!security.is_object()) security = bj::object();
  bj::value& auth = security.as_object()["auth"];
  if (!auth.is_object()) auth = bj::object();
  auth.as_object()["selectedType"] = "oauth-personal";
  (void)agents::write_config(*read, json::pretty(*parsed), true);
}

Result<bj::value> ai_cli_login(std::string_view tool) {
  const AgentApp* app = find_cli_tool(tool);
  if (app == nullptr) return make_error(std::string(kUnknownToolText));
  terminal::ConsoleStep step;
  step.title = "브렐로마시 - " + std::string(tool) + " 로그인";
  step.program = std::string(tool);
  step.args = app->login_args;
  step.before = std::string(app->login_before);
  // The settings are written before the console opens, so the tool finds them when it starts
  // there.
  if (app->kind == AgentKind::gemini) prepare_gemini_settings();
  if (auto opened = terminal::open_console(step, tool_cwd()); !opened) return make_error(opened.error());
  // Null means only that the console opened, not that the sign-in finished.
  return bj::value(nullptr);
}

Result<bj::value> ai_cli_install(std::string_view tool) {
  const AgentApp* app = find_cli_tool(tool);
  if (app == nullptr) return make_error(std::string(kUnknownToolText));
  auto npm = run_cli("npm", {"--version"});
  // npm is probed in the chat folder first, so a missing or broken npm comes back as an error
  // instead of a terminal that fails inside.
  if (!npm || npm->exit_code != 0) return make_error("npm");
  const std::string package(app->npm_package);
  terminal::ConsoleStep step;
  step.title = "브렐로마시 - " + std::string(tool) + " 설치";
  step.after = "설치가 끝났습니다. 이 창을 닫고 브렐로마시에서 로그인을 누르세요.";
  step.program = "npm";
  // The -g flag makes npm install the package globally rather than into the chat folder.
  step.args = {"install", "-g", package};
  if (auto opened = terminal::open_console(step, tool_cwd()); !opened) return make_error(opened.error());
  return bj::value(nullptr);
}

}  // namespace bm::aiproxy
