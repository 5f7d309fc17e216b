#pragma once
// Starting a program that outlives us and that we never wait for: its own session, standard
// streams on /dev/null, no descriptor of ours, and no zombie left in our process.
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace bm {

// Runs `program` with exactly `args` after argv[0] (no command interpreter: each argument reaches
// the program as it is). Returns once the program has been executed, or the errno of the first
// step that failed (fork, setsid, opening /dev/null, exec).
int spawn_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace bm
