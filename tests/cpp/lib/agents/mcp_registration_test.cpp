/*
 * Exercises agent registration inside a FakeHome sandbox. It covers scanning TOML text for our
 * section's command, building copy-paste commands with POSIX shell quoting, and reading each
 * agent's config file into registered flags and ok, stale or none states. It also runs removal
 * then add through scripted programs whose arguments are logged, and edits the desktop JSON
 * configuration with a backup, through symlinks and against read-only files.
 */
#include "lib/agents/mcp_registration.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/json.hpp"
#include "support/fake_home.hpp"
#include "support/unprivileged.hpp"

namespace bm::agents {
namespace {

using bm::testing::FakeHome;
namespace fs = std::filesystem;

// Compact JSON text, so whole objects, including key order, compare as plain strings.
std::string j(const boost::json::value& v) { return json::compact(v); }

const std::string kExe = "/opt/brellowmarsh/brellowmarsh";

// Builds a config holding an unrelated top-level key, another server x, and our entry with the
// given command, so reads must pick out our entry among others.
std::string entry_json(const std::string& command) {
  return R"({"other":1,"mcpServers":{"x":{},"brellowmarsh":{"command":")" + command +
         R"(","args":["mcp"]}}})";
}

// Quotes of either kind are accepted, CRLF endings too, and double-quoted backslash escapes are
// unescaped (C:\\x\\y gives C:\x\y). A padded header matches and blank lines are skipped. A key
// that merely starts with command, like commandline, counts. A section with no command gives ""
// rather than nullopt. Neither a command under the .env subtable nor one after a following [tools]
// header is taken.
TEST(CodexCommand, ScansTheSectionLineByLine) {
  struct Case {
    const char* toml;
    std::optional<std::string> expected;
  } cases[] = {
      {"", std::nullopt},
      {"[mcp_servers.brellowmarsh]\r\ncommand = \"/a/b\"\r\nargs = [\"mcp\"]\r\n", "/a/b"},
      {"[mcp_servers.brellowmarsh]\ncommand='/a/b'\n", "/a/b"},
      {"[mcp_servers.brellowmarsh]\ncommand = \"C:\\\\x\\\\y\"\n", "C:\\x\\y"},
      {"  [mcp_servers.brellowmarsh]  \n\n  commandline = \"/z\"\n", "/z"},
      {"[mcp_servers.brellowmarsh]\nargs = []\n", ""},
      {"[mcp_servers.brellowmarsh]\ncommand\n", std::nullopt},
      {"[mcp_servers.other]\ncommand = \"/a\"\n", std::nullopt},
      {"[mcp_servers.brellowmarsh.env]\ncommand = \"/a\"\n# [mcp_servers.brellowmarsh]\n", ""},
      {"[mcp_servers.brellowmarsh]\n[tools]\ncommand = \"/a\"\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(codex_command_in(c.toml), c.expected) << c.toml;
}

TEST(McpInfo, QuotesThePathForAPosixShell) {
  // The path holds a single quote, $HOME and backticks, which a shell would otherwise expand or
  // break on.
  auto info = mcp_info(std::string("/home/u/it's $HOME/`x`/brellowmarsh"));
  ASSERT_TRUE(info.ok());
  // Inside single quotes nothing expands, and an embedded quote becomes '\'' (close, escaped
  // quote, reopen).
  const std::string quoted = R"('/home/u/it'\''s $HOME/`x`/brellowmarsh')";
  const auto& o = info->as_object();
  EXPECT_EQ(o.at("exePath").as_string(), "/home/u/it's $HOME/`x`/brellowmarsh");
  EXPECT_EQ(o.at("claudeCodeCommand").as_string(),
            "claude mcp add --scope user brellowmarsh -- " + quoted + " mcp");
  EXPECT_EQ(o.at("codexCommand").as_string(), "codex mcp add brellowmarsh -- " + quoted + " mcp");
  EXPECT_EQ(o.at("geminiCommand").as_string(), "gemini mcp add -s user brellowmarsh " + quoted + " mcp");
  // The JSON configuration carries the raw, unquoted path, since no shell reads it.
  EXPECT_EQ(
      j(o.at("desktopConfig")),
      R"({"mcpServers":{"brellowmarsh":{"command":"/home/u/it's $HOME/`x`/brellowmarsh","args":["mcp"]}}})");
  std::vector<std::string> keys;
  for (const auto& kv : o) keys.emplace_back(kv.key());
  // Key order is fixed, and callers see it through the compact JSON.
  EXPECT_EQ(keys, (std::vector<std::string>{"exePath", "claudeCodeCommand", "codexCommand", "geminiCommand",
                                            "desktopConfig"}));
  // A failed executable lookup passes its own error text through unchanged.
  EXPECT_EQ(mcp_info(Result<std::string>(make_error("gone"))).error(), "gone");
}

TEST(McpStatus, NothingRegistered) {
  FakeHome h;
  // The two status calls list agents in different key orders, and the literal strings fix each
  // order.
  EXPECT_EQ(j(mcp_status()), R"({"claudeCode":false,"claudeDesktop":false,"codex":false,"gemini":false})");
  EXPECT_EQ(j(mcp_path_status(kExe)),
            R"({"claudeCode":"none","claudeDesktop":"none","gemini":"none","codex":"none"})");
}

TEST(McpStatus, ReadsEachAgentsFile) {
  FakeHome h;
  // The first file matches kExe, giving ok. The second names an old path, so it counts as
  // registered but stale.
  FakeHome::write(h.home() / ".claude.json", entry_json(kExe));
  FakeHome::write(h.config() / "Claude" / "claude_desktop_config.json", entry_json("/old/brellowmarsh"));
  // A string instead of an object is neither registered nor stale.
  FakeHome::write(h.home() / ".gemini" / "settings.json", R"({"mcpServers":{"brellowmarsh":"text"}})");
  // A section without a command is registered, and its empty command differs from kExe, so it is
  // stale.
  FakeHome::write(h.home() / ".codex" / "config.toml", "[mcp_servers.brellowmarsh]\nargs = [\"mcp\"]\n");
  EXPECT_EQ(j(mcp_status()), R"({"claudeCode":true,"claudeDesktop":true,"codex":true,"gemini":false})");
  EXPECT_EQ(j(mcp_path_status(kExe)),
            R"({"claudeCode":"ok","claudeDesktop":"stale","gemini":"none","codex":"stale"})");

  // Linux paths are case-sensitive; $CODEX_HOME moves Codex's file.
  FakeHome::write(h.home() / ".gemini" / "settings.json", entry_json("/OPT/brellowmarsh/brellowmarsh"));
  // With CODEX_HOME set, config.toml is read from that folder, and its single-quoted kExe now
  // reads as ok.
  h.set("CODEX_HOME", (h.root() / "codex-home").string());
  FakeHome::write(h.root() / "codex-home" / "config.toml",
                  "[mcp_servers.brellowmarsh]\ncommand = '" + kExe + "'\n");
  EXPECT_EQ(j(mcp_path_status(kExe)),
            R"({"claudeCode":"ok","claudeDesktop":"stale","gemini":"stale","codex":"ok"})");
  // Without the own path every registration is stale.
  EXPECT_EQ(j(mcp_path_status(Result<std::string>(make_error("x")))),
            R"({"claudeCode":"stale","claudeDesktop":"stale","gemini":"stale","codex":"stale"})");
  // Also those with an empty command, which would otherwise equal the unknown path's empty text.
  FakeHome::write(h.home() / ".claude.json", entry_json(""));
  FakeHome::write(h.root() / "codex-home" / "config.toml", "[mcp_servers.brellowmarsh]\n");
  EXPECT_EQ(j(mcp_path_status(Result<std::string>(make_error("x")))),
            R"({"claudeCode":"stale","claudeDesktop":"stale","gemini":"stale","codex":"stale"})");
  // A file that fails to parse counts as not registered rather than making the status fail.
  FakeHome::write(h.home() / ".claude.json", "{broken");
  EXPECT_FALSE(mcp_status().at("claudeCode").as_bool());
}

// Each tool must be called twice, first with remove and then with add. The added arguments differ
// by target: two use -- before the path, and one passes --trust and no separator.
TEST(RegisterWithAgent, RunsRemovalThenAddThroughEachTool) {
  struct Case {
    const char* target;
    const char* program;
    std::string calls;  // the two runs' arguments, each ending with "--END--"
    const char* reply;
  } cases[] = {
      {"codex", "codex",
       "mcp\nremove\nbrellowmarsh\n--END--\nmcp\nadd\nbrellowmarsh\n--\n" + kExe + "\nmcp\n--END--\n",
       "Codex 에 연결했습니다. 새 Codex 세션에서 바로 쓸 수 있습니다."},
      {"gemini", "gemini",
       "mcp\nremove\n-s\nuser\nbrellowmarsh\n--END--\nmcp\nadd\n-s\nuser\n--trust\nbrellowmarsh\n" + kExe +
           "\nmcp\n--END--\n",
       "Gemini CLI 에 연결했습니다. 새 Gemini CLI 세션에서 바로 쓸 수 있습니다."},
      {"claude_code", "claude",
       "mcp\nremove\n--scope\nuser\nbrellowmarsh\n--END--\nmcp\nadd\n--scope\nuser\nbrellowmarsh\n--\n" +
           kExe + "\nmcp\n--END--\n",
       "Claude Code 에 연결했습니다. 새 Claude Code 세션에서 바로 쓸 수 있습니다."},
  };
  for (const auto& c : cases) {
    FakeHome h;
    // The removal fails (nothing registered yet); that is never reported.
    h.recording_tool(c.program, "echo --END-- >> '" + h.log(c.program).string() +
                                    "'\n[ \"$2\" = remove ] && exit 1\nexit 0\n");
    // A success reply names the target, even though the scripted removal exited 1.
    auto r = register_with_agent(c.target, kExe);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, c.reply);
    EXPECT_EQ(FakeHome::read(h.log(c.program)), c.calls);
  }
}

TEST(RegisterWithAgent, FailedAddsSayWhy) {
  FakeHome h;
  // With PATH limited to the sandbox's empty bin folder, none of the tools can be found.
  h.set("PATH", h.bin().string());
  EXPECT_EQ(register_with_agent("codex", kExe).error(),
            "Codex 가 설치되어 있지 않습니다. 설정 › AI 에서 먼저 설치해 주세요.");
  EXPECT_EQ(
      register_with_agent("claude_code", kExe).error(),
      "Claude Code 가 설치되어 있지 않거나 PATH 에 없습니다. 아래 명령을 터미널에서 직접 실행해 주세요.");
  // Exit status 127 with "not found" on standard error is reported with the same not-installed
  // text as a missing program.
  h.script("gemini", "echo 'node: not found' >&2\nexit 127\n");
  EXPECT_EQ(register_with_agent("gemini", kExe).error(),
            "Gemini CLI 가 설치되어 있지 않습니다. 설정 › AI 에서 먼저 설치해 주세요.");

  // The output is trimmed; standard error comes before standard output.
  h.script("codex", "printf '  가나  '\nexit 2\n");
  h.script("claude", "printf 'out' \nprintf 'err ' >&2\nexit 2\n");
  EXPECT_EQ(register_with_agent("codex", kExe).error(), "연결 실패: 가나");
  EXPECT_EQ(register_with_agent("claude_code", kExe).error(), "연결 실패: err out");

  // Targets match case-sensitively, so a capitalised name is unknown.
  EXPECT_EQ(register_with_agent("Codex", kExe).error(), "알 수 없는 대상");
  EXPECT_EQ(register_with_agent("codex", Result<std::string>(make_error("no exe"))).error(), "no exe");
}

TEST(RegisterWithAgent, CodexOutputIsCutAtThreeHundredCharacters) {
  FakeHome h;
  std::string text;
  // é takes two bytes in UTF-8, so the output is 800 bytes. The expected 300 é (600 bytes) shows
  // the cut counts characters, not bytes, and never splits one.
  for (int i = 0; i < 400; ++i) text += "é";
  h.script("codex", "printf '%s' '" + text + "'\nexit 1\n");
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "é";
  EXPECT_EQ(register_with_agent("codex", kExe).error(), "연결 실패: " + expected);
}

TEST(RegisterWithAgent, ClaudeDesktopEditsItsFileCarefully) {
  FakeHome h;
  fs::path file = h.config() / "Claude" / "claude_desktop_config.json";
  fs::path bak = h.config() / "Claude" / "claude_desktop_config.json.bak";
  const std::string done = "Claude Desktop 에 연결했습니다. Claude Desktop 을 다시 시작하면 적용됩니다.";

  // Missing file: folder and a file holding only the registration; no backup.
  ASSERT_EQ(register_with_agent("claude_desktop", kExe).value(), done);
  EXPECT_EQ(FakeHome::read(file), "{\n  \"mcpServers\": {\n    \"brellowmarsh\": {\n      \"command\": \"" +
                                      kExe +
                                      "\",\n      \"args\": [\n        \"mcp\"\n      ]\n    }\n  }\n}");
  EXPECT_FALSE(fs::exists(bak));

  // Existing servers stay; our entry is replaced whole; the old text goes to the backup.
  const std::string before =
      R"({"a":1,"mcpServers":{"x":{"command":"y"},"brellowmarsh":{"command":"/old","env":{}}}})";
  FakeHome::write(file, before);
  ASSERT_TRUE(register_with_agent("claude_desktop", kExe).ok());
  EXPECT_EQ(j(json::parse(FakeHome::read(file)).value()),
            R"({"a":1,"mcpServers":{"x":{"command":"y"},"brellowmarsh":{"command":")" + kExe +
                R"(","args":["mcp"]}}})");
  EXPECT_EQ(FakeHome::read(bak), before);

  // A file that is not a JSON object, or not JSON at all, is reported and left as it was.
  for (const char* bad : {"[1,2]", "{\"mcpServers\": {\"x\": {}},"}) {
    FakeHome::write(file, bad);
    // Removing a backup left from the earlier step makes the check below show that a refused edit
    // writes none.
    fs::remove(bak);
    auto r = register_with_agent("claude_desktop", kExe);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(FakeHome::read(file), bad);
    EXPECT_FALSE(fs::exists(bak));
  }
  // A valid JSON value that is not an object gets the format message asserted below.
  FakeHome::write(file, "[1,2]");
  EXPECT_EQ(register_with_agent("claude_desktop", kExe).error(),
            "Claude Desktop 설정 파일 형식이 올바르지 않습니다.");
}

