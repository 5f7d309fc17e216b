#include "shell/start_environment.hpp"

namespace bm::shell {

std::vector<std::pair<std::string, std::string>> start_environment() {
  return {
      // The window and the page draw with the CPU (the web view composites nothing: see its
      // hardware acceleration policy), yet each of the next two set-ups loaded Mesa and LLVM and
      // made GL contexts in the app before the web process could be started (0.1 to 0.4 s of the
      // launch under software GL). WebKit still sets up its EGL display in the app, but later,
      // beside the processes' start.
      // GDK's probe of GLX visuals at the display's opening, in the app and the web process.
      {"GDK_GL", "disable"},
      // WebKit's check of the DMA-BUF renderer, which carries composited frames only, when the
      // web context is made.
      {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
      // By default JavaScriptCore's optimizing compiler takes every function run a thousand
      // times, which during start-up is much of React and the engine, and keeps their code and
      // profiles (6 to 13 MiB of the web process with a 1,000-node map); at twenty times that it
      // is left to what editing runs over and over.
      {"JSC_thresholdForOptimizeAfterWarmUp", "20000"},
      {"JSC_thresholdForOptimizeAfterLongWarmUp", "20000"},
      {"JSC_thresholdForOptimizeSoon", "20000"},
  };
}

}  // namespace bm::shell
