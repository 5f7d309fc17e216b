#pragma once
// Interactive steps (signing in, installing) run in a terminal window in front of the user. The
// terminal runs one fixed script; the title, the messages, the program and its arguments reach it
// as separate arguments and are never pasted into the script's text.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace bm::terminal {

struct ConsoleStep {
  std::string title;
  std::string before;  // printed before the program runs (may be empty)
  std::string after;   // printed after a blank line when the program succeeded (may be empty)
  std::string program;
  std::vector<std::string> args;
};

inline constexpr const char* kNoTerminalText =
    "터미널 프로그램을 찾을 수 없습니다. TERMINAL 환경 변수에 터미널 프로그램을 지정해 주세요.";

// The script the terminal runs with "sh -c": sets the title, shows the messages, runs the program,
// then keeps the window open with an interactive shell.
extern const char* const kConsoleScript;

// The terminal command line (program first) for a found terminal program.
std::vector<std::string> console_command(const std::filesystem::path& terminal, const ConsoleStep& step);

// Opens a new terminal window running the step in `cwd` and returns at once; the window lives on
// its own. Tries $TERMINAL, x-terminal-emulator, then common terminals. Fails with kNoTerminalText
// when none is found, or with the system's error text when it cannot be started.
Status open_console(const ConsoleStep& step, const std::filesystem::path& cwd);

}  // namespace bm::terminal
