/*
 * Registers this executable as an MCP server with the applications listed by agent_apps and
 * reports on existing registrations. An application with a command-line tool is registered through
 * that tool, and any other straight into its JSON configuration file under mcpServers and
 * kServerName. Status checks read each JSON file for that entry, or scan the TOML file for its
 * server section. They then compare the registered command with the executable's own path from
 * current_exe_text. An unknown own path makes every found registration stale.
 */
#include "lib/agents/mcp_registration.hpp"

#include <unistd.h>

#include <system_error>

#include "aiproxy/agent_apps.hpp"
#include "aiproxy/agent_config_file.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/own_executable.hpp"
#include "platform/utf8.hpp"

namespace bm::agents {
namespace fs = std::filesystem;
namespace bj = boost::json;
using aiproxy::agent_apps;
using aiproxy::AgentApp;
using aiproxy::McpConfigFormat;

namespace {

// The member mcpServers → "brellowmarsh" of a parsed configuration, when it is an object.
const bj::object* registration_in(const bj::value& config) {
  if (!config.is_object()) return nullptr;
  const auto* servers = config.as_object().if_contains("mcpServers");
  if (servers == nullptr || !servers->is_object()) return nullptr;
  const auto* entry = servers->as_object().if_contains(kServerName);
  return entry != nullptr && entry->is_object() ? &entry->as_object() : nullptr;
}

// Missing, unreadable and unparsable files all give nullopt, so callers treat them alike as
// holding no registration.
std::optional<bj::value> read_json(const fs::path& file) {
  auto read = read_config(file);
  if (!read || !read->text) return std::nullopt;
  auto parsed = json::parse(*read->text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// Linux paths are case-sensitive: a registration is current only when it names this very path.
// An unknown own path (empty) makes every registration stale, also one with an empty command.
const char* path_state(const std::optional<std::string>& command, std::string_view exe) {
  // Three states: "none" when nothing is registered, "ok" for an exact byte match with a known own
  // path, "stale" otherwise.
  if (!command) return "none";
  return !exe.empty() && *command == exe ? "ok" : "stale";
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first n characters of valid UTF-8 text.
std::string first_chars(std::string_view text, std::size_t n) {
  // Counts lead bytes, those not of the form 10xxxxxx, and cuts before the lead byte of character
  // n+1. With n 2 on "héllo", h and é count as 1 and 2, and the lead byte at index 3 stops the
  // scan, giving "hé".
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n)
      return std::string(text.substr(0, i));
  }
  return std::string(text);
}

Result<std::string> register_through_cli(const AgentApp& t, const std::string& exe) {
  const std::string display(t.display);
  const std::string not_installed(t.not_installed_text);
  // A tool that is nowhere on the search path is not installed (no interpreter reports it for us).
  if (!proc::find_program(t.program)) return make_error(not_installed);

  (void)run_cli_captured(t.program, t.mcp_remove_args);
  // Any earlier registration has just been removed, and that removal's outcome is ignored. The add
  // arguments get the executable path and then "mcp", so the tool will start this program with the
  // mcp argument.
  std::vector<std::string> add = t.mcp_add_args;
  add.push_back(exe);
  add.emplace_back("mcp");
  auto r = run_cli_captured(t.program, add);
  if (!r) return make_error(std::string(t.program) + " 명령을 실행하지 못했습니다: " + r.error());
  if (r->exit_code == 0) {
    return display + " 에 연결했습니다. 새 " + display + " 세션에서 바로 쓸 수 있습니다.";
  }
  // Error output comes before standard output. If either holds a not-found phrase, the tool counts
  // as not installed. Otherwise the trimmed text is shown, cut to failure_detail_chars characters
  // when that is not zero.
  std::string combined = utf8::lossy(r->err) + utf8::lossy(r->out);
  if (contains(combined, "not recognized") || contains(combined, "not found") || contains(combined, "인식")) {
    return make_error(not_installed);
  }
  std::string detail(utf8::trim(combined));
  if (t.failure_detail_chars != 0) detail = first_chars(detail, t.failure_detail_chars);
  return make_error("연결 실패: " + detail);
}

Result<std::string> register_claude_desktop(const AgentApp& app, const std::string& exe) {
  auto file = app.config_file();
  if (!file) return make_error("설정 폴더를 찾을 수 없습니다.");
  std::error_code ec;
  // The folder is created first, since the file may not exist yet.
  fs::create_directories(file->parent_path(), ec);
  if (ec) return make_error(os_error_text(ec.value()));

  // Only a missing file starts empty: one that cannot be read or parsed holds the user's other
  // servers and is left as it is.
  auto read = read_config(*file);
  if (!read) return make_error("Claude Desktop 설정 파일을 읽을 수 없습니다: " + read.error());
  // A missing file, read without text, starts from an empty object.
  bj::value config = bj::object();
  if (read->text) {
    auto parsed = json::parse(*read->text);
    if (!parsed) {
      return make_error("Claude Desktop 설정 파일이 올바른 JSON 이 아니어서 바꾸지 않았습니다: " +
                        parsed.error());
    }
    config = std::move(*parsed);
  }
  if (!config.is_object()) return make_error("Claude Desktop 설정 파일 형식이 올바르지 않습니다.");
  // Only the kServerName entry inside mcpServers is replaced, and every other key of the file is
  // kept. A mcpServers member that is not an object becomes an empty one.
  bj::value& servers = config.as_object()["mcpServers"];
  if (!servers.is_object()) servers = bj::object();
  servers.as_object()[kServerName] = mcp_registration(exe);
  if (auto written = write_config(*read, json::pretty(config), true); !written)
    return make_error(written.error());
  return std::string("Claude Desktop 에 연결했습니다. Claude Desktop 을 다시 시작하면 적용됩니다.");
}

}  // namespace

Result<std::string> current_exe_text() { return own_executable_path(); }

// The entry both written to files and shown: {"command": exe, "args": ["mcp"]}.
bj::value mcp_registration(std::string_view exe) {
  bj::object o;
  o["command"] = exe;
  o["args"] = bj::array{"mcp"};
  return o;
}

// Wraps the text in single quotes and writes each single quote as '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Only applications configured through JSON files, and only those whose file location is known.
std::vector<AgentConfigFile> agent_config_files() {
  std::vector<AgentConfigFile> files;
  for (const AgentApp& app : agent_apps()) {
    if (app.config_format != McpConfigFormat::json) continue;
    if (auto p = app.config_file()) files.push_back({&app, std::move(*p)});
  }
  return files;
}

bool has_mcp_registration(const std::optional<fs::path>& file) {
  if (!file) return false;
  auto config = read_json(*file);
  return config && registration_in(*config) != nullptr;
}

// A line starting with [ opens a section. Only inside the exact kHeader section is the first line
// starting with command read. Surrounding quotes are stripped and each doubled backslash becomes
// one, so command = "C:\\bin" gives C:\bin. A command line without = gives nullopt.
std::optional<std::string> codex_command_in(std::string_view toml) {
  constexpr std::string_view kHeader = "[mcp_servers.brellowmarsh]";
  bool inside = false;
  std::string_view rest = toml;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // CRLF line ends are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = utf8::trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      inside = line == kHeader;
      continue;
    }
    if (!inside || line.rfind("command", 0) != 0) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view value = utf8::trim(line.substr(eq + 1));
    while (!value.empty() && (value.front() == '\'' || value.front() == '"')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\'' || value.back() == '"')) value.remove_suffix(1);
    std::string command;
    for (std::size_t i = 0; i < value.size(); ++i) {
      command += value[i];
      if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    }
    return command;
  }
  // Reached when no command line was read. The header text anywhere in the file gives an empty
  // command, which mcp_status counts as registered and mcp_path_status as stale.
  if (contains(toml, kHeader)) return std::string();
  return std::nullopt;
}

