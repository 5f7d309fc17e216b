/*
 * Drives open_console and console_command with fake terminals that log their arguments. The tests
 * check that the program and its arguments reach the terminal as separate words, that $TERMINAL
 * wins over x-terminal-emulator, that a Debian alternative is followed to the real terminal, and
 * that each terminal gets its own flag.
 */
#include "platform/terminal.hpp"

#include <gtest/gtest.h>

#include "support/fake_home.hpp"

namespace bm::terminal {
namespace {

using bm::testing::FakeHome;

// A terminal that records its arguments, then runs the command after "-e" with a shell that exits,
// so the fixed script runs as it would in a window.
void fake_terminal(const FakeHome& h, const std::string& name) {
  // The shift drops the flag the terminal receives in front of the command, such as -e or --.
  h.recording_tool(name, "shift\nSHELL=/bin/true exec \"$@\"\n");
}

TEST(OpenConsole, RunsTheProgramWithSeparateArgumentsInTheTerminal) {
  FakeHome h;
  fake_terminal(h, "x-terminal-emulator");
  h.recording_tool("codex", "echo done\n");
  // "$(touch pwned)" would create a file if any shell expanded it. The missing pwned file shows
  // that it arrived literally.
  ConsoleStep step{"브렐로마시 - codex 로그인", "", "", "codex", {"login", "$(touch pwned)", "a b"}};
  ASSERT_TRUE(open_console(step, h.home()).ok());

  std::string args = FakeHome::read_eventually(h.log("codex"));
  EXPECT_EQ(args, "login\n$(touch pwned)\na b\n");
  EXPECT_FALSE(std::filesystem::exists(h.home() / "pwned"));
  std::string term = FakeHome::read_eventually(h.log("x-terminal-emulator"));
  // The terminal receives -e, then /bin/sh -c with kConsoleScript and brellowmarsh-console as $0.
  // After that come the title, the two empty step fields, the program's resolved path and its
  // arguments.
  std::string expected = std::string("-e\n/bin/sh\n-c\n") + kConsoleScript + "\nbrellowmarsh-console\n" +
                         step.title + "\n\n\n" + (h.bin() / "codex").string() +
                         "\nlogin\n$(touch pwned)\na b\n";
  EXPECT_EQ(term, expected);
}

TEST(OpenConsole, PrefersTheTerminalVariableAndFailsClearlyWithoutAny) {
  FakeHome h;
  h.set("PATH", h.bin().string());  // the machine's own terminals stay out of sight
  EXPECT_EQ(open_console({"t", "", "", "codex", {}}, h.home()).error(), kNoTerminalText);

  fake_terminal(h, "x-terminal-emulator");
  fake_terminal(h, "my-term");
  h.set("TERMINAL", "my-term");
  ASSERT_TRUE(open_console({"t", "", "", "true", {}}, h.home()).ok());
  EXPECT_FALSE(FakeHome::read_eventually(h.log("my-term")).empty());
  // x-terminal-emulator was also present but never ran, so the TERMINAL variable decided.
  EXPECT_FALSE(std::filesystem::exists(h.log("x-terminal-emulator")));
}

TEST(OpenConsole, AsksTheTerminalBehindTheDebianAlternativeDirectly) {
  FakeHome h;
  h.set("PATH", h.bin().string());
  fake_terminal(h, "xterm");
  h.recording_tool("gnome-terminal", "shift\nSHELL=/bin/true exec \"$@\"\n");
  h.script("gnome-terminal.wrapper", "exit 1\n");
  // x-terminal-emulator links to a wrapper that fails. Success, with "--" as the first logged
  // argument, shows gnome-terminal was run directly with its own flag.
  std::filesystem::create_symlink(h.bin() / "gnome-terminal.wrapper", h.bin() / "x-terminal-emulator");
  ASSERT_TRUE(open_console({"t", "", "", "true", {}}, h.home()).ok());
  EXPECT_EQ(FakeHome::read_eventually(h.log("gnome-terminal")).substr(0, 3), "--\n");
}

TEST(ConsoleCommand, UsesEachTerminalsOwnWayOfRunningAProgram) {
  FakeHome h;
  struct Case {
    const char* terminal;
    const char* flag;
  } cases[] = {
      {"/usr/bin/gnome-terminal", "--"}, {"/usr/bin/xfce4-terminal", "-x"}, {"/usr/bin/xterm", "-e"}};
  for (const auto& c : cases) {
    auto cmd = console_command(c.terminal, {"t", "", "", "npm", {"--version"}});
    ASSERT_GE(cmd.size(), 3u);
    EXPECT_EQ(cmd[0], c.terminal);
    EXPECT_EQ(cmd[1], c.flag) << c.terminal;
    EXPECT_EQ(cmd.back(), "--version");
  }
  // kitty gets no flag, so /bin/sh follows its path directly.
  auto kitty = console_command("/usr/bin/kitty", {"t", "", "", "npm", {}});
  EXPECT_EQ(kitty[1], "/bin/sh");
}

}  // namespace
}  // namespace bm::terminal
