/*
 * Tests the agent-tool helpers: the fixed list of accepted tool names, the version and sign-in
 * probes, the terminal-based sign-in and install steps, and the private folder that tools run in.
 * Each test builds a FakeHome and places scripted or recording fake tools in its bin folder. It
 * then compares the compact JSON or error a helper returns, and the arguments the fakes logged,
 * with exact text. Terminal steps go through a fake terminal that logs its arguments and then runs
 * the step, so a test reads that log to see what the terminal was asked to start.
 */
#include "aiproxy/agent_tools.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/json.hpp"
#include "support/fake_home.hpp"

namespace bm::aiproxy {
namespace {

using bm::testing::FakeHome;
namespace bj = boost::json;

// Serialising to compact text lets each expected result be written as one exact JSON string.
std::string j(const bj::value& v) { return json::compact(v); }

// A tool body that prints the given standard output and error and exits with the code.
std::string prints(const std::string& out, const std::string& err, int code) {
  // Both texts go inside single quotes without escaping, so they must not contain a single quote;
  // printf '%s' prints them as given, with no added line feed and no escape handling.
  return "printf '%s' '" + out + "'\nprintf '%s' '" + err + "' >&2\nexit " + std::to_string(code) + "\n";
}

TEST(CheckCliTool, AcceptsOnlyTheThreeNamesAsWritten) {
  // Matching is exact: a different case, a trailing blank, the empty name and any other program
  // all give kUnknownToolText.
  for (const char* ok : {"claude", "codex", "gemini"}) EXPECT_TRUE(check_cli_tool(ok).ok());
  for (const char* bad : {"Claude", "claude ", "", "npm"}) {
    EXPECT_EQ(check_cli_tool(bad).error(), kUnknownToolText);
  }
}

TEST(AiCliStatus, ReportsTheFirstVersionLineOfAToolThatSucceeds) {
  FakeHome h;
  // The version output has blanks around the first line and a second line after it; the expected
  // value keeps only the first line, trimmed.
  h.recording_tool("claude", prints("  2.1.0 (Claude Code)  \nsecond line\n", "", 0));
  // This fake prints a version but exits 1, so it must count as not installed.
  h.script("codex", prints("codex-cli 0.5\n", "", 1));
  EXPECT_EQ(j(ai_cli_status("claude")), R"x({"installed":true,"version":"2.1.0 (Claude Code)"})x");
  // The recording fake logs one argument per line, so the version probe passed exactly --version.
  EXPECT_EQ(FakeHome::read(h.log("claude")), "--version\n");
  EXPECT_EQ(j(ai_cli_status("codex")), R"({"installed":false})");   // exit code 1
  EXPECT_EQ(j(ai_cli_status("gemini")), R"({"installed":false})");  // not on PATH
  EXPECT_EQ(j(ai_cli_status("Claude")), R"({"installed":false})");  // starts nothing
  // The log is unchanged after the wrong-case call, so that call started no process.
  EXPECT_EQ(FakeHome::read(h.log("claude")), "--version\n");
}

TEST(AiCliStatus, RunsToolsInThePrivateChatFolder) {
  FakeHome h;
  // The fake prints its working directory in place of a version, which shows where ai_cli_status
  // starts tools.
  h.script("gemini", "pwd\n");
  auto status = ai_cli_status("gemini");
  EXPECT_EQ(status.at("version").as_string(), (h.runtime() / "brellowmarsh-chat").string());
  struct stat st {};
  // lstat does not follow a link, so this checks that the folder itself is a real directory with
  // mode 0700.
  ASSERT_EQ(::lstat((h.runtime() / "brellowmarsh-chat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ChatDir, RefusesAFolderThatIsALink) {
  FakeHome h;
  std::filesystem::create_directories(h.root() / "elsewhere");
  // The chat folder's name under the runtime folder is made a link to another directory; chat_dir
  // must refuse it rather than follow it.
  std::filesystem::create_directory_symlink(h.root() / "elsewhere", h.runtime() / "brellowmarsh-chat");
  EXPECT_FALSE(chat_dir().ok());
  h.unset("XDG_RUNTIME_DIR");  // falls back to the cache folder
  // Without XDG_RUNTIME_DIR the folder is created under the fake home's cache folder, where no
  // link exists, so the call succeeds.
  EXPECT_EQ(chat_dir().value(), h.root() / "cache" / "brellowmarsh-chat");
}

TEST(AiCliAuth, CodexAndClaudeOutputsGiveTheSignInState) {
  // For codex the sign-in line may be on either stream, and a non-zero exit clears logged but
  // keeps who. For claude the JSON output decides whatever the exit code: a missing authMethod
  // gives a null who, and output that is not JSON gives a null logged.
  struct Case {
    const char* tool;
    std::string body;
    const char* expected;
  } cases[] = {
      {"codex", prints("Logged in using ChatGPT\n", "", 0), R"({"logged":true,"who":"ChatGPT 계정"})"},
      {"codex", prints("", "Logged in using an API key - sk-***\n", 0), R"({"logged":true,"who":"API 키"})"},
      {"codex", prints("Not logged in\n", "", 0), R"({"logged":false,"who":""})"},
      {"codex", prints("Logged in using ChatGPT\n", "", 1), R"({"logged":false,"who":"ChatGPT 계정"})"},
      {"claude", prints(R"({"loggedIn":true,"authMethod":"claude.ai"})", "", 1),
       R"({"logged":true,"who":"Claude 계정"})"},
      {"claude", prints(R"({"loggedIn":false,"authMethod":"api_key"})", "", 0),
       R"({"logged":false,"who":"API 키"})"},
      {"claude", prints(R"({"loggedIn":true})", "", 0), R"({"logged":true,"who":null})"},
      {"claude", prints("You are logged in\n", "", 0), R"({"logged":null})"},
  };
  for (const auto& c : cases) {
    // Each case uses a fresh FakeHome so that one case's fake and log cannot reach the next.
    FakeHome h;
    h.recording_tool(c.tool, c.body);
    EXPECT_EQ(j(ai_cli_auth(c.tool)), c.expected) << c.tool << ": " << c.body;
  }
  FakeHome h;
  h.recording_tool("codex", "");
  ai_cli_auth("codex");
  // The empty fake only records its arguments, which shows the status probe runs with the two
  // arguments login and status.
  EXPECT_EQ(FakeHome::read(h.log("codex")), "login\nstatus\n");
  EXPECT_EQ(j(ai_cli_auth("claude")), R"({"logged":null})");  // cannot be started
  // A name outside the accepted list gives logged false rather than the unknown null.
  EXPECT_EQ(j(ai_cli_auth("gpt")), R"({"logged":false})");
}

TEST(AiCliAuth, GeminiReadsItsFilesUnderHome) {
  FakeHome h;
  auto dir = h.home() / ".gemini";
  // With no settings file, no credentials file and no key, the state is not signed in.
  EXPECT_EQ(j(ai_cli_auth("gemini")), R"({"logged":false})");
  FakeHome::write(dir / "settings.json", R"({"security":{"auth":{"selectedType":"vertex-ai"}}})");
  // A settings file that selects a type other than the ones checked makes the state unknown.
  EXPECT_EQ(j(ai_cli_auth("gemini")), R"({"logged":null})");
  h.set("GEMINI_API_KEY", "");
  // The key is set to an empty value and still counts as an API key sign-in, so only its presence
  // is tested.
  EXPECT_EQ(j(ai_cli_auth("gemini")), R"({"logged":true,"who":"API 키"})");
  FakeHome::write(dir / "oauth_creds.json", "{}");
  // A credentials file, even an empty object, outranks the key and reports a Google account
  // sign-in.
  EXPECT_EQ(j(ai_cli_auth("gemini")), R"({"logged":true,"who":"Google 계정"})");
}

// A terminal that records its arguments and runs the step with a shell that exits at once.
void fake_terminal(const FakeHome& h) {
  // shift drops the terminal's first argument and the rest is executed, with SHELL set to
  // /bin/true so a step that hands over to the user's shell ends at once.
  h.recording_tool("x-terminal-emulator", "shift\nSHELL=/bin/true exec \"$@\"\n");
}

// The title, the two messages, the program and its arguments as the terminal received them.
std::string step_of(const FakeHome& h) {
  std::string log = FakeHome::read_eventually(h.log("x-terminal-emulator"));
  // Everything up to and including the marker line is dropped; 21 is the marker's length with its
  // line feed, and without the marker the whole log is returned so that a mismatch shows it.
  auto at = log.find("brellowmarsh-console\n");
  return at == std::string::npos ? log : log.substr(at + 21);
}

TEST(AiCliLogin, OpensATerminalRunningTheSignInOfEachTool) {
  // Each expected step is the title, two message lines (empty for the first two tools, a closing
  // hint for the third), the tool's full path and its arguments, one per line.
  struct Case {
    const char* tool;
    std::string step;
  } cases[] = {
      {"codex", "브렐로마시 - codex 로그인\n\n\nBIN/codex\nlogin\n"},
      {"claude", "브렐로마시 - claude 로그인\n\n\nBIN/claude\nauth\nlogin\n"},
      {"gemini",
       "브렐로마시 - gemini 로그인\n브라우저에서 Google 계정으로 로그인한 뒤, 이 창에서 /quit 을 입력해 "
       "닫으세요.\n\nBIN/gemini\n"},
  };
  for (const auto& c : cases) {
    FakeHome h;
    fake_terminal(h);
    h.recording_tool(c.tool, "echo ran\n");
    ASSERT_TRUE(ai_cli_login(c.tool).ok());
    std::string expected = c.step;
    // Only the first BIN is replaced, the one in the program path, with the fake bin folder.
    expected.replace(expected.find("BIN"), 3, h.bin().string());
    EXPECT_EQ(step_of(h), expected);
  }
  FakeHome h;
  fake_terminal(h);
  EXPECT_EQ(ai_cli_login("Codex").error(), kUnknownToolText);
  // The wrong-case name fails before a terminal is opened, so the terminal log never appears.
  EXPECT_FALSE(std::filesystem::exists(h.log("x-terminal-emulator")));
}

TEST(AiCliLogin, GeminiSettingsOfferTheGoogleSignIn) {
  // With no file, a pretty-printed file selecting oauth-personal is written without a backup. A
  // file that already selects a type is left as is. A file whose security is not an object gets
  // auth added, its other keys kept and its old text saved as the backup. Text that is not JSON
  // stays untouched.
  struct Case {
    const char* before;  // nullptr: no file
    const char* after;
    const char* backup;  // nullptr: none written
  } cases[] = {
      {nullptr,
       "{\n  \"security\": {\n    \"auth\": {\n      \"selectedType\": \"oauth-personal\"\n    }\n  }\n}",
       nullptr},
      {R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})",
       R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})", nullptr},
      {R"({"theme":"x","security":"text"})",
       "{\n  \"theme\": \"x\",\n  \"security\": {\n    \"auth\": {\n      \"selectedType\": "
       "\"oauth-personal\"\n"
       "    }\n  }\n}",
       R"({"theme":"x","security":"text"})"},
      {"{not json", "{not json", nullptr},
  };
  for (const auto& c : cases) {
    FakeHome h;
    fake_terminal(h);
    auto file = h.home() / ".gemini" / "settings.json";
    if (c.before) FakeHome::write(file, c.before);
    ASSERT_TRUE(ai_cli_login("gemini").ok());
    EXPECT_EQ(FakeHome::read(file), c.after);
    auto bak = h.home() / ".gemini" / "settings.json.bak";
    // The backup must exist exactly when the case expects one.
    EXPECT_EQ(std::filesystem::exists(bak), c.backup != nullptr);
    if (c.backup) {
      EXPECT_EQ(FakeHome::read(bak), c.backup);
    }
  }
}

TEST(AiCliLogin, AnUnreadableGeminiSettingsFileIsNeverReplaced) {
  FakeHome h;
  fake_terminal(h);
  auto file = h.home() / ".gemini" / "settings.json";
  std::filesystem::create_directories(file / "inside");  // exists, but cannot be read as a file
  // Sign-in still succeeds; the settings step leaves the directory in place and writes no backup.
  ASSERT_TRUE(ai_cli_login("gemini").ok());
  EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
  EXPECT_FALSE(std::filesystem::exists(h.home() / ".gemini" / "settings.json.bak"));
}

TEST(AiCliInstall, ChecksNpmThenInstallsThePackageInATerminal) {
  FakeHome h;
  fake_terminal(h);
  h.set("PATH", h.bin().string());  // no npm of the machine
  // With no npm on PATH the error is the bare text npm.
  EXPECT_EQ(ai_cli_install("codex").error(), "npm");
  h.script("npm", "exit 1\n");
  // An npm whose version check exits non-zero counts as missing too.
  EXPECT_EQ(ai_cli_install("codex").error(), "npm");
  // Neither failure opens a terminal.
  EXPECT_FALSE(std::filesystem::exists(h.log("x-terminal-emulator")));

  h.recording_tool("npm", "");
  ASSERT_TRUE(ai_cli_install("codex").ok());
  // The step has the title, an empty first message, a closing message, then npm by its full path
  // with install, -g and the package name.
  EXPECT_EQ(step_of(h),
            "브렐로마시 - codex 설치\n\n설치가 끝났습니다. 이 창을 닫고 브렐로마시에서 로그인을 누르세요.\n" +
                h.bin().string() + "/npm\ninstall\n-g\n@openai/codex\n");
  // npm saw the version check, then the installation run by the terminal.
  EXPECT_EQ(FakeHome::read_eventually(h.log("npm")).substr(0, 10), "--version\n");
}

}  // namespace
}  // namespace bm::aiproxy