// An unknown file location, a missing file and an unreadable file all give nullopt, the same as no
// registration.
std::optional<std::string> codex_registered_command() {
  auto file = aiproxy::agent_app(aiproxy::AgentKind::codex).config_file();
  if (!file) return std::nullopt;
  auto read = read_config(*file);
  if (!read || !read->text) return std::nullopt;
  return codex_command_in(*read->text);
}

Result<proc::Output> run_cli_captured(std::string_view program, const std::vector<std::string>& args) {
  return proc::run_captured(fs::path(program), args);
}

Result<bj::value> mcp_info(const Result<std::string>& exe) {
  if (!exe) return make_error(exe.error());
  // Single quotes: a POSIX shell expands "$" and backquotes inside double quotes.
  const std::string path = " " + shell_quote(*exe) + " mcp";
  bj::object info;
  info["exePath"] = *exe;
  // Each application with an mcp_info_key gets its add-command line followed by this quoted path
  // and mcp. desktopConfig holds the JSON entry to paste into a configuration file.
  for (const AgentApp& app : agent_apps()) {
    if (!app.mcp_info_key.empty()) info[app.mcp_info_key] = std::string(app.mcp_add_line) + path;
  }
  bj::object servers;
  servers[kServerName] = mcp_registration(*exe);
  bj::object desktop;
  desktop["mcpServers"] = std::move(servers);
  info["desktopConfig"] = std::move(desktop);
  return bj::value(std::move(info));
}

