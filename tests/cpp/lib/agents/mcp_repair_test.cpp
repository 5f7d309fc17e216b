/*
 * Checks repair_registrations and the read_config and write_config helpers it relies on.
 * repair_registrations finds this program's MCP server entry in agent config files under a fake
 * home and points stale entries at a given executable. Each test builds a FakeHome and writes
 * config files at the paths Files names. It then runs the repair and compares file text, backups,
 * and the returned message or error.
 */
#include "lib/agents/mcp_repair.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "aiproxy/agent_config_file.hpp"
#include "platform/json.hpp"
#include "support/fake_home.hpp"

namespace bm::agents {
namespace {

using bm::testing::FakeHome;
namespace fs = std::filesystem;

// Executable path the repair should write. Entries are compared against it byte for byte, so a
// path that differs only in case counts as stale.
const std::string kExe = "/opt/brellowmarsh/brellowmarsh";

// Builds a config whose server entry holds command. The keys a, x and env must survive a repair,
// while args is replaced by ["mcp"], as the second test shows.
std::string entry_json(const std::string& command) {
  return R"({"a":1,"mcpServers":{"x":{},"brellowmarsh":{"command":")" + command +
         R"(","args":["old"],"env":{"K":"v"}}}})";
}

// Locations of the four config files inside the fake home. Three hold JSON; the codex path holds
// TOML, which the repair fixes by running a tool found on PATH rather than by editing the file.
struct Files {
  fs::path code, desktop, gemini, codex;
  explicit Files(const FakeHome& h)
      : code(h.home() / ".claude.json"),
        desktop(h.config() / "Claude" / "claude_desktop_config.json"),
        gemini(h.home() / ".gemini" / "settings.json"),
        codex(h.home() / ".codex" / "config.toml") {}
};

TEST(RepairMcp, NothingToFixWritesNothing) {
  FakeHome h;
  Files f(h);
  // With no config files present, the result is the no-work message, not an error.
  EXPECT_EQ(repair_registrations(kExe).value(), "고칠 연결이 없습니다");
  FakeHome::write(f.code, entry_json(kExe));
  FakeHome::write(f.desktop, "[1]");               // not an object: skipped
  FakeHome::write(f.gemini, "{\"mcpServers\": ");  // not JSON: skipped
  FakeHome::write(f.codex, "[mcp_servers.brellowmarsh]\ncommand = \"" + kExe + "\"\n");
  // An entry that already matches, a JSON value that is not an object and broken JSON all leave
  // nothing to fix, so the message is the same as with no files.
  EXPECT_EQ(repair_registrations(kExe).value(), "고칠 연결이 없습니다");
  EXPECT_EQ(FakeHome::read(f.code), entry_json(kExe));
  EXPECT_EQ(FakeHome::read(f.desktop), "[1]");
  // A backup is made only for a file the repair rewrites, so none appears here.
  for (const auto& p : {f.code, f.desktop, f.gemini}) EXPECT_FALSE(fs::exists(backup_path(p))) << p;
}

