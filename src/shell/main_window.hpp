#pragma once
// The one window of the editor: a frameless GTK window holding the web view with the page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/message_pieces.hpp"
#include "lib/task_pool.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"
#include "shell/press_after_composition.hpp"

namespace bm::shell {

class MainWindow {
 public:
  struct Options {
    bool automation = false;  // the view may be driven by WebDriver
    std::string token;        // carried by every message of the bridge
  };
  // A message of the page's bridge (already checked: right token, main frame of our origin). It is
  // handed over whole: a save carries the entire map, which is moved on, never copied.
  using MessageHandler = std::function<void(boost::json::object message,
                                            std::function<void(Result<boost::json::value>)> respond)>;

  MainWindow(WebKitWebContext* context, const Options& options, MessageHandler on_message);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Main thread only below. After the window is destroyed every operation is a no-op.
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return window_ != nullptr; }
  void load_start_page();

  // Sends an event to the page, or keeps it until the page's bridge has announced itself.
  void deliver_event(std::string_view event, const boost::json::value& payload);
  void page_ready();

  bool is_visible() const;
  bool is_maximized() const;
  void show();
  void set_focus();
  void unminimize();
  void minimize();
  void toggle_maximize();
  // Closes the window at once (the page has finished its own work before asking).
  void close();
  // Closes the window once the page has saved what it holds (text still in a topic's text box
  // included), or after a few seconds at the latest; as the window's close button does. With
  // `may_ask`, the page may keep the window open to ask the user first (edits it could keep
  // nowhere); a close nobody waits at (a logout's signal) never waits for an answer.
  void close_after_page(bool may_ask = true);
  void set_title(const std::string& title);
  void set_theme(const std::string& theme);  // "dark", "light" or "" for the system's
  // While on, a plain Escape never reaches the input method: it goes to the page as an event. The
  // page turns it on while its map holds the keys in an unseen editable element, where ibus-hangul
  // would take Escape as its key to leave Hangul input.
  void keep_escape_from_input_method(bool on);
  Status start_dragging();

  // Called once the window is gone (after its state could still be read on close).
  std::function<void()> on_destroyed;
  // Hands an address the page may not navigate to, but the user followed, to the system.
  std::function<void(const std::string& uri)> on_open_external;
  // Called when the window is about to close, while its geometry can still be read.
  std::function<void()> on_closing;

 private:
  /** For tests: the print dialog starts on the file BRELLOWMARSH_E2E_PRINT_TO names. */
  static gboolean on_print_to_file(WebKitWebView*, WebKitPrintOperation* operation, gpointer);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  // A turn of the wheel on the view, a change of the window's keyboard focus: held while a
  // composition finishes.
  static gboolean on_held_event(GtkWidget*, GdkEvent* event, gpointer self);
  // Starts a resize when `event` pressed on the window's edge; true if so.
  bool resize_from_edge(const GdkEventButton* event);
  static gint on_key(GtkWidget*, GdkEventKey* event, gpointer self);  // a key snooper
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  void ask_page_before_close(bool may_ask);
  void close_now();
  // The page keeps the window open (it asks the user): the close is over, and a later one asks anew.
  void stay_open();
  // Neither the page's answer nor the time limit closes the window any more.
  void stop_waiting_for_page();

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  Options options_;
  MessageHandler on_message_;
  bool ready_ = false;
  std::vector<std::string> queued_;  // event scripts waiting for the page
  // The last pointer press on the view, for a drag the page starts from it.
  guint press_button_ = 0;
  gdouble press_x_ = 0, press_y_ = 0;
  guint32 press_time_ = 0;
  bool pressed_ = false;
  bool keep_escape_ = false;
  guint escape_snooper_ = 0;
  bool escape_kept_ = false;  // the last Escape press went to the page: so does its release
  // A close from outside (window list, Alt+F4) waits for the page's pending save.
  bool closing_ = false;
  bool close_may_ask_ = true;  // the close under way may wait for the user's answer
  guint close_timeout_ = 0;
  GCancellable* close_cancel_ = nullptr;
  // Reads the bridge's messages off the window's thread, one at a time, joining a long one's
  // pieces (on that thread only). Last, so that it stops (finishing what it has) before the rest of
  // the window goes.
  MessagePieces pieces_{options_.token};
  std::unique_ptr<PressAfterComposition> press_after_composition_;
  TaskPool reader_{1};
};

}  // namespace bm::shell