Result<bj::value> mcp_info() { return mcp_info(current_exe_text()); }

// Gives true or false per application key. The TOML application counts as registered when a
// command was found, even an empty one. The others count when their JSON file holds the entry.
bj::value mcp_status() {
  bj::object status;
  for (const AgentApp& app : agent_apps()) {
    status[app.mcp_key] = app.config_format == McpConfigFormat::codex_toml
                              ? codex_registered_command().has_value()
                              : has_mcp_registration(app.config_file());
  }
  return status;
}

bj::value mcp_path_status(const Result<std::string>& exe) {
  // Without our own path every registration reads as stale.
  const std::string own = exe ? *exe : std::string();
  bj::object status;
  for (const auto& [app, file] : agent_config_files()) {
    std::optional<std::string> command;
    if (auto config = read_json(file)) {
      if (const auto* entry = registration_in(*config)) {
        if (const auto* c = entry->if_contains("command"); c != nullptr && c->is_string()) {
          command = std::string(c->as_string());
        }
      }
    }
    // A file that is missing, unreadable, or whose entry has no text command gives "none".
    status[app->mcp_key] = path_state(command, own);
  }
  // Codex's file comes last: the JSON files are read first.
  for (const AgentApp& app : agent_apps()) {
    if (app.config_format == McpConfigFormat::codex_toml)
      status[app.mcp_key] = path_state(codex_registered_command(), own);
  }
  return status;
}

bj::value mcp_path_status() { return mcp_path_status(current_exe_text()); }

// An error about the executable path is returned before the target is looked up. An unknown target
// gives a fixed error text.
Result<std::string> register_with_agent(std::string_view target, const Result<std::string>& exe) {
  if (!exe) return make_error(exe.error());
  const AgentApp* app = aiproxy::find_mcp_target(target);
  if (app == nullptr) return make_error("알 수 없는 대상");
  // An application without a command-line tool is registered through its configuration file.
  if (app->program.empty()) return register_claude_desktop(*app, *exe);
  return register_through_cli(*app, *exe);
}

// Success is the confirmation text, returned as a JSON string.
Result<bj::value> install_mcp(std::string_view target) {
  auto r = register_with_agent(target, current_exe_text());
  if (!r) return make_error(r.error());
  return bj::value(bj::string(*r));
}

}  // namespace bm::agents
