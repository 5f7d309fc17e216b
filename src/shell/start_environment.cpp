#include "shell/start_environment.hpp"

#include <cstdlib>

namespace bm::shell {
namespace {

struct Default {
  const char* name;
  const char* value;
};

// The window and the page draw with the CPU (the web view composites nothing: see its
// hardware acceleration policy), yet each of these set-ups loaded Mesa and LLVM and made GL
// contexts in the app before the web process could be started (0.1 to 0.4 s of the launch under
// software GL). WebKit still sets up its EGL display in the app, but later, beside the processes'
// start.
constexpr Default kDefaults[] = {
    // GDK's probe of GLX visuals at the display's opening, in the app and the web process.
    {"GDK_GL", "disable"},
    // WebKit's check of the DMA-BUF renderer, which carries composited frames only, when the web
    // context is made.
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
};

}  // namespace

StartEnvironment::StartEnvironment() {
  for (const auto& d : kDefaults) {
    if (std::getenv(d.name) != nullptr) continue;  // the user's own choice stands
    if (::setenv(d.name, d.value, 0) == 0) set_.emplace_back(d.name);
  }
}

void StartEnvironment::release() {
  for (const auto& name : set_) ::unsetenv(name.c_str());
  set_.clear();
}

}  // namespace bm::shell
