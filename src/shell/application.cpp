#include "shell/application.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "lib/app_identity.hpp"
#include "lib/commands/e2e_mode.hpp"
#include "platform/exit_signals.hpp"
#include "platform/folders.hpp"
#include "platform/random.hpp"
#include "platform/scoped_environment.hpp"
#include "shell/glib_util.hpp"
#include "shell/page_scheme.hpp"
#include "shell/start_environment.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

// The main window as the back end sees it: usable from any thread.
class MainWindowHandle : public WindowHandle {
 public:
  explicit MainWindowHandle(Shell& shell) : shell_(shell) {}
  Result<bool> is_visible() override {
    return call_on_main<Result<bool>>([this]() -> Result<bool> {
      MainWindow* w = shell_.main_window();
      if (w == nullptr) return make_error("the window is closed");
      return w->is_visible();
    });
  }
  Status show() override {
    return act([](MainWindow& w) { w.show(); });
  }
  Status unminimize() override {
    return act([](MainWindow& w) { w.unminimize(); });
  }
  Status set_focus() override {
    return act([](MainWindow& w) { w.set_focus(); });
  }

 private:
  Status act(std::function<void(MainWindow&)> fn) {
    // The handle may be gone when the main thread gets to it; the shell lives on.
    run_on_main([shell = &shell_, fn = std::move(fn)] {
      if (MainWindow* w = shell->main_window()) fn(*w);
    });
    return {};
  }
  Shell& shell_;
};

std::string hex_token() {
  unsigned char bytes[16];
  secure_random_bytes(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

class ShellImpl final : public Shell, public AppHandle {
 public:
  ShellImpl(std::vector<std::string> args, std::unique_ptr<AppState> state,
            std::vector<std::unique_ptr<AddOn>>& add_ons, CommandHandler handler)
      : AppHandle(*state, pool_, documents_),
        args_(std::move(args)),
        state_(std::move(state)),
        pool_(std::max(2u, std::thread::hardware_concurrency())),
        documents_(1),
        add_ons_(add_ons),
        handler_(std::move(handler)) {}

  AppHandle& handle() override { return *this; }
  const std::vector<std::string>& args() const override { return args_; }
  MainWindow* main_window() override { return window_ && window_->alive() ? window_.get() : nullptr; }

  Status emit(std::string_view event, const bj::value& payload) override {
    auto name = std::make_shared<std::string>(event);
    auto value = std::make_shared<bj::value>(payload);
    run_on_main([this, name, value] {
      if (window_ && window_->alive()) window_->deliver_event(*name, *value);
    });
    return {};
  }

  std::shared_ptr<WindowHandle> get_window(std::string_view label) override {
    if (label != app::kMainWindowLabel) return nullptr;
    return std::make_shared<MainWindowHandle>(*this);
  }

  Status build_window() {
    const bool automation = e2e_mode();
    auto data = folders::data_home();
    auto cache = folders::cache_home();
    if (!data || !cache) return make_error("no home folder to keep the page's data in");
    const std::string id(app::kIdentifier);
    const std::string data_dir = (*data / id).string(), cache_dir = (*cache / id).string();
    // A persistent data manager keeps the page's local storage across restarts.
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    context_.reset(webkit_web_context_new_with_website_data_manager(manager));
    g_object_unref(manager);
    // One page of our own that never navigates: no back-forward page cache, the smallest memory cache.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(context_.get());
    // The interface is Korean whatever the session's locale: date fields, number formats and the
    // page's default language read as the rest of it, not as the C locale's "mm/dd/yyyy".
    const gchar* const languages[] = {"ko-KR", nullptr};
    webkit_web_context_set_preferred_languages(context_.get(), languages);
    if (automation) {
      webkit_web_context_set_automation_allowed(context_.get(), TRUE);
      g_signal_connect(context_.get(), "automation-started", G_CALLBACK(&ShellImpl::on_automation_started),
                       this);
    }
    MainWindow::Options options;
    options.automation = automation;
    options.token = hex_token();
    window_ = std::make_unique<MainWindow>(
        context_.get(), options, [this](bj::object m, auto respond) { on_message(std::move(m), respond); });
    window_->on_closing = [this] {
      for (auto& a : add_ons_) a->on_window_closing(*this, *window_);
    };
    window_->on_destroyed = [] { gtk_main_quit(); };
    window_->on_open_external = [this](const std::string& uri) { open_external(uri); };
    for (auto& a : add_ons_) a->on_window_created(*this, *window_);
    window_->load_start_page();
    return {};
  }

 private:
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
    auto* self = static_cast<ShellImpl*>(self_ptr);
    WebKitApplicationInfo* info = webkit_application_info_new();
    const std::string name(app::kExecutableName);
    webkit_application_info_set_name(info, name.c_str());
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&ShellImpl::on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self_ptr) {
    auto* self = static_cast<ShellImpl*>(self_ptr);
    return self->window_ ? self->window_->view() : nullptr;
  }

  void open_external(const std::string& uri) {
    PageRequest request{"opener", "open_url", bj::object{{"url", uri}}, [](Result<bj::value>) {}};
    for (auto& a : add_ons_)
      if (a->handle_page_request(*this, request)) return;
  }

  void on_message(bj::object message, std::function<void(Result<bj::value>)> respond) {
    const bj::value* kind_v = message.if_contains("kind");
    const std::string kind =
        kind_v && kind_v->is_string() ? std::string(kind_v->get_string()) : std::string();
    auto text_of = [&](std::string_view key) {
      const bj::value* v = message.if_contains(key);
      return v && v->is_string() ? std::string(v->get_string()) : std::string();
    };
    bj::value* args_v = message.if_contains("args");
    bj::value args = args_v ? std::move(*args_v) : bj::value(bj::object());
    if (kind == "ready") {
      window_->page_ready();
      respond(bj::value(nullptr));
    } else if (kind == "invoke") {
      const std::string name = text_of("cmd");
      CommandCall call{name, std::move(args), respond, this};
      if (!handler_ || !handler_(std::move(call))) respond(make_error(command_not_found(name)));
    } else if (kind == "window") {
      respond(window_operation(text_of("op"), args));
    } else {
      PageRequest request{kind, text_of("op"), std::move(args), respond};
      for (auto& a : add_ons_)
        if (a->handle_page_request(*this, request)) return;
      respond(make_error("unknown operation " + kind + "." + request.op));
    }
  }

  Result<bj::value> window_operation(const std::string& op, const bj::value& args) {
    MainWindow& w = *window_;
    auto text_arg = [&](std::string_view key) {
      const bj::value* v = args.is_object() ? args.get_object().if_contains(key) : nullptr;
      return v && v->is_string() ? std::string(v->get_string()) : std::string();
    };
    if (op == "minimize")
      w.minimize();
    else if (op == "toggle_maximize")
      w.toggle_maximize();
    else if (op == "close")
      w.close();
    else if (op == "is_maximized")
      return bj::value(w.is_maximized());
    else if (op == "is_visible")
      return bj::value(w.is_visible());
    else if (op == "show")
      w.show();
    else if (op == "set_focus")
      w.set_focus();
    else if (op == "set_title")
      w.set_title(text_arg("title"));
    else if (op == "set_theme")
      w.set_theme(text_arg("theme"));
    else if (op == "keep_escape") {
      const bj::value* on = args.is_object() ? args.get_object().if_contains("on") : nullptr;
      w.keep_escape_from_input_method(on != nullptr && on->is_bool() && on->get_bool());
    } else if (op == "start_dragging") {
      if (auto s = w.start_dragging(); !s) return make_error(s.error());
    } else
      return make_error("unknown window operation " + op);
    return bj::value(nullptr);
  }

  std::vector<std::string> args_;
  std::unique_ptr<AppState> state_;
  TaskPool pool_;
  TaskPool documents_;
  std::vector<std::unique_ptr<AddOn>>& add_ons_;
  CommandHandler handler_;
  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<MainWindow> window_;
};

// Said when the toolkit opens no display, with the variables it looked at: the editor needs a
// graphical session, while the MCP server, which agents start from anywhere, needs none.
std::string no_display_message() {
  std::string looked;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    looked += (looked.empty() ? "" : ", ") + std::string(name) + "=" + value;
  }
  const std::string what =
      looked.empty() ? "디스플레이를 찾을 수 없습니다 (DISPLAY와 WAYLAND_DISPLAY가 설정되어 있지 않습니다)."
                     : "디스플레이를 열 수 없습니다 (" + looked + ").";
  return what +
         "\n편집기 창은 그래픽 세션에서만 열립니다. MCP 서버(brellowmarsh mcp)는 디스플레이 없이 실행됩니다.";
}

}  // namespace

