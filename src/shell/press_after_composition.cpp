#include "shell/press_after_composition.hpp"

#include "shell/bridge_script.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace {

// How long the shell waits for the input method to commit the syllable, and then for the page to
// have it: an input method that drops its syllable instead of committing it must not keep the press
// from acting, while a page slowed by a loaded machine still gets the syllable first.
constexpr guint kHoldLimitMs = 1500;
constexpr guint kCommittedLimitMs = 10000;
constexpr int kPageWaitMs = 9000;
// After the page has the syllable, the input method's own preedit is gone within a few
// milliseconds; the press waits for it, so that the input method does not commit it twice.
constexpr guint kPreeditCheckMs = 5;
constexpr int kPreeditChecks = 40;
// However slow the input method is on a loaded machine, the keys typed before a press act before
// it; one that never answers holds a press this long.
constexpr guint kKeysLimitMs = 3000;
// What ibus's (and fcitx's) module sets on a key event it gives back to the application: acted on,
// or passed on untouched.
constexpr guint kHandledMask = 1U << 24;
constexpr guint kIgnoredMask = 1U << 25;
// How long after the input method finished a text a close still waits for the page to have it.
constexpr gint64 kCommitInFlightUs = gint64{kHoldLimitMs} * 1000;

bool is_marker(const GdkEventKey* event) {
  return event->type == GDK_KEY_RELEASE && event->keyval == GDK_KEY_VoidSymbol && event->send_event;
}

std::string preedit_of(WebKitWebView* view) {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view);
  if (context == nullptr) return {};
  gchar* text = nullptr;
  webkit_input_method_context_get_preedit(context, &text, nullptr, nullptr);
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace

PressAfterComposition::PressAfterComposition(WebKitWebView* view) : view_(view) {
  if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view))
    g_signal_connect(context, "committed",
                     G_CALLBACK(+[](WebKitInputMethodContext*, const char* text, gpointer self) {
                       static_cast<PressAfterComposition*>(self)->committed(text);
                     }),
                     this);
  // The marker the input method did not take reaches the view: it had nothing left of the keys.
  g_signal_connect(view, "key-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                     if (!is_marker(event)) return FALSE;
                     static_cast<PressAfterComposition*>(self)->marker_back();
                     return TRUE;
                   }),
                   this);
  auto watch = +[](GtkWidget*, gpointer self) { static_cast<PressAfterComposition*>(self)->watch_keys(); };
  g_signal_connect_after(view, "realize", G_CALLBACK(watch), this);
  g_signal_connect_after(view, "focus-in-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                           static_cast<PressAfterComposition*>(self)->watch_keys();
                           return FALSE;
                         }),
                         this);
}

PressAfterComposition::~PressAfterComposition() { forget_view(); }

void PressAfterComposition::forget_view() {
  view_ = nullptr;
  held_.clear();
  holding_ = false;
  stop_waiting();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (snooper_ != 0) gtk_key_snooper_remove(snooper_);
  G_GNUC_END_IGNORE_DEPRECATIONS
  snooper_ = 0;
}

