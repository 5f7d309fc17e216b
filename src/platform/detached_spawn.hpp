#pragma once
// Starting a program that outlives us and that we never wait for: its own session, standard
// streams on /dev/null, no descriptor of ours, and no zombie left in our process.
#include <chrono>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace bm {

// What became of a started program while it was watched.
struct DetachedStart {
  int error = 0;        // errno of the step that failed (fork, setsid, opening /dev/null, exec)
  bool ended = false;   // the program ended while watched
  int wait_status = 0;  // how it ended (as waitpid gives it), when it did
};

// Runs `program` with exactly `args` after argv[0] (no command interpreter: each argument reaches
// the program as it is). Returns once the program has been executed and has either ended or run
// for `watch`, whichever comes first; the program goes on running after that, unwatched.
DetachedStart spawn_detached(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds watch = std::chrono::milliseconds(0));

}  // namespace bm
