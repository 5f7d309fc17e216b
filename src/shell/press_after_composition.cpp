#include "shell/press_after_composition.hpp"

#include "shell/bridge_script.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace {

// How long the page waits for the finished syllable, and the shell for the page: an input method
// that drops its syllable instead of committing it must not keep the press from acting.
constexpr int kPageWaitMs = 1000;
constexpr guint kHoldLimitMs = 1500;
// After the page has the syllable, the input method's own preedit is gone within a few
// milliseconds; the press waits for it, so that the input method does not commit it twice.
constexpr guint kPreeditCheckMs = 5;
constexpr int kPreeditChecks = 40;
// How long a key the input method has not answered yet is waited for before the input method is
// asked to finish: such a key (Alt, when the window manager takes Alt+F4) may finish the syllable
// itself, and asked as well, the input method would commit the syllable twice.
constexpr gint64 kKeyAnswerUs = 500 * 1000;
// ibus's module hands a key back to the window, so marked, when its engine did not take it.
constexpr guint kInputMethodIgnoredMask = 1U << 25;
// How long after the input method finished a text a close still waits for the page to have it.
constexpr gint64 kCommitInFlightUs = gint64{kHoldLimitMs} * 1000;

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
  if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view)) {
    context_ = WEBKIT_INPUT_METHOD_CONTEXT(g_object_ref(context));
    committed_handler_ =
        g_signal_connect(context_, "committed", G_CALLBACK(&PressAfterComposition::on_committed), this);
    preedit_handler_ = g_signal_connect(context_, "preedit-changed",
                                        G_CALLBACK(+[](WebKitInputMethodContext*, gpointer self) {
                                          static_cast<PressAfterComposition*>(self)->key_unanswered_ = false;
                                        }),
                                        this);
  }
}

PressAfterComposition::~PressAfterComposition() { forget_view(); }

void PressAfterComposition::on_committed(WebKitInputMethodContext*, const char* text, gpointer self_ptr) {
  auto* self = static_cast<PressAfterComposition*>(self_ptr);
  self->committed_ = text == nullptr ? "" : text;
  self->committed_at_ = g_get_monotonic_time();
  self->key_unanswered_ = false;
}

void PressAfterComposition::watch_keys_later() {
  // ibus's module takes each key in a key snooper, which it installs once it first serves the
  // window; the last snooper installed sees a key first. Installed anew after each focus-in: ours
  // is then the last.
  if (watch_keys_ != 0) return;
  watch_keys_ = g_idle_add(
      +[](gpointer self_ptr) -> gboolean {
        auto* self = static_cast<PressAfterComposition*>(self_ptr);
        self->watch_keys_ = 0;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (self->key_snooper_ != 0) gtk_key_snooper_remove(self->key_snooper_);
        self->key_snooper_ = gtk_key_snooper_install(
            +[](GtkWidget*, GdkEventKey* event, gpointer me_ptr) -> gint {
              auto* me = static_cast<PressAfterComposition*>(me_ptr);
              if (event->type == GDK_KEY_PRESS) {
                me->key_unanswered_ = (event->state & kInputMethodIgnoredMask) == 0;
                me->key_at_ = g_get_monotonic_time();
              }
              return FALSE;
            },
            self);
        G_GNUC_END_IGNORE_DEPRECATIONS
        return G_SOURCE_REMOVE;
      },
      this);
}

void PressAfterComposition::forget_view() {
  view_ = nullptr;
  if (watch_keys_ != 0) g_source_remove(watch_keys_);
  watch_keys_ = 0;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (key_snooper_ != 0) gtk_key_snooper_remove(key_snooper_);
  G_GNUC_END_IGNORE_DEPRECATIONS
  key_snooper_ = 0;
  held_.clear();
  if (context_ != nullptr) {
    g_signal_handler_disconnect(context_, committed_handler_);
    g_signal_handler_disconnect(context_, preedit_handler_);
    g_object_unref(context_);
    context_ = nullptr;
  }
  holding_ = false;
  stop_waiting();
}

