#pragma once

namespace bm {

// Loads the desktop shell module carried inside the executable and runs the editor. Returns the
// process's exit status.
int run_editor(int argc, char** argv);

}  // namespace bm
