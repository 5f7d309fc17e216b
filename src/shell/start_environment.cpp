#include "shell/start_environment.hpp"

#include <cstdlib>

namespace bm::shell {
namespace {

struct Default {
  const char* name;
  const char* value;
};

// The window and the page draw with the CPU (the web view composites nothing: see its
// hardware acceleration policy), yet under software GL each of these set-ups loads Mesa and LLVM and
// makes GL contexts before the web process can be started, about a third of a second of the
// launch:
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