TEST(RepairMcp, PointsStaleEntriesAtThisExecutableKeepingTheirOtherKeys) {
  FakeHome h;
  Files f(h);
  FakeHome::write(f.code, entry_json("/old/brellowmarsh"));
  FakeHome::write(f.gemini, entry_json("/OPT/brellowmarsh/brellowmarsh"));  // differs in case only
  ::chmod(f.code.c_str(), 0600);
  EXPECT_EQ(repair_registrations(kExe).value(),
            "Claude Code, Gemini CLI 연결 경로를 고쳤습니다. 그 AI 앱을 다시 시작해 주세요.");
  for (const auto& p : {f.code, f.gemini}) {
    // Parsed and compacted so the writer's spacing does not matter. The keys a, x and env survive,
    // while command and args are replaced.
    EXPECT_EQ(json::compact(json::parse(FakeHome::read(p)).value()),
              R"({"a":1,"mcpServers":{"x":{},"brellowmarsh":{"command":")" + kExe +
                  R"(","args":["mcp"],"env":{"K":"v"}}}})");
  }
  // The backup holds the text exactly as it was before the rewrite.
  EXPECT_EQ(FakeHome::read(backup_path(f.code)), entry_json("/old/brellowmarsh"));
  EXPECT_EQ(FakeHome::read(backup_path(f.gemini)), entry_json("/OPT/brellowmarsh/brellowmarsh"));
  struct stat st {};
  ASSERT_EQ(::stat(f.code.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // a private file stays private
}

TEST(RepairMcp, StaleCodexIsRegisteredAnewOrReportedAsNotRepaired) {
  FakeHome h;
  Files f(h);
  FakeHome::write(f.desktop, entry_json("/old"));
  FakeHome::write(f.codex, "[mcp_servers.brellowmarsh]\ncommand = \"/old\"\n");
  // PATH holds only the fake bin directory, where no tool exists yet, so the TOML entry cannot be
  // repaired.
  h.set("PATH", h.bin().string());  // Codex is no longer installed
  auto r = repair_registrations(kExe);
  // A partial failure comes back as an error whose text carries both the success sentence for the
  // JSON file and the failure for the TOML entry.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "Claude Desktop 연결 경로를 고쳤습니다. 그 AI 앱을 다시 시작해 주세요. Codex 연결 경로를 고치지 "
            "못했습니다: "
            "Codex 가 설치되어 있지 않습니다. 설정 › AI 에서 먼저 설치해 주세요.");

  // With a recording tool installed, the second run finds the JSON file already fixed and only the
  // TOML entry stale.
  h.recording_tool("codex", "");
  EXPECT_EQ(repair_registrations(kExe).value(),
            "Codex 연결 경로를 고쳤습니다. 그 AI 앱을 다시 시작해 주세요.");
  // One argument per line. First comes a remove of the old entry, then an add with -- before the
  // executable so the following words are not read as options, ending with mcp as the server's
  // argument.
  EXPECT_EQ(FakeHome::read(h.log("codex")),
            "mcp\nremove\nbrellowmarsh\nmcp\nadd\nbrellowmarsh\n--\n" + kExe + "\nmcp\n");
  // An error given in place of the executable path is passed through unchanged.
  EXPECT_EQ(repair_registrations(Result<std::string>(make_error("no exe"))).error(), "no exe");
}

TEST(WriteConfig, RefusesAFileChangedSinceItWasRead) {
  FakeHome h;
  fs::path file = h.home() / ".claude.json";
  FakeHome::write(file, "{}");
  auto read = read_config(file).value();
  FakeHome::write(file, "{\"theirs\":1}");
  // The file changed after it was read, so the write is refused. The error names the file, the
  // other writer's text stays, and no backup is left.
  auto w = write_config(read, "{\"ours\":1}", true);
  ASSERT_FALSE(w.ok());
  EXPECT_NE(w.error().find(file.string()), std::string::npos);
  EXPECT_EQ(FakeHome::read(file), "{\"theirs\":1}");
  EXPECT_FALSE(fs::exists(backup_path(file)));

  // A file that appears after we found none is not overwritten either.
  fs::path fresh = h.home() / "new.json";
  // A missing file reads as success with no text, not as an error.
  auto none = read_config(fresh).value();
  EXPECT_FALSE(none.text);
  FakeHome::write(fresh, "x");
  // The write fails because a file now exists where none was seen.
  EXPECT_FALSE(write_config(none, "y", false).ok());
  // A backup sits beside its file, with .bak appended to the full name.
  EXPECT_EQ(backup_path(h.home() / ".claude.json"), h.home() / ".claude.json.bak");
}

TEST(ReadConfig, AFileThatCannotBeReadIsAnErrorNotAMissingFile) {
  FakeHome h;
  fs::path dir_not_file = h.home() / "settings.json";
  fs::create_directories(dir_not_file);
  // A directory at the path makes read_config fail, so it is not taken for an absent file and then
  // overwritten.
  EXPECT_FALSE(read_config(dir_not_file).ok());
}

}  // namespace
}  // namespace bm::agents
