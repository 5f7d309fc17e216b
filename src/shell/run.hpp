#pragma once

namespace bm::shell {

// Starts the desktop editor; returns the process's exit status when the last window closes.
int run(int argc, char** argv);

}  // namespace bm::shell
