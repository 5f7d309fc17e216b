#include "shell/main_window.hpp"

#include <gtk/gtkunixprint.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "lib/app_identity.hpp"
#include "lib/page_policy.hpp"
#include "shell/bridge_script.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

// Frameless windows are resized from a thin band along their edges.
constexpr int kResizeBand = 6;
// How long a close waits for the page's answer. The page bounds its own wait for saves (3 s) and
// then keeps what they missed as versions before it answers; this limit is only for a page that no
// longer answers at all, and must not cut that keeping short.
constexpr guint kBeforeCloseLimitMs = 30000;

// Replies travel as text the bridge script parses, so objects keep their key order (values
// converted through JavaScriptCore do not). The first character tells a value from an error.
constexpr char kValueReply = '=';
constexpr char kErrorReply = '!';

// One reply owed to the page. Answered once; its WebKit objects are released on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    auto* reply = reply_;
    auto* context = context_;
    const bool answered = answered_;
    run_on_main([reply, context, answered] {
      if (!answered)
        webkit_script_message_reply_return_error_message(reply, "the call ended without a reply");
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // The reply's text; any thread (a big map's text takes a while to write).
  static std::string text_of(const Result<bj::value>& result) {
    std::string text;
    if (result) {
      text.push_back(kValueReply);
      text += json::compact(result.value());
    } else {
      // As JSON text, an error keeps every character, NUL included.
      text.push_back(kErrorReply);
      json::append_quoted(text, result.error());
    }
    return text;
  }

  // Main thread only.
  void answer(const std::string& text) {
    if (answered_) return;
    answered_ = true;
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

  // A call that is not the bridge's is refused outright (the bridge script never sees it).
  void refuse(const char* message) {
    if (answered_) return;
    answered_ = true;
    webkit_script_message_reply_return_error_message(reply_, message);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, const Options& options, MessageHandler on_message)
    : options_(options), on_message_(std::move(on_message)) {
  content_ = webkit_user_content_manager_new();
  // Connected before registering, as the handler expects.
  g_signal_connect(content_, "script-message-with-reply-received::bm",
                   G_CALLBACK(&MainWindow::on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeHandler, nullptr);
  const std::string source = bridge_script(options_.token);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Drawn without accelerated compositing: the map is one SVG whose view moves by an attribute, so
  // composited layers bring no smoother frames, only a compositor thread and its buffers (about
  // 100 MiB and a third of the start-up CPU in the web process, measured under software GL).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_, "settings", settings, "is-controlled-by-automation",
                                       options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  // The page's own background, so that nothing white flashes before it draws.
  GdkRGBA background{0.969, 0.969, 0.984, 1.0};
  webkit_web_view_set_background_color(view_, &background);
  // Connected before the input method's own handler of presses (which it adds once it composes).
  press_after_composition_ = std::make_unique<PressAfterComposition>(view_);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&MainWindow::on_button_press), this);
  // A drag may start only while the press that began it is still held.
  g_signal_connect(view_, "button-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self_ptr) -> gboolean {
                     auto* self = static_cast<MainWindow*>(self_ptr);
                     if (self->press_after_composition_->hold(reinterpret_cast<GdkEvent*>(event)))
                       return TRUE;
                     self->pressed_ = false;
                     return FALSE;
                   }),
                   this);
  // The wheel ends a composition as a press does.
  g_signal_connect(view_, "scroll-event", G_CALLBACK(&MainWindow::on_held_event), this);
  // The page draws its controls' hover texts itself: the web view's own tooltip follows only the
  // pointer, so it came back over the menu a press had opened and stayed after its control was gone.
  g_signal_connect(
      view_, "query-tooltip",
      G_CALLBACK(+[](GtkWidget* widget, gint, gint, gboolean, GtkTooltip*, gpointer) -> gboolean {
        g_signal_stop_emission_by_name(widget, "query-tooltip");
        return FALSE;
      }),
      nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&MainWindow::on_load_changed), this);
  // Reading the clipboard (paste of other programs' text and pictures) asks for a permission; only
  // our own page gets it. Every other request keeps WebKit's default answer (refused).
  g_signal_connect(
      view_, "permission-request",
      G_CALLBACK(+[](WebKitWebView* view, WebKitPermissionRequest* request, gpointer) -> gboolean {
        if (!WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return FALSE;
        const char* uri = webkit_web_view_get_uri(view);
        if (uri != nullptr && is_own_page_uri(uri))
          webkit_permission_request_allow(request);
        else
          webkit_permission_request_deny(request);
        return TRUE;
      }),
      nullptr);
  // The page draws its own menus; WebKit's (Back, Forward, Reload) has no place in the editor.
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  // For tests of printing: the print dialog opens with the file printer and the file
  // BRELLOWMARSH_E2E_PRINT_TO names already chosen (a view driven by automation never prints).
  if (const char* to = std::getenv("BRELLOWMARSH_E2E_PRINT_TO"); to != nullptr && g_path_is_absolute(to)) {
    g_signal_connect(view_, "print", G_CALLBACK(&MainWindow::on_print_to_file), nullptr);
  }
  // The page (or an automation session) closing its view closes the window.
  g_signal_connect(
      view_, "close",
      G_CALLBACK(+[](WebKitWebView*, gpointer self) { static_cast<MainWindow*>(self)->close(); }), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  const std::string title(app::kMainWindowTitle);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_default_size(window_, app::kDefaultWidth, app::kDefaultHeight);
  GdkGeometry hints{};
  hints.min_width = app::kMinWidth;
  hints.min_height = app::kMinHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // The keyboard focus leaving the window ends a composition as a press does. Held on the window,
  // before GTK makes it inactive and before the view's own handlers of its focus (connected once the
  // view is in the window): the page's field is blurred as soon as the window is no longer active.
  for (const char* signal : {"focus-out-event", "focus-in-event"})
    g_signal_connect(window_, signal, G_CALLBACK(&MainWindow::on_held_event), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));  // the window itself stays hidden until the page has drawn
  g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::on_destroy), this);
}

