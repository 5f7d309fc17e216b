// The one entry of the executable: `brellowmarsh mcp` serves the map tools over standard input and
// output; any other start runs the desktop editor.
#include <csignal>
#include <string_view>

#include "mcp/stdio_server.hpp"
#include "shell_loader.hpp"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "mcp") {
    // A client that closes its end must not kill the server through SIGPIPE; write errors are
    // ignored and the loop ends when the input ends.
    std::signal(SIGPIPE, SIG_IGN);
    bm::mcp::serve_mcp_stdio();
    return 0;
  }
  return bm::run_editor(argc, argv);
}