void PressAfterComposition::stop_waiting() {
  if (cancel_ != nullptr) {
    g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
    cancel_ = nullptr;
  }
  if (limit_ != 0) g_source_remove(limit_);
  if (check_ != 0) g_source_remove(check_);
  if (settle_ != 0) g_source_remove(settle_);
  limit_ = check_ = settle_ = 0;
}

bool PressAfterComposition::hold(const GdkEvent* event) {
  if (view_ == nullptr || releasing_) return false;
  if (holding_) {
    // Whatever follows the held event (its release, a second press, the focus coming back) follows it.
    held_.push_back({EventPtr(gdk_event_copy(event)), nullptr});
    return true;
  }
  if (event->type == GDK_FOCUS_CHANGE && event->focus_change.in == TRUE) watch_keys_later();
  // What can end a composition; a release or the focus coming in cannot.
  const bool ends = event->type == GDK_BUTTON_PRESS || event->type == GDK_SCROLL ||
                    (event->type == GDK_FOCUS_CHANGE && event->focus_change.in == FALSE);
  if (!ends) return false;
  const std::string composing = preedit_of(view_);
  if (composing.empty()) return false;
  holding_ = true;
  held_.push_back({EventPtr(gdk_event_copy(event)), nullptr});
  // The focus leaving the window may come with a key to the input method still unanswered (the Alt
  // of Alt+F4, which the window manager took the keyboard for); a press or the wheel does not wait.
  if (event->type != GDK_FOCUS_CHANGE) key_unanswered_ = false;
  finish_composition(composing, true);
  return true;
}

bool PressAfterComposition::hold_close(std::function<void()> close) {
  if (view_ == nullptr || releasing_) return false;
  if (holding_) {
    held_.push_back({nullptr, std::move(close)});
    return true;
  }
  const std::string composing = preedit_of(view_);
  const bool in_flight = !committed_.empty() && g_get_monotonic_time() - committed_at_ < kCommitInFlightUs;
  if (composing.empty() && !in_flight) return false;
  holding_ = true;
  held_.push_back({nullptr, std::move(close)});
  finish_composition(composing.empty() ? committed_ : composing, !composing.empty());
  return true;
}

void PressAfterComposition::finish_composition(const std::string& text, bool composing) {
  cancel_ = g_cancellable_new();
  limit_ = g_timeout_add(
      kHoldLimitMs,
      +[](gpointer self) -> gboolean {
        auto* me = static_cast<PressAfterComposition*>(self);
        me->limit_ = 0;
        me->release();
        return G_SOURCE_REMOVE;
      },
      this);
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
  if (composing) ask_input_method();
}

void PressAfterComposition::ask_input_method() {
  if (key_unanswered_ && g_get_monotonic_time() - key_at_ < kKeyAnswerUs) {
    settle_ = g_timeout_add(
        kPreeditCheckMs,
        +[](gpointer self_ptr) -> gboolean {
          auto* self = static_cast<PressAfterComposition*>(self_ptr);
          if (self->key_unanswered_ && g_get_monotonic_time() - self->key_at_ < kKeyAnswerUs)
            return G_SOURCE_CONTINUE;
          self->settle_ = 0;
          self->ask_input_method();
          return G_SOURCE_REMOVE;
        },
        this);
    return;
  }
  // The key finished the syllable: it is on its way to the page.
  if (view_ == nullptr || preedit_of(view_).empty()) return;
  // The input method commits what it composes when its field loses the focus (ibus's module does so
  // itself, where a reset would only drop it); the focus then comes back at once.
  if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view_)) {
    webkit_input_method_context_notify_focus_out(context);
    webkit_input_method_context_notify_focus_in(context);
  }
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
    // A change of the keyboard focus was the window's own; GTK passes it on to the view.
    GtkWidget* to = GTK_WIDGET(view.get());
    if (event->type == GDK_FOCUS_CHANGE) to = gtk_widget_get_toplevel(to);
    gtk_widget_event(to, event.get());
  }
  releasing_ = false;
}

}  // namespace bm::shell