void PressAfterComposition::watch_keys() {
  if (view_ == nullptr) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (snooper_ != 0) gtk_key_snooper_remove(snooper_);
  snooper_ = gtk_key_snooper_install(&PressAfterComposition::on_key, this);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gint PressAfterComposition::on_key(GtkWidget*, GdkEventKey* event, gpointer self_ptr) {
  auto* self = static_cast<PressAfterComposition*>(self_ptr);
  const bool given_back = (event->state & (kHandledMask | kIgnoredMask)) != 0;
  if (is_marker(event)) {
    if (!given_back) return FALSE;  // on its way to the input method
    self->marker_back();
    return TRUE;
  }
  if (given_back) {
    if (event->type == self->last_type_ && event->hardware_keycode == self->last_keycode_ &&
        event->time == self->last_time_)
      self->behind_ = false;
    return FALSE;
  }
  if (self->holds_key(event)) return TRUE;
  self->given_to_input_method(event);
  return FALSE;
}

void PressAfterComposition::given_to_input_method(const GdkEventKey* event) {
  behind_ = true;
  last_type_ = event->type;
  last_keycode_ = event->hardware_keycode;
  last_time_ = event->time;
}

bool PressAfterComposition::holds_key(const GdkEventKey* event) {
  if (!holding_ || releasing_ || view_ == nullptr || event->window == nullptr) return false;
  GdkWindow* ours = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
  if (ours == nullptr || gdk_window_get_toplevel(event->window) != ours) return false;
  held_.push_back({EventPtr(gdk_event_copy(reinterpret_cast<const GdkEvent*>(event))), nullptr});
  return true;
}

bool PressAfterComposition::ask_input_method_to_catch_up() {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
  if (window == nullptr) return false;
  // Sent the way keys come, so that it reaches the input method behind them.
  EventPtr marker(gdk_event_new(GDK_KEY_RELEASE));
  marker->key.window = GDK_WINDOW(g_object_ref(window));
  marker->key.send_event = TRUE;
  marker->key.time = GDK_CURRENT_TIME;
  marker->key.keyval = GDK_KEY_VoidSymbol;
  marker->key.hardware_keycode = 8;  // the lowest key code, which no key has
  gdk_event_set_device(marker.get(),
                       gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gdk_event_put(marker.get());
  return true;
}

void PressAfterComposition::marker_back() {
  // The input method has answered every key given to it before the marker.
  behind_ = false;
  if (waiting_keys_) caught_up();
}

void PressAfterComposition::caught_up() {
  // Keys an input method never answers are not waited for again.
  behind_ = waiting_keys_ = false;
  if (limit_ != 0) g_source_remove(limit_);
  limit_ = 0;
  if (!holding_ || view_ == nullptr) return;
  const std::string composing = preedit_of(view_);
  if (!composing.empty())
    finish_composition(composing, true);
  else if (commit_in_flight())
    // A key among those answered finished the syllable itself: asked again, the input method would
    // commit it twice.
    finish_composition(committed_, false);
  else
    release();
}

bool PressAfterComposition::commit_in_flight() const {
  return !committed_.empty() && g_get_monotonic_time() - committed_at_ < kCommitInFlightUs;
}

void PressAfterComposition::stop_waiting() {
  if (cancel_ != nullptr) {
    g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
    cancel_ = nullptr;
  }
  if (limit_ != 0) g_source_remove(limit_);
  if (check_ != 0) g_source_remove(check_);
  limit_ = check_ = 0;
  waiting_keys_ = false;
}

bool PressAfterComposition::hold(const GdkEvent* event) {
  if (view_ == nullptr || releasing_) return false;
  if (holding_) {
    // Whatever follows the held event (its release, a second press, the focus coming back) follows it.
    held_.push_back({EventPtr(gdk_event_copy(event)), nullptr});
    return true;
  }
  // What can end a composition; a release or the focus coming in cannot.
  const bool ends = event->type == GDK_BUTTON_PRESS || event->type == GDK_SCROLL ||
                    (event->type == GDK_FOCUS_CHANGE && event->focus_change.in == FALSE);
  if (!ends) return false;
  // The focus leaving the window blurs the field at once: a syllable a key has just finished (the Alt
  // of Alt+F4, which the window manager then takes the keyboard for) must be in it first.
  const bool leaving = event->type == GDK_FOCUS_CHANGE;
  return start_holding({EventPtr(gdk_event_copy(event)), nullptr}, leaving);
}

bool PressAfterComposition::hold_close(std::function<void()> close) {
  if (view_ == nullptr || releasing_) return false;
  if (holding_) {
    held_.push_back({nullptr, std::move(close)});
    return true;
  }
  return start_holding({nullptr, std::move(close)}, true);
}

bool PressAfterComposition::start_holding(Held held, bool after_commit) {
  // The keys typed before the event act before it, however late the input method answers them.
  if (behind_) {
    if (ask_input_method_to_catch_up()) {
      holding_ = waiting_keys_ = true;
      held_.push_back(std::move(held));
      limit_ = g_timeout_add(
          kKeysLimitMs,
          +[](gpointer self) -> gboolean {
            static_cast<PressAfterComposition*>(self)->limit_ = 0;
            static_cast<PressAfterComposition*>(self)->caught_up();
            return G_SOURCE_REMOVE;
          },
          this);
      return true;
    }
    behind_ = false;
  }
  const std::string composing = preedit_of(view_);
  const bool in_flight = after_commit && composing.empty() && commit_in_flight();
  if (composing.empty() && !in_flight) return false;
  holding_ = true;
  held_.push_back(std::move(held));
  finish_composition(in_flight ? committed_ : composing, !in_flight);
  return true;
}

void PressAfterComposition::finish_composition(const std::string& text, bool composing) {
  cancel_ = g_cancellable_new();
  composing_ = text;
  limit_ = g_timeout_add(kHoldLimitMs, &PressAfterComposition::on_limit, this);
  // Asked before the input method finishes, so that the page's answer can only come after it.
  const std::string body =
      "const landed = window[\"" + std::string(kCompositionLandedGlobal) +
      "\"];\nreturn typeof landed === \"function\" ? await landed(text, waitMs) : false;";
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "text", "s", text.c_str());
  g_variant_dict_insert(&args, "waitMs", "i", kPageWaitMs);
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, g_variant_dict_end(&args), nullptr, nullptr, cancel_,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (value != nullptr) g_object_unref(value);
        g_clear_error(&error);
        if (!cancelled) static_cast<PressAfterComposition*>(self)->landed();
      },
      this);
  if (!composing) return;
  // The input method commits what it composes when its field loses the focus (ibus's module does so
  // itself, where a reset would only drop it); the focus then comes back at once.
  if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view_)) {
    webkit_input_method_context_notify_focus_out(context);
    webkit_input_method_context_notify_focus_in(context);
  }
}

