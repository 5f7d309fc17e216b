#pragma once
// Whatever ends a composition while an input method still composes a syllable (Hangul, for one) — a
// mouse press, a turn of the wheel, the keyboard focus leaving the window — acts only once that
// syllable has reached the field it was typed in.
//
// WebKit hands the input method's commit to the page as a key event, queued behind the key events
// the page has not yet answered, while a press or a turn of the wheel goes to the page at once.
// Pressed just after the last key, the press moved the focus (or closed a topic's text box) first,
// and the syllable then landed in the field pressed on, or started an edit of the selected topic;
// the wheel closed the box the same way. On the focus leaving the window, WebKit kept the
// composition's text in the field (and blurred it) while the input method committed the same
// syllable again. The event is therefore held: the input method is asked to finish, the page tells
// when the finished syllable arrived, and only then does the event (with whatever followed it) go on
// to the view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace bm::shell {

class PressAfterComposition {
 public:
  explicit PressAfterComposition(WebKitWebView* view) : view_(view) {}
  ~PressAfterComposition();
  PressAfterComposition(const PressAfterComposition&) = delete;
  PressAfterComposition& operator=(const PressAfterComposition&) = delete;

  // Called first for each button press and release and turn of the wheel on the view, and each
  // change of its window's keyboard focus: true when the event is held, to be given to the view (or
  // its window) again once the composition has finished.
  bool hold(const GdkEvent* event);
  // The view is going: nothing held is given to it any more.
  void forget_view();

 private:
  struct EventFree {
    void operator()(GdkEvent* e) const { gdk_event_free(e); }
  };
  using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

  void finish_composition(const std::string& composing);
  void landed();
  static gboolean on_preedit_gone_check(gpointer self);
  void release();
  // No answer, time limit or check of the preedit is waited for any more.
  void stop_waiting();

  WebKitWebView* view_;
  std::vector<EventPtr> held_;
  bool holding_ = false;
  bool releasing_ = false;
  GCancellable* cancel_ = nullptr;
  guint limit_ = 0;  // the longest a press is held, whatever the page answers
  guint check_ = 0;  // waiting for the input method's own preedit to clear
  int checks_left_ = 0;
};

}  // namespace bm::shell