gboolean MainWindow::on_held_event(GtkWidget*, GdkEvent* event, gpointer self_ptr) {
  return static_cast<MainWindow*>(self_ptr)->press_after_composition_->hold(event) ? TRUE : FALSE;
}

gboolean MainWindow::on_print_to_file(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  const char* to = std::getenv("BRELLOWMARSH_E2E_PRINT_TO");
  gchar* uri = to == nullptr ? nullptr : g_filename_to_uri(to, nullptr, nullptr);
  if (uri == nullptr) return FALSE;
  // The file printer's name is translated: it is found as the virtual printer that takes PDF.
  std::string printer;
  gtk_enumerate_printers(
      +[](GtkPrinter* p, gpointer out) -> gboolean {
        if (!gtk_printer_is_virtual(p) || !gtk_printer_accepts_pdf(p)) return FALSE;
        *static_cast<std::string*>(out) = gtk_printer_get_name(p);
        return TRUE;
      },
      &printer, nullptr, TRUE);
  GtkPrintSettings* print_settings = gtk_print_settings_new();
  if (!printer.empty()) gtk_print_settings_set_printer(print_settings, printer.c_str());
  gtk_print_settings_set(print_settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(print_settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, print_settings);
  g_object_unref(print_settings);
  g_free(uri);
  // WebKit goes on to its own dialog, which prints the frame that asked.
  return FALSE;
}

MainWindow::~MainWindow() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (escape_snooper_ != 0) gtk_key_snooper_remove(escape_snooper_);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (close_timeout_ != 0) g_source_remove(close_timeout_);
  if (close_cancel_ != nullptr) {
    g_cancellable_cancel(close_cancel_);
    g_object_unref(close_cancel_);
  }
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(content_);
}

void MainWindow::load_start_page() {
  const std::string start(app::kStartPage);
  webkit_web_view_load_uri(view_, start.c_str());
}

