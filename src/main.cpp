// The one entry of the executable: `brellowmarsh mcp` serves the map tools over standard input and
// output; any other start runs the desktop editor.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/stdio_server.hpp"
#include "platform/command_line.hpp"
#include "platform/exit_signals.hpp"
#include "shell_loader.hpp"

int main(int argc, char** argv) {
  // A peer that closes its end must not kill us through SIGPIPE: neither an MCP client (write
  // errors are ignored and the loop ends when the input ends) nor, in the editor, an agent tool
  // that exits before reading its input. Started programs get the default back.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc >= 2 && std::string_view(argv[1]) == "mcp") {
    bm::mcp::serve_mcp_stdio();
    return 0;
  }
  // Answered here, before the shell and its display are loaded.
  const auto line = bm::parse_command_line(std::vector<std::string>(argv, argv + argc));
  switch (line.mode) {
    case bm::CommandLine::Mode::version:
      std::fputs(bm::version_text().c_str(), stdout);
      return 0;
    case bm::CommandLine::Mode::help:
      std::fputs(bm::usage_text().c_str(), stdout);
      return 0;
    case bm::CommandLine::Mode::usage_error:
      std::fprintf(stderr, "brellowmarsh: %s\n'brellowmarsh --help' 로 사용법을 볼 수 있습니다.\n",
                   line.error.c_str());
      return 2;
    case bm::CommandLine::Mode::editor:
      break;
  }
  // Before the shell starts any thread or process: its web processes must outlive a shutdown's
  // signal until the page has saved.
  bm::hold_exit_signals();
  if (!line.unopened.empty()) {
    std::string names;
    for (const auto& f : line.unopened) names += "\n  " + f;
    std::fprintf(stderr, "brellowmarsh: 맵은 한 번에 하나만 엽니다. 열지 않은 파일:%s\n", names.c_str());
  }
  return bm::run_editor(argc, argv);
}
