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
// The input method answers keys later, in its own process: on a loaded machine the press came while
// it still had the last keys, so the syllable composing was the one before them (or none), and the
// last keys landed after the press, or nowhere. While keys given to the input method may still be
// unanswered, the event is held until the input method has answered them too.
//
// Keys typed while an event is held are held behind it: given on at once, they overtook it, and
// keys typed just after a press on the close button went into the field the press was leaving, before
// the close began.
//
// A close of the window is held the same way, so that the page saves the whole syllable, once. A
// window manager's Alt+F4 also reaches the input method as a key (Alt) that finishes the syllable
// itself, just before the close: that syllable is then on its way to the page, no longer composed,
// and the close waits for it as well, without asking the input method to finish it again.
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

  // Holds `held` when keys are still with the input method, a syllable composes, or (`after_commit`:
  // a close, the focus leaving) a syllable just finished may not have reached the page yet.
  bool start_holding(Held held, bool after_commit);

  // Keys reach the input method through a key snooper of its own, before any widget sees them; ours
  // runs first when installed after it, so it is installed again whenever the view is realized or
  // takes the focus.
  void watch_keys();
  static gint on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  // A key typed into the window while an event is held: held behind it, so that it acts after it.
  bool holds_key(const GdkEventKey* event);
  // `event` goes to the input method, which may answer it later.
  void given_to_input_method(const GdkEventKey* event);
  // Sends a key release that no input method acts on behind the keys: it comes back (given back by
  // the input method, or straight to the view where none took it) after every key given before it
  // has been answered. False when the window is not there to send it to.
  bool ask_input_method_to_catch_up();
  void marker_back();
  void caught_up();
  // Waits for `text` to reach the page; `composing`: the input method is asked to finish it first.
  void finish_composition(const std::string& text, bool composing);
  // The input method finished a text just now (within the time a hold waits), which the page may
  // not have yet.
  bool commit_in_flight() const;
  void committed(const char* text);
  static gboolean on_limit(gpointer self);
  void landed();
  static gboolean on_preedit_gone_check(gpointer self);
  void release();
  // No answer, time limit or check of the preedit is waited for any more.
  void stop_waiting();

  WebKitWebView* view_;
  std::vector<Held> held_;
  bool holding_ = false;
  bool releasing_ = false;
  GCancellable* cancel_ = nullptr;
  guint limit_ = 0;  // the longest a press is held, whatever the page or the input method answers
  guint snooper_ = 0;
  // The last key event given to the input method, until it is given back: the input method may
  // still be behind. A key it acts on is never given back; the marker tells then.
  bool behind_ = false;
  GdkEventType last_type_ = GDK_NOTHING;
  guint16 last_keycode_ = 0;
  guint32 last_time_ = 0;
  bool waiting_keys_ = false;
  std::string composing_;  // what the input method is asked to finish
  // The input method's last finished text and when (monotonic µs).
  std::string committed_;
  gint64 committed_at_ = 0;
  guint check_ = 0;  // waiting for the input method's own preedit to clear
  int checks_left_ = 0;
};

}  // namespace bm::shell
