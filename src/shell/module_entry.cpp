// The entry the executable looks up after loading the shell module.
#include "shell/run.hpp"

extern "C" __attribute__((visibility("default"))) int bm_shell_run(int argc, char** argv) {
  return bm::shell::run(argc, argv);
}
