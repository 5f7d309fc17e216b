// The one entry of the executable: `brellowmarsh mcp` serves the map tools over standard input and
// output; any other start runs the desktop editor.
#include <csignal>
#include <string_view>

#include "mcp/stdio_server.hpp"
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
  return bm::run_editor(argc, argv);
}
