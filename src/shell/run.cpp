#include "shell/run.hpp"

namespace bm::shell {

int run(int, char**) { return 0; }

}  // namespace bm::shell