void MainWindow::deliver_event(std::string_view event, const bj::value& payload) {
  std::string script = event_delivery_script(event, json::compact(payload));
  if (!ready_ || view_ == nullptr) {
    queued_.push_back(std::move(script));
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void MainWindow::page_ready() {
  ready_ = true;
  auto queued = std::move(queued_);
  queued_.clear();
  for (const auto& script : queued)
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

bool MainWindow::is_visible() const {
  return window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
}
bool MainWindow::is_maximized() const { return window_ != nullptr && gtk_window_is_maximized(window_); }

void MainWindow::show() {
  if (window_ != nullptr) gtk_widget_show(GTK_WIDGET(window_));
}
void MainWindow::set_focus() {
  if (window_ != nullptr) gtk_window_present(window_);
}
void MainWindow::unminimize() {
  if (window_ != nullptr) gtk_window_deiconify(window_);
}
void MainWindow::minimize() {
  if (window_ != nullptr) gtk_window_iconify(window_);
}
void MainWindow::toggle_maximize() {
  if (window_ == nullptr) return;
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}
void MainWindow::close() { close_now(); }
void MainWindow::set_title(const std::string& title) {
  if (window_ != nullptr) gtk_window_set_title(window_, title.c_str());
}
void MainWindow::set_theme(const std::string& theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", theme == "dark" ? TRUE : FALSE, nullptr);
}

Status MainWindow::start_dragging() {
  if (window_ == nullptr) return make_error("the window is closed");
  if (!pressed_) return make_error("no pointer button is pressed");
  gtk_window_begin_move_drag(window_, static_cast<gint>(press_button_), static_cast<gint>(press_x_),
                             static_cast<gint>(press_y_), press_time_);
  pressed_ = false;
  return {};
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  // A press on the window's edge is the shell's own and never reaches the page: its resize starts
  // while the button is down, not after a composition has finished.
  if (event->type == GDK_BUTTON_PRESS && self->resize_from_edge(event)) return TRUE;
  if (self->press_after_composition_->hold(reinterpret_cast<GdkEvent*>(event))) return TRUE;
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  self->press_button_ = event->button;
  self->press_x_ = event->x_root;
  self->press_y_ = event->y_root;
  self->press_time_ = event->time;
  self->pressed_ = true;
  return FALSE;  // the page still receives the press
}

bool MainWindow::resize_from_edge(const GdkEventButton* event) {
  // Without a system frame, the window's edges are its resize handles.
  if (event->button != 1 || gtk_window_is_maximized(window_)) return false;
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  const bool left = event->x < kResizeBand, right = event->x >= w - kResizeBand;
  const bool top = event->y < kResizeBand, bottom = event->y >= h - kResizeBand;
  GdkWindowEdge edge{};
  if (top && left)
    edge = GDK_WINDOW_EDGE_NORTH_WEST;
  else if (top && right)
    edge = GDK_WINDOW_EDGE_NORTH_EAST;
  else if (bottom && left)
    edge = GDK_WINDOW_EDGE_SOUTH_WEST;
  else if (bottom && right)
    edge = GDK_WINDOW_EDGE_SOUTH_EAST;
  else if (top)
    edge = GDK_WINDOW_EDGE_NORTH;
  else if (bottom)
    edge = GDK_WINDOW_EDGE_SOUTH;
  else if (left)
    edge = GDK_WINDOW_EDGE_WEST;
  else if (right)
    edge = GDK_WINDOW_EDGE_EAST;
  else
    return false;
  gtk_window_begin_resize_drag(window_, edge, 1, static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  return true;
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool user_link =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const Navigation verdict = classify_navigation(uri == nullptr ? "" : uri, user_link);
  // A new window is never opened; the page has one window.
  if (verdict == Navigation::allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == Navigation::open_externally && self->on_open_external) self->on_open_external(uri);
  return TRUE;
}

void MainWindow::keep_escape_from_input_method(bool on) {
  keep_escape_ = on;
  if (!on) return;
  // ibus's input method module reads every key in a key snooper, before any widget sees it, and
  // installs it when it first serves the window. The last snooper installed runs first: ours is
  // installed again whenever it is needed, after the module's.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (escape_snooper_ != 0) gtk_key_snooper_remove(escape_snooper_);
  escape_snooper_ = gtk_key_snooper_install(&MainWindow::on_key, this);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gint MainWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  if (event->keyval != GDK_KEY_Escape || self->window_ == nullptr) return FALSE;
  const bool press = event->type == GDK_KEY_PRESS;
  if (press) {
    const bool plain = (event->state & gtk_accelerator_get_default_mod_mask()) == 0;
    self->escape_kept_ = plain && self->keep_escape_ && self->ready_ && gtk_window_is_active(self->window_) &&
                         gtk_window_get_focus(self->window_) == GTK_WIDGET(self->view_);
  }
  if (!self->escape_kept_) return FALSE;
  if (!press) self->escape_kept_ = false;
  self->deliver_event(kEscapeKeptEvent, bj::value(press ? "keydown" : "keyup"));
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  // A new document has no bridge yet: events wait until it announces itself.
  if (event != WEBKIT_LOAD_STARTED) return;
  auto* self = static_cast<MainWindow*>(self_ptr);
  self->ready_ = false;
  self->keep_escape_ = false;
  // Pieces of a message the old page did not finish are dropped (on the thread that holds them).
  self->reader_.spawn([self] { self->pieces_.clear(); });
}

gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  const char* page = self->view_ == nullptr ? nullptr : webkit_web_view_get_uri(self->view_);
  const bool own_page = page != nullptr && is_own_page_uri(page);
  // The bridge posts JSON text; anything else did not come from it.
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    GCharPtr chars(jsc_value_to_string(value));
    if (chars) text.emplace(chars.get());
  }
  // Read on the bridge's own thread: a save's text holds the whole map, whose reading would hold
  // the window's frames. Every message goes this way, so they reach the handler in their order.
  self->reader_.spawn([self, pending = std::move(pending), text = std::move(text), own_page]() mutable {
    auto refuse = [&pending] {
      run_on_main([pending] { pending->refuse("call refused: it did not come from the editor's page"); });
    };
    // Only the main frame of our own page holds the token; anything else is refused unread.
    if (!text || !own_page) return refuse();
    MessagePieces::Taken taken = self->pieces_.take(std::move(*text));
    if (taken.kind == MessagePieces::Taken::refused) return refuse();
    if (taken.kind == MessagePieces::Taken::piece) {
      run_on_main([pending] { pending->answer(PendingReply::text_of(bj::value(nullptr))); });
      return;
    }
    Result<bj::value> parsed = json::parse(taken.text);
    bj::object* message = parsed && parsed->is_object() ? &parsed->get_object() : nullptr;
    const bj::value* token = message == nullptr ? nullptr : message->if_contains("token");
    if (token == nullptr || !token->is_string() || token->get_string() != self->options_.token)
      return refuse();
    auto respond = [pending](Result<bj::value> r) {
      auto reply_text = std::make_shared<std::string>(PendingReply::text_of(r));
      run_on_main([pending, reply_text] { pending->answer(*reply_text); });
    };
    run_on_main([self, respond, message = std::make_shared<bj::object>(std::move(*message))] {
      self->on_message_(std::move(*message), respond);
    });
  });
  return TRUE;
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  static_cast<MainWindow*>(self_ptr)->close_after_page();
  return TRUE;
}

void MainWindow::close_after_page(bool may_ask) {
  // The page may still hold an edit it has not saved: it is asked first, for a bounded time. A close
  // that may not wait for the user goes on while a close that may is under way: it asks anew.
  if (window_ == nullptr || (closing_ && (may_ask || !close_may_ask_))) return;
  // A syllable still composing is finished in its own field first, and only then is the page asked.
  if (press_after_composition_->hold_close([this, may_ask] { close_after_page(may_ask); })) return;
  if (closing_) stay_open();
  closing_ = true;
  close_may_ask_ = may_ask;
  ask_page_before_close(may_ask);
}

void MainWindow::stay_open() {
  closing_ = false;
  stop_waiting_for_page();
}

void MainWindow::stop_waiting_for_page() {
  if (close_timeout_ != 0) {
    g_source_remove(close_timeout_);
    close_timeout_ = 0;
  }
  if (close_cancel_ != nullptr) {
    g_cancellable_cancel(close_cancel_);
    g_object_unref(close_cancel_);
    close_cancel_ = nullptr;
  }
}

void MainWindow::ask_page_before_close(bool may_ask) {
  auto* cancel = g_cancellable_new();
  close_cancel_ = cancel;
  // Whichever comes first, the page's answer or the time limit, closes the window; the other
  // finds it gone.
  close_timeout_ = g_timeout_add(
      kBeforeCloseLimitMs,
      +[](gpointer self_ptr) -> gboolean {
        auto* self = static_cast<MainWindow*>(self_ptr);
        self->close_timeout_ = 0;
        self->close_now();
        return G_SOURCE_REMOVE;
      },
      this);
  // The page answers false to keep the window open while it asks the user.
  const std::string script =
      std::string("if (typeof window.__bmBeforeClose !== \"function\") return true;\n") +
      "return await window.__bmBeforeClose(" + (may_ask ? "true" : "false") + ");";
  webkit_web_view_call_async_javascript_function(
      view_, script.c_str(), -1, nullptr, nullptr, nullptr, cancel,
      +[](GObject* view, GAsyncResult* result, gpointer self_ptr) {
        // A failing or missing page function closes the window as well.
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const bool stay = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
        if (value != nullptr) g_object_unref(value);
        g_clear_error(&error);
        if (cancelled) return;
        auto* self = static_cast<MainWindow*>(self_ptr);
        if (stay)
          self->stay_open();
        else
          self->close_now();
      },
      this);
}

void MainWindow::close_now() {
  if (window_ == nullptr) return;
  stop_waiting_for_page();
  if (on_closing) on_closing();
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::on_destroy(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->press_after_composition_->forget_view();
  if (self->on_destroyed) self->on_destroyed();
}

}  // namespace bm::shell
