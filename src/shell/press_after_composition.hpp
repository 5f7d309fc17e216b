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
//
// A close of the window is held the same way, so that the page saves the whole syllable, once. A
// window manager's Alt+F4 also reaches the input method as a key (Alt) that finishes the syllable
// itself, just before the close: that syllable is then on its way to the page, no longer composed,
// and the close waits for it as well.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bm::shell {

class PressAfterComposition {
 public:
  explicit PressAfterComposition(WebKitWebView* view);
  ~PressAfterComposition();
  PressAfterComposition(const PressAfterComposition&) = delete;
  PressAfterComposition& operator=(const PressAfterComposition&) = delete;

  // Called first for each button press and release and turn of the wheel on the view, and each
  // change of its window's keyboard focus: true when the event is held, to be given to the view (or
  // its window) again once the composition has finished.
  bool hold(const GdkEvent* event);
  // Called for a close of the window: true when `close` is held, to run after whatever was held
  // before it, once the syllable still composing, or the one the input method finished just before
  // and the page may not have yet, has reached its field.
  bool hold_close(std::function<void()> close);
  // The view is going: nothing held is given to it any more.
  void forget_view();

 private:
  struct EventFree {
    void operator()(GdkEvent* e) const { gdk_event_free(e); }
  };
  using EventPtr = std::unique_ptr<GdkEvent, EventFree>;
  // An event given to the view again, or a close run, in the order they came.
  struct Held {
    EventPtr event;
    std::function<void()> close;
  };

  // Waits for `text` to reach the page; `composing`: the input method is asked to finish it first.
  void finish_composition(const std::string& text, bool composing);
  // Watches the keys given to the input method, from a key snooper installed after its own.
  void watch_keys_later();
  // Asks the input method to finish the syllable, once it has answered the last key given to it.
  void ask_input_method();
  static void on_committed(WebKitInputMethodContext*, const char* text, gpointer self);
  void landed();
  static gboolean on_preedit_gone_check(gpointer self);
  void release();
  // No answer, time limit or check of the preedit is waited for any more.
  void stop_waiting();

  WebKitWebView* view_;
  std::vector<Held> held_;
  // The view's input method, watched for the text it finishes and the keys it answers.
  WebKitInputMethodContext* context_ = nullptr;
  gulong committed_handler_ = 0;
  gulong preedit_handler_ = 0;
  // The input method's last finished text and when (monotonic µs): a close just after it waits
  // until the page has it.
  std::string committed_;
  gint64 committed_at_ = 0;
  // A key went to the input method (at `key_at_`), which has not yet answered it.
  bool key_unanswered_ = false;
  gint64 key_at_ = 0;
  guint settle_ = 0;  // waiting for that answer
  guint key_snooper_ = 0;
  guint watch_keys_ = 0;
  bool holding_ = false;
  bool releasing_ = false;
  GCancellable* cancel_ = nullptr;
  guint limit_ = 0;  // the longest a press is held, whatever the page answers
  guint check_ = 0;  // waiting for the input method's own preedit to clear
  int checks_left_ = 0;
};

}  // namespace bm::shell
