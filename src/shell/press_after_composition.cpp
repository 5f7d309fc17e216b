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

std::string preedit_of(WebKitWebView* view) {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view);
  if (context == nullptr) return {};
  gchar* text = nullptr;
  webkit_input_method_context_get_preedit(context, &text, nullptr, nullptr);
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace

PressAfterComposition::~PressAfterComposition() { forget_view(); }

void PressAfterComposition::forget_view() {
  view_ = nullptr;
  held_.clear();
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
  limit_ = check_ = 0;
}

bool PressAfterComposition::hold(const GdkEvent* event) {
  if (view_ == nullptr || releasing_) return false;
  if (holding_) {
    // Whatever follows the held event (its release, a second press, the focus coming back) follows it.
    held_.emplace_back(gdk_event_copy(event));
    return true;
  }
  // What can end a composition; a release or the focus coming in cannot.
  const bool ends = event->type == GDK_BUTTON_PRESS || event->type == GDK_SCROLL ||
                    (event->type == GDK_FOCUS_CHANGE && event->focus_change.in == FALSE);
  if (!ends) return false;
  const std::string composing = preedit_of(view_);
  if (composing.empty()) return false;
  holding_ = true;
  held_.emplace_back(gdk_event_copy(event));
  finish_composition(composing);
  return true;
}

void PressAfterComposition::finish_composition(const std::string& composing) {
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
  g_variant_dict_insert(&args, "text", "s", composing.c_str());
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
  auto held = std::move(held_);
  held_.clear();
  if (view_ == nullptr) return;
  // Given to the view as if they came now: its own handlers and WebKit's act on them in order.
  GObjectPtr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref(view_)));
  releasing_ = true;
  for (auto& event : held) {
    // A change of the keyboard focus was the window's own; GTK passes it on to the view.
    GtkWidget* to = GTK_WIDGET(view.get());
    if (event->type == GDK_FOCUS_CHANGE) to = gtk_widget_get_toplevel(to);
    gtk_widget_event(to, event.get());
  }
  releasing_ = false;
}

}  // namespace bm::shell
