#pragma once
#include <signal.h>

namespace bm {

// SIGTERM and SIGHUP, what a logout, a shutdown or a closed terminal sends, reach every process of
// the session at once: the editor's web processes too, which would die with the text still typed
// in the page. Held (blocked) from the start of the editor, they stay pending in every thread and in
// every process WebKit starts (a mask survives fork and exec; an ignored disposition would not: the
// spawn WebKit uses resets these two to their default). Those processes then end only when the
// editor, their peer, has ended; the editor takes the signals in one thread of its own.

// Blocks the two signals in the calling thread, and so in every thread it starts later. Call first
// thing in main, before any thread exists: a thread started earlier would take them unblocked.
void hold_exit_signals();

// Starts the thread that takes the two signals: it alone has them unblocked, so the handlers
// installed for them (before this call) run there. Without it they would stay pending for ever.
void take_exit_signals_in_own_thread();

// Unblocks the two signals in the calling thread for its lifetime, then restores its mask: for a
// program started through a spawn that keeps the caller's mask (GLib's, behind GIO's launchers),
// which must end when the session does. A handler must be installed for them meanwhile.
class ExitSignalsReleased {
 public:
  ExitSignalsReleased();
  ~ExitSignalsReleased();
  ExitSignalsReleased(const ExitSignalsReleased&) = delete;
  ExitSignalsReleased& operator=(const ExitSignalsReleased&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace bm
