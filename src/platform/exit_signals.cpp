#include "platform/exit_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace bm {

namespace {

sigset_t exit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void hold_exit_signals() {
  const sigset_t set = exit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void take_exit_signals_in_own_thread() {
  std::thread([] {
    // Waits with the two unblocked; each one taken runs its handler here, and the wait goes on.
    sigset_t waiting;
    pthread_sigmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGHUP);
    for (;;) sigsuspend(&waiting);
  }).detach();
}

ExitSignalsReleased::ExitSignalsReleased() {
  const sigset_t set = exit_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, &previous_);
}

ExitSignalsReleased::~ExitSignalsReleased() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace bm