gboolean PressAfterComposition::on_limit(gpointer self_ptr) {
  auto* self = static_cast<PressAfterComposition*>(self_ptr);
  self->limit_ = 0;
  self->release();
  return G_SOURCE_REMOVE;
}

void PressAfterComposition::committed(const char* text) {
  committed_ = text == nullptr ? "" : text;
  committed_at_ = g_get_monotonic_time();
  // The syllable is on its way to the page, behind the keys the page has yet to answer: however slow
  // the page is, the press waits for it.
  if (!holding_ || waiting_keys_ || limit_ == 0 || text == nullptr || composing_ != text) return;
  g_source_remove(limit_);
  limit_ = g_timeout_add(kCommittedLimitMs, &PressAfterComposition::on_limit, this);
}

void PressAfterComposition::landed() {
  if (!holding_ || check_ != 0) return;
  checks_left_ = kPreeditChecks;
  check_ = g_timeout_add(kPreeditCheckMs, &PressAfterComposition::on_preedit_gone_check, this);
}

gboolean PressAfterComposition::on_preedit_gone_check(gpointer self_ptr) {
  auto* self = static_cast<PressAfterComposition*>(self_ptr);
  if (self->view_ != nullptr && !preedit_of(self->view_).empty() && --self->checks_left_ > 0)
    return G_SOURCE_CONTINUE;
  self->check_ = 0;
  self->release();
  return G_SOURCE_REMOVE;
}

void PressAfterComposition::release() {
  if (!holding_) return;
  holding_ = false;
  stop_waiting();
  // Landed, or given up on: a later close does not wait for it again.
  committed_.clear();
  auto held = std::move(held_);
  held_.clear();
  if (view_ == nullptr) return;
  // Given to the view as if they came now: its own handlers and WebKit's act on them in order.
  GObjectPtr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref(view_)));
  releasing_ = true;
  for (auto& [event, close] : held) {
    if (close) {
      close();
      continue;
    }
    // A change of the keyboard focus, or a key, was the window's own; GTK passes it on to the view,
    // whose input method takes the key as it comes.
    GtkWidget* to = GTK_WIDGET(view.get());
    const bool key = event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
    if (event->type == GDK_FOCUS_CHANGE || key) to = gtk_widget_get_toplevel(to);
    if (key) given_to_input_method(&event->key);
    gtk_widget_event(to, event.get());
  }
  releasing_ = false;
}

}  // namespace bm::shell