AppBuilder& AppBuilder::add_on(std::unique_ptr<AddOn> add_on) {
  add_ons_.push_back(std::move(add_on));
  return *this;
}
AppBuilder& AppBuilder::manage(std::unique_ptr<AppState> state) {
  state_ = std::move(state);
  return *this;
}
AppBuilder& AppBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<int> AppBuilder::run(std::vector<std::string> args) {
  if (!state_) state_ = std::make_unique<AppState>();
  // Before the shell's threads start; held until the web view's processes are running.
  std::optional<ScopedEnvironment> start_env(std::in_place, start_environment());
  // The shell lives as long as the process: threads of the set-up hook keep using it.
  auto* shell = new ShellImpl(std::move(args), std::move(state_), add_ons_, std::move(handler_));
  for (auto& a : add_ons_)
    if (auto s = a->on_build(*shell); !s) return make_error(s.error());
  // The program's own arguments never reach the toolkit: an id after --open that begins with
  // "-" must not be read as a toolkit option.
  // The desktop groups the window with its launcher entry by this name: it becomes the X11
  // WM_CLASS (both parts, matching the entry's StartupWMClass) and the Wayland application id.
  const std::string identifier(app::kIdentifier);
  g_set_prgname(identifier.c_str());
  g_set_application_name(std::string(app::kMainWindowTitle).c_str());
  gdk_set_program_class(identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return make_error(no_display_message());
  if (auto s = shell->build_window(); !s) return make_error(s.error());
  // A logout or a shutdown ends the editor with SIGTERM (a lost terminal with SIGHUP): the window
  // closes as by its close button, so the page saves what it holds before the editor exits; nobody
  // is there to answer a question, so the page asks none.
  for (const int signal : {SIGTERM, SIGHUP})
    g_unix_signal_add(
        signal,
        +[](gpointer shell_ptr) -> gboolean {
          if (MainWindow* w = static_cast<Shell*>(shell_ptr)->main_window())
            w->close_after_page(false);
          else
            gtk_main_quit();
          return G_SOURCE_CONTINUE;
        },
        static_cast<Shell*>(shell));
  // The signals are held in every thread (and in the web processes, which end when the editor
  // does): a thread of their own takes them, one sent meanwhile included.
  take_exit_signals_in_own_thread();
  start_env.reset();
  if (setup_)
    if (auto s = setup_(*shell); !s) return make_error(s.error());
  gtk_main();
  return 0;
}

}  // namespace bm::shell
