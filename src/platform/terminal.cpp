#include "platform/terminal.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/process.hpp"

namespace bm::terminal {
namespace fs = std::filesystem;

const char* const kConsoleScript =
    "title=$1; before=$2; after=$3; shift 3\n"
    "printf '\\033]0;%s\\007' \"$title\"\n"
    "[ -n \"$before\" ] && printf '%s\\n' \"$before\"\n"
    "\"$@\" && [ -n \"$after\" ] && printf '\\n%s\\n' \"$after\"\n"
    "exec \"${SHELL:-/bin/sh}\" -i\n";

namespace {

// How each known terminal is told to run a program with its arguments.
std::string_view exec_flag(std::string_view name) {
  if (name == "gnome-terminal" || name == "kgx") return "--";
  if (name == "xfce4-terminal" || name == "mate-terminal" || name == "terminator") return "-x";
  if (name == "kitty" || name == "foot") return "";
  return "-e";  // xterm, x-terminal-emulator, konsole, alacritty, urxvt, $TERMINAL
}

constexpr const char* kKnownTerminals[] = {"gnome-terminal", "konsole",   "xfce4-terminal", "mate-terminal",
                                           "kitty",          "alacritty", "foot",           "xterm"};

std::optional<fs::path> find_terminal() {
  if (const char* t = std::getenv("TERMINAL"); t != nullptr && *t != '\0') {
    if (auto p = proc::find_program(t)) return p;
  }
  if (auto p = proc::find_program("x-terminal-emulator")) {
    // Debian's alternative may point at a wrapper that joins "-e" arguments into one text; the
    // terminal behind it is asked directly, in its own way.
    std::error_code ec;
    std::string target = fs::canonical(*p, ec).filename().string();
    if (auto dot = target.find(".wrapper"); dot != std::string::npos) target.erase(dot);
    if (!ec && target != "x-terminal-emulator") {
      for (const char* name : kKnownTerminals) {
        if (target == name) {
          if (auto direct = proc::find_program(name)) return direct;
        }
      }
    }
    return p;
  }
  for (const char* name : kKnownTerminals) {
    if (auto p = proc::find_program(name)) return p;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> console_command(const fs::path& terminal, const ConsoleStep& step) {
  std::vector<std::string> cmd{terminal.native()};
  std::string_view flag = exec_flag(terminal.filename().native());
  if (!flag.empty()) cmd.emplace_back(flag);
  // The tool is run by its full path when we can find it, so the terminal's own PATH (which may
  // lack npm's global folder) does not matter.
  auto program = proc::find_program(step.program);
  cmd.insert(cmd.end(), {"/bin/sh", "-c", kConsoleScript, "brellowmarsh-console", step.title, step.before,
                         step.after, program ? program->native() : step.program});
  cmd.insert(cmd.end(), step.args.begin(), step.args.end());
  return cmd;
}

Status open_console(const ConsoleStep& step, const fs::path& cwd) {
  auto terminal = find_terminal();
  if (!terminal) return make_error(kNoTerminalText);
  auto cmd = console_command(*terminal, step);
  std::vector<std::string> args(cmd.begin() + 1, cmd.end());
  auto child = proc::spawn(*terminal, args, {proc::Stdio::null, proc::Stdio::null, proc::Stdio::null, cwd});
  if (!child) return make_error(child.error());
  return {};  // not waited for; the Child's waiter reaps it when the window closes
}

}  // namespace bm::terminal