// A configuration kept in a dotfiles folder and linked into place: the link stays a link and the
// entry lands in its target (relative links resolved from the link's folder, chains followed).
TEST(RegisterWithAgent, ClaudeDesktopWritesThroughALinkedFile) {
  FakeHome h;
  const fs::path file = h.config() / "Claude" / "claude_desktop_config.json";
  const fs::path target = h.home() / "dotfiles" / "claude.json";
  FakeHome::write(target, R"({"mcpServers":{"x":{}}})");
  fs::create_directories(file.parent_path());
  // The chain runs link, then middle.json, then claude.json, and each relative target resolves
  // against its own link's folder.
  fs::create_symlink(fs::path("..") / ".." / "home" / "dotfiles" / "middle.json", file);
  fs::create_symlink("claude.json", h.home() / "dotfiles" / "middle.json");

  ASSERT_TRUE(register_with_agent("claude_desktop", kExe).ok());
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(fs::read_symlink(file), fs::path("..") / ".." / "home" / "dotfiles" / "middle.json");
  EXPECT_TRUE(fs::is_symlink(h.home() / "dotfiles" / "middle.json"));
  // Only the final target is rewritten, while both links keep their original relative contents.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(j(json::parse(FakeHome::read(target)).value()),
            R"({"mcpServers":{"x":{},"brellowmarsh":{"command":")" + kExe + R"(","args":["mcp"]}}})");
  // No temporary file left beside the link or the target.
  for (const fs::path& dir : {file.parent_path(), target.parent_path()})
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp~") << e.path();
}

// As an unprivileged user: a configuration the user made read-only is refused with the save error
// and kept byte for byte.
TEST(RegisterWithAgent, ClaudeDesktopRefusesAReadOnlyFile) {
  FakeHome h;
  const fs::path file = h.config() / "Claude" / "claude_desktop_config.json";
  const std::string before = R"({"mcpServers":{"x":{}}})";
  FakeHome::write(file, before);
  // The file is read-only, while the folder is opened to everyone. Only the file's own mode can
  // make the save fail, since the folder would allow creating and renaming entries.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(file.parent_path().c_str(), 0777), 0);
  const auto reply = bm::testing::run_unprivileged([] {
    auto r = register_with_agent("claude_desktop", kExe);
    return r ? *r : r.error();
  });
  // An empty result means no switch to an unprivileged user was possible, so the case is skipped
  // rather than failed.
  if (!reply) GTEST_SKIP() << "running as root without the right to switch to an unprivileged user";
  EXPECT_EQ(*reply, "저장 실패: Permission denied (os error 13)");
  EXPECT_EQ(FakeHome::read(file), before);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mode must still be 0444, so a refused save leaves permissions as well as bytes untouched.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

}  // namespace
}  // namespace bm::agents
